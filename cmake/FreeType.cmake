# comandos_freetype_archive: FreeType built from Debian's source of the installed version
# (DebianSource.cmake), configured as Debian's own build is (its installed configuration
# headers), with the archives of the libraries it reads PNG glyphs and compressed fonts with.
# Debian's archive has each module in one piece; built here, each function has a section of its
# own, so that the program keeps the little of FreeType that start-up runs together
# (app/StartupOrder.ld) instead of whole modules. Not defined without the source or those
# archives.
set(freetype_codecs)
foreach(archive png16 z brotlidec brotlicommon)
  find_library(COMANDOS_ARCHIVE_${archive} NAMES lib${archive}.a)
  if(NOT COMANDOS_ARCHIVE_${archive})
    return()
  endif()
  list(APPEND freetype_codecs ${COMANDOS_ARCHIVE_${archive}})
endforeach()
comandos_debian_source(freetype_dir libfreetype-dev)
if(NOT freetype_dir)
  return()
endif()
enable_language(C)
set(freetype_config ${CMAKE_BINARY_DIR}/freetype-config)
foreach(header ftconfig.h ftoption.h ftmodule.h)
  find_file(COMANDOS_FREETYPE_${header} freetype/config/${header} PATHS ${FREETYPE_INCLUDE_DIRS}
            NO_DEFAULT_PATH REQUIRED)
  configure_file(${COMANDOS_FREETYPE_${header}} ${freetype_config}/freetype/config/${header}
                 COPYONLY)
endforeach()
# The members of Debian's archive, one source each.
set(freetype_sources builds/unix/ftsystem.c)
foreach(
  file
  ftdebug ftinit ftbase ftbbox ftbdf ftbitmap ftcid ftfstype ftgasp ftglyph ftgxval ftmm ftotval
  ftpatent ftpfr ftstroke ftsynth fttype1 ftwinfnt)
  list(APPEND freetype_sources src/base/${file}.c)
endforeach()
list(
  APPEND freetype_sources
         src/truetype/truetype.c src/type1/type1.c src/cff/cff.c src/cid/type1cid.c src/pfr/pfr.c
         src/type42/type42.c src/winfonts/winfnt.c src/pcf/pcf.c src/bdf/bdf.c src/sfnt/sfnt.c
         src/autofit/autofit.c src/pshinter/pshinter.c src/smooth/smooth.c src/raster/raster.c
         src/svg/svg.c src/sdf/sdf.c src/cache/ftcache.c src/gxvalid/gxvalid.c src/gzip/ftgzip.c
         src/lzw/ftlzw.c src/bzip2/ftbzip2.c src/otvalid/otvalid.c src/psaux/psaux.c
         src/psnames/psnames.c src/dlg/dlg.c)
list(TRANSFORM freetype_sources PREPEND ${freetype_dir}/)
add_library(comandos_freetype_archive STATIC EXCLUDE_FROM_ALL ${freetype_sources})
target_include_directories(comandos_freetype_archive BEFORE PRIVATE ${freetype_config}
                           ${freetype_dir}/include ${LIBPNG_INCLUDE_DIRS})
target_compile_definitions(comandos_freetype_archive PRIVATE FT2_BUILD_LIBRARY)
target_compile_options(comandos_freetype_archive PRIVATE -w)
target_link_libraries(comandos_freetype_archive INTERFACE ${freetype_codecs})
