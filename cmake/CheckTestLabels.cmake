# Fails unless every test of the build carries one of the labels unit, headless, x11 and wayland,
# so that `ctest -L unit` runs the fast set and `ctest -LE "x11|wayland"` everything that needs no
# display server.
#   cmake -DCTEST=ctest -DBUILD_DIR=build -P CheckTestLabels.cmake
function(count_tests out)
  execute_process(COMMAND ${CTEST} -N ${ARGN} WORKING_DIRECTORY ${BUILD_DIR}
                  OUTPUT_VARIABLE listing)
  string(REGEX MATCH "Total Tests: ([0-9]+)" _ "${listing}")
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
count_tests(all)
count_tests(labelled -L "^(unit|headless|x11|wayland)$")
if(NOT all OR NOT labelled EQUAL all)
  message(FATAL_ERROR "${labelled} of ${all} tests are labelled unit, headless, x11 or wayland")
endif()
