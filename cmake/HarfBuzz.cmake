# comandos_harfbuzz: HarfBuzz for the targets that shape text. A target links the shared library,
# unless its COMANDOS_STATIC_SYSTEM_LIBRARIES property is true (see SystemLibrary.cmake): then it
# takes an archive built here from Debian's source of the installed version, without glib and
# graphite2. The shared library brings those in with pcre2: four libraries to load and about
# 1 MB resident, for a Unicode table HarfBuzz has built in and a shaper our fonts do not use.
# Where the source cannot be had, or with -DCOMANDOS_STATIC_HARFBUZZ=OFF (for a build that may not
# use the network), every target links the shared library.
option(COMANDOS_STATIC_HARFBUZZ "Build HarfBuzz from Debian's source package into the program" ON)

pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
add_library(comandos_harfbuzz INTERFACE)
target_include_directories(comandos_harfbuzz SYSTEM INTERFACE ${HARFBUZZ_INCLUDE_DIRS})

if(COMANDOS_STATIC_HARFBUZZ)
  # The version of the installed headers, so that both builds shape alike; fetched once into the
  # build tree.
  execute_process(COMMAND dpkg-query -W -f=\${source:Package}\ \${source:Version} libharfbuzz-dev
                  OUTPUT_VARIABLE harfbuzz_package RESULT_VARIABLE harfbuzz_status ERROR_QUIET)
  separate_arguments(harfbuzz_package)
  list(LENGTH harfbuzz_package harfbuzz_fields)
  if(harfbuzz_status EQUAL 0 AND harfbuzz_fields EQUAL 2)
    list(GET harfbuzz_package 0 harfbuzz_name)
    list(GET harfbuzz_package 1 harfbuzz_version)
    set(harfbuzz_dir ${CMAKE_BINARY_DIR}/harfbuzz-${harfbuzz_version})
    if(NOT EXISTS ${harfbuzz_dir}/src/harfbuzz.cc)
      message(STATUS "Fetching Debian's source of ${harfbuzz_name} ${harfbuzz_version}")
      execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian-source.sh ${harfbuzz_name}
                              ${harfbuzz_version} ${harfbuzz_dir})
    endif()
  endif()
  if(EXISTS ${harfbuzz_dir}/src/harfbuzz.cc)
    # Configured as HarfBuzz's own build is on Debian, less glib, graphite2 and FreeType (we
    # hand it font files, not FreeType faces).
    add_library(comandos_harfbuzz_archive STATIC EXCLUDE_FROM_ALL ${harfbuzz_dir}/src/harfbuzz.cc)
    set_target_properties(comandos_harfbuzz_archive PROPERTIES CXX_STANDARD 11)
    target_compile_options(comandos_harfbuzz_archive PRIVATE -w -fno-exceptions -fno-rtti
                           -fno-threadsafe-statics -fvisibility-inlines-hidden)
    target_compile_definitions(
      comandos_harfbuzz_archive
      PRIVATE HAVE_PTHREAD HAVE_UNISTD_H HAVE_SYS_MMAN_H HAVE_STDBOOL_H HAVE_ATEXIT HAVE_MPROTECT
              HAVE_SYSCONF HAVE_GETPAGESIZE HAVE_MMAP HAVE_ISATTY HAVE_USELOCALE HAVE_NEWLOCALE)
    target_link_libraries(comandos_harfbuzz_archive PRIVATE Threads::Threads)
    set(static $<BOOL:$<TARGET_PROPERTY:COMANDOS_STATIC_SYSTEM_LIBRARIES>>)
    target_link_libraries(comandos_harfbuzz INTERFACE "$<${static}:comandos_harfbuzz_archive>"
                                                      "$<$<NOT:${static}>:PkgConfig::HARFBUZZ>")
    return()
  endif()
  message(STATUS "HarfBuzz's source could not be had: the program links HarfBuzz shared")
endif()
target_link_libraries(comandos_harfbuzz INTERFACE PkgConfig::HARFBUZZ)
