# comandos_system_library(NAME PREFIX ARCHIVES...): the target NAME for the libraries that
# pkg_check_modules found under PREFIX. A target links their shared libraries, unless its
# COMANDOS_STATIC_SYSTEM_LIBRARIES property is true: then it takes the static archives named
# (lib<archive>.a, each library with the archives it needs in turn, or a target of ours that builds
# one), when all are there. With no archives named, every target links the shared libraries.
# The program takes archives: every shared library costs start-up time to map and relocate, and
# resident pages of its own.
function(comandos_system_library name prefix)
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE ${${prefix}_INCLUDE_DIRS})
  target_compile_options(${name} INTERFACE ${${prefix}_CFLAGS_OTHER})
  set(archives)
  foreach(archive ${ARGN})
    if(TARGET ${archive})
      list(APPEND archives ${archive})
      continue()
    endif()
    find_library(COMANDOS_ARCHIVE_${archive} NAMES lib${archive}.a)
    if(NOT COMANDOS_ARCHIVE_${archive})
      message(STATUS "lib${archive}.a is not installed: the program links ${prefix} shared")
      set(archives ${${prefix}_LINK_LIBRARIES})
      break()
    endif()
    list(APPEND archives ${COMANDOS_ARCHIVE_${archive}})
  endforeach()
  if(NOT archives)
    set(archives ${${prefix}_LINK_LIBRARIES})
  endif()
  set(static $<BOOL:$<TARGET_PROPERTY:COMANDOS_STATIC_SYSTEM_LIBRARIES>>)
  target_link_libraries(${name} INTERFACE "$<${static}:${archives}>"
                                          "$<$<NOT:${static}>:${${prefix}_LINK_LIBRARIES}>")
endfunction()
