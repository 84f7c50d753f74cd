# Fails when a test of the build is named by a case's index or by gtest's printout of the case
# (a dump of its bytes, pointers included, which differs from build to build): every
# parameterised suite names its cases, so that `ctest -R` and failure reports name them the same
# way in every build.
#   cmake -DCTEST=ctest -DBUILD_DIR=build -P CheckTestNames.cmake
execute_process(COMMAND ${CTEST} -N WORKING_DIRECTORY ${BUILD_DIR} OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" tests "${listing}")
set(unreadable)
foreach(test IN LISTS tests)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${test}")
  if(name MATCHES "/[0-9]+$" OR name MATCHES "[ #<>]")
    list(APPEND unreadable "${name}")
  endif()
endforeach()
list(LENGTH tests count)
if(count EQUAL 0)
  message(FATAL_ERROR "no tests listed")
endif()
if(unreadable)
  list(JOIN unreadable "\n  " lines)
  message(FATAL_ERROR "tests named by an index or a printout of their case:\n  ${lines}")
endif()
