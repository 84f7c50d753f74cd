# Fails unless the tree configures with the tests off where GoogleTest cannot be found, as a
# packager builds it, and then lists no tests. Debian's sources are not fetched for it: it is
# not built.
#   cmake -DSOURCE_DIR=. -DBUILD_DIR=build/without-tests -DGENERATOR=Ninja
#         -P CheckBuildWithoutTests.cmake
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR} -DBUILD_TESTING=OFF
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
          -DCOMANDOS_DEBIAN_SOURCES=OFF
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the build without tests does not configure:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N WORKING_DIRECTORY ${BUILD_DIR}
                OUTPUT_VARIABLE listing)
file(REMOVE_RECURSE ${BUILD_DIR})
if(NOT listing MATCHES "Total Tests: 0")
  message(FATAL_ERROR "the build without tests lists tests:\n${listing}")
endif()
