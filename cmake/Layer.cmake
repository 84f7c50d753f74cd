# comandos_layer(NAME DEPS...): a static library of every .cpp in the calling folder (not below
# it), linked to the layers it builds on. Adding a source file needs no edit here. It and its
# users include from the repository root: "platform/core/Component.h".
function(comandos_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN} PRIVATE comandos_warnings)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# comandos_tests(DEPS...): one test executable per *_test.cpp in the calling folder, so that one
# folder's tests build and run on their own. Their label says what they run on, from what they
# link: x11 a private X server, wayland a private Wayland compositor, headless the headless back
# end, unit none of them (the fast set, `ctest -L unit`).
function(comandos_tests)
  if(tests_platform_backend_x11_support IN_LIST ARGN OR platform_backend_x11 IN_LIST ARGN)
    set(label x11)
  elseif(tests_platform_backend_wayland_support IN_LIST ARGN OR platform_backend_wayland IN_LIST
                                                                  ARGN)
    set(label wayland)
  elseif(platform_backend_headless IN_LIST ARGN)
    set(label headless)
  else()
    set(label unit)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" prefix "${rel}")
    set(target ${prefix}_${stem})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main
                                            comandos_warnings)
    # Each test is named as gtest names it; without NO_PRETTY_VALUES ctest would add gtest's
    # printout of the case, a dump of its bytes for most cases.
    gtest_discover_tests(${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                         DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS ${label})
  endforeach()
endfunction()

# comandos_benchmarks(DEPS...): one benchmark executable per *_bench.cpp in the calling folder.
function(comandos_benchmarks)
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
  foreach(src ${benches})
    get_filename_component(stem ${src} NAME_WE)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/bench ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" prefix "${rel}")
    add_executable(${prefix}_${stem} ${src})
    target_link_libraries(${prefix}_${stem} PRIVATE ${ARGN} benchmark::benchmark
                          benchmark::benchmark_main comandos_warnings)
  endforeach()
endfunction()
