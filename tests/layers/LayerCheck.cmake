# Checks the one-way layers of src/: a file may include headers of its own
# folder's layer and of the layers below it, never of a layer above.
#   cmake -DSRC=<src folder> -P LayerCheck.cmake
# Fails, naming every offending include, when an include goes up, when a
# folder has no layer, or when a source file lies outside the layer folders.
# The Layout in docs/ARCHITECTURE.md shows the same order.

# Lowest first; folders on one line share a layer.
set(layers
  "core"
  "midi"
  "protocol controls"
  "editor library templates drumseq filterseq ccmap"
  "app")

set(rank 0)
foreach(layer IN LISTS layers)
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    set(rank_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

if(NOT SRC OR NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "LayerCheck: give the source folder as -DSRC=<folder>")
endif()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
  if(NOT file MATCHES "^([^/]+)/")
    list(APPEND faults "${file} lies outside the layer folders")
    continue()
  endif()
  set(folder "${CMAKE_MATCH_1}")
  if(NOT DEFINED rank_${folder})
    list(APPEND faults "${file}: folder ${folder} has no layer")
    continue()
  endif()
  file(STRINGS "${SRC}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"([^\"/]+)/[^\"]*\"" quoted "${line}")
    set(target "${CMAKE_MATCH_1}")
    if(NOT DEFINED rank_${target})
      list(APPEND faults "${file} includes ${quoted}: folder ${target} has no layer")
    elseif(rank_${target} GREATER rank_${folder})
      list(APPEND faults "${file} includes ${quoted}, a layer above ${folder}")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Layers broken:\n  ${text}")
endif()
message(STATUS "Layers one-way: ${count} files checked")
