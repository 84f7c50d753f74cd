# Fails when a source file includes a header of a layer after its own:
#   cmake -DSOURCE_DIR=DIR -DLAYERS=first,second,... -P CheckLayers.cmake
# LAYERS are folders under DIR, left to right; a file may include headers of its own layer and
# of those before it. Each include that breaks this is listed as "file: includes header".
string(REPLACE "," ";" layers "${LAYERS}")

# The index in layers of the layer that holds path, or -1.
function(layer_of path out)
  set(index 0)
  foreach(layer ${layers})
    string(FIND "${path}" "${layer}/" at)
    if(at EQUAL 0)
      set(${out} ${index} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

set(upward 0)
foreach(layer ${layers})
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h
       ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    layer_of(${file} own)
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      layer_of(${header} used)
      if(used GREATER own)
        message("${file}: includes ${header}")
        math(EXPR upward "${upward} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(upward GREATER 0)
  message(FATAL_ERROR "includes of a later layer: ${upward}")
endif()
