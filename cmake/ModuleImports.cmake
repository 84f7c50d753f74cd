# Lists what a module takes from the program that loads it: its undefined symbols that are C++
# (the program's own code, the C++ runtime) or the runtime's exception support, which the
# program has built in. The C libraries' symbols are the module's own libraries' or the C
# library's, and are left out.
#   cmake -DNM=nm -DMODULE=m.so -DIMPORTS=imports.ld -DEXPORTS=exports.list -P ModuleImports.cmake
execute_process(COMMAND ${NM} --dynamic --undefined-only --format=just-symbols ${MODULE}
                OUTPUT_VARIABLE undefined RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read ${MODULE}")
endif()
string(REPLACE "\n" ";" undefined "${undefined}")
set(symbols)
foreach(symbol ${undefined})
  string(REGEX REPLACE "@.*" "" symbol "${symbol}")
  if(symbol MATCHES "^(_Z|__cxa_|__gxx_|__dynamic_cast$|_Unwind_)")
    list(APPEND symbols ${symbol})
  endif()
endforeach()
list(REMOVE_DUPLICATES symbols)
list(SORT symbols)
string(REPLACE ";" "\n  " lines "${symbols}")
file(WRITE ${IMPORTS}.new "EXTERN(\n  ${lines}\n)\n")
string(REPLACE ";" ";\n  " entries "${symbols}")
file(WRITE ${EXPORTS}.new "{\n  ${entries};\n};\n")
# Rewritten only when they change, so that the program is relinked only then.
file(COPY_FILE ${IMPORTS}.new ${IMPORTS} ONLY_IF_DIFFERENT)
file(COPY_FILE ${EXPORTS}.new ${EXPORTS} ONLY_IF_DIFFERENT)
file(REMOVE ${IMPORTS}.new ${EXPORTS}.new)
