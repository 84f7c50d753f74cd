# comandos_debian_source(DIR_VAR DEV_PACKAGE): sets DIR_VAR to a directory of the build tree that
# holds Debian's source of the version of DEV_PACKAGE installed, fetched once through apt
# (scripts/debian-source.sh), so that what is built from it matches the installed headers; to
# nothing where it cannot be had, or with -DCOMANDOS_DEBIAN_SOURCES=OFF (for a build that may
# not use the network).
option(COMANDOS_DEBIAN_SOURCES "Build HarfBuzz and FreeType into the program from Debian's source"
       ON)

function(comandos_debian_source dir_var dev_package)
  set(${dir_var} "" PARENT_SCOPE)
  if(NOT COMANDOS_DEBIAN_SOURCES)
    return()
  endif()
  execute_process(COMMAND dpkg-query -W -f=\${source:Package}\ \${source:Version} ${dev_package}
                  OUTPUT_VARIABLE package RESULT_VARIABLE status ERROR_QUIET)
  separate_arguments(package)
  list(LENGTH package fields)
  if(NOT status EQUAL 0 OR NOT fields EQUAL 2)
    return()
  endif()
  list(GET package 0 name)
  list(GET package 1 version)
  set(dir ${CMAKE_BINARY_DIR}/${name}-${version})
  if(NOT EXISTS ${dir})
    message(STATUS "Fetching Debian's source of ${name} ${version}")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian-source.sh ${name} ${version}
                            ${dir} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(STATUS "Debian's source of ${name} could not be had: the program links it as installed")
      return()
    endif()
  endif()
  set(${dir_var} ${dir} PARENT_SCOPE)
endfunction()
