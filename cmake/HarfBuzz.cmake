# comandos_harfbuzz_archive: HarfBuzz built from Debian's source of the installed version
# (DebianSource.cmake) as HarfBuzz's own build configures it on Debian, less glib, graphite2 and
# FreeType (we hand it font files, not FreeType faces). The shared library brings glib and
# graphite2 in with pcre2: four libraries to load and about 1 MB resident, for a Unicode table
# HarfBuzz has built in and a shaper our fonts do not use. Not defined without the source.
comandos_debian_source(harfbuzz_dir libharfbuzz-dev)
if(harfbuzz_dir)
  add_library(comandos_harfbuzz_archive STATIC EXCLUDE_FROM_ALL ${harfbuzz_dir}/src/harfbuzz.cc)
  set_target_properties(comandos_harfbuzz_archive PROPERTIES CXX_STANDARD 11)
  target_compile_options(comandos_harfbuzz_archive PRIVATE -w -fno-exceptions -fno-rtti
                         -fno-threadsafe-statics -fvisibility-inlines-hidden)
  target_compile_definitions(
    comandos_harfbuzz_archive
    PRIVATE HAVE_PTHREAD HAVE_UNISTD_H HAVE_SYS_MMAN_H HAVE_STDBOOL_H HAVE_ATEXIT HAVE_MPROTECT
            HAVE_SYSCONF HAVE_GETPAGESIZE HAVE_MMAP HAVE_ISATTY HAVE_USELOCALE HAVE_NEWLOCALE)
  target_link_libraries(comandos_harfbuzz_archive PRIVATE Threads::Threads)
endif()
