# The layer map's check: every #include under src/ runs down the layers or stays in its own.
#   cmake -DSOURCE_ROOT=<checkout> [-DEXTRA_ALLOWED=<entries>] -P cmake/layercheck.cmake
# Reads every .h, .cpp and .c under SOURCE_ROOT/src and fails, naming the file and line, on an
# include of a layer the including file's layer may not include. The map (lowest first; each
# layer may include itself and every layer before it):
cmake_minimum_required(VERSION 3.22)

set(LAYER_ORDER platform engine world posteffects objects battle frontend game app)
# The video decoder is a module of its own beside the program: it sees the platform's decoder
# interface only, and nothing includes it (the platform loads it at run time).
set(LAYER_SIDE_videodecoder platform)

# Includes the design truly ties across the layers, each "file>included" with its reason.
# Keep it short; an empty list is the aim.
set(ALLOWED)
if(DEFINED EXTRA_ALLOWED)
  list(APPEND ALLOWED ${EXTRA_ALLOWED})
endif()

if(NOT DEFINED SOURCE_ROOT)
  message(FATAL_ERROR "layercheck: SOURCE_ROOT (the checkout holding src/) is not set")
endif()
if(NOT IS_DIRECTORY "${SOURCE_ROOT}/src")
  message(FATAL_ERROR "layercheck: ${SOURCE_ROOT}/src is no folder")
endif()

# The layers a file of `layer` may include, into `out`; empty for a folder the map does not know.
function(layer_may_include layer out)
  if(DEFINED LAYER_SIDE_${layer})
    set(${out} ${layer} ${LAYER_SIDE_${layer}} PARENT_SCOPE)
    return()
  endif()
  list(FIND LAYER_ORDER ${layer} rank)
  if(rank LESS 0)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  list(SUBLIST LAYER_ORDER 0 ${rank} below)
  set(${out} ${layer} ${below} PARENT_SCOPE)
endfunction()

set(KNOWN ${LAYER_ORDER} videodecoder)

# The layers kept in family folders: each of their files lies in one of the folders named here
# (see README.md, Layout), never loose in the layer's own folder.
set(LAYER_FAMILIES_engine core data graphics animation input sound gui services)
set(LAYER_FAMILIES_world terrain generator setting level battleworld elements)
set(LAYER_FAMILIES_objects base particles events persons fields weapon bonus)

# The layer of what `line` includes when `line` is an include the file's layer may not make,
# else empty, into `out`.
function(upward_target line out)
  set(${out} "" PARENT_SCOPE)
  if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
    return()
  endif()
  set(target "${CMAKE_MATCH_1}")
  # A path relative to the including file counts by the folder it reaches.
  if(target MATCHES "^\\.")
    get_filename_component(resolved "${SOURCE_ROOT}/${dir}/${target}" ABSOLUTE)
    file(RELATIVE_PATH target "${SOURCE_ROOT}/src" "${resolved}")
  endif()
  string(REGEX MATCH "^([^/]+)/" _ "${target}")
  set(target_layer "${CMAKE_MATCH_1}")
  if(NOT target_layer OR NOT target_layer IN_LIST KNOWN OR target_layer IN_LIST allowed_layers)
    return()
  endif()
  if("${file}>${target}" IN_LIST ALLOWED)
    return()
  endif()
  set(${out} "includes \"${target}\": ${layer}/ may not include ${target_layer}/" PARENT_SCOPE)
endfunction()

set(problems)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_ROOT}"
  "${SOURCE_ROOT}/src/*.h" "${SOURCE_ROOT}/src/*.cpp" "${SOURCE_ROOT}/src/*.c")
list(SORT files)
foreach(file ${files})
  string(REGEX MATCH "^src/([^/]+)/" _ "${file}")
  set(layer "${CMAKE_MATCH_1}")
  if(NOT layer OR NOT layer IN_LIST KNOWN)
    list(APPEND problems "${file}: lies in no layer of the map (src/<layer>/...)")
    continue()
  endif()
  if(DEFINED LAYER_FAMILIES_${layer})
    string(REGEX MATCH "^src/${layer}/([^/]+)/" _ "${file}")
    if(NOT CMAKE_MATCH_1 OR NOT CMAKE_MATCH_1 IN_LIST LAYER_FAMILIES_${layer})
      string(REPLACE ";" ", " families "${LAYER_FAMILIES_${layer}}")
      list(APPEND problems "${file}: lies in no family folder of ${layer}/ (${families})")
    endif()
  endif()
  layer_may_include(${layer} allowed_layers)
  get_filename_component(dir "${file}" DIRECTORY)
  # The include lines alone first; only a file with a wrong one is read line by line for
  # the numbers.
  file(STRINGS "${SOURCE_ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include")
  set(wrong FALSE)
  foreach(line IN LISTS includes)
    upward_target("${line}" why)
    if(why)
      set(wrong TRUE)
      break()
    endif()
  endforeach()
  if(NOT wrong)
    continue()
  endif()
  # Characters a CMake list would split or join on stand in for something harmless here.
  file(READ "${SOURCE_ROOT}/${file}" text)
  string(REGEX REPLACE "[][;\\]" "_" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    upward_target("${line}" why)
    if(why)
      list(APPEND problems "${file}:${number}: ${why}")
    endif()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems count)
  foreach(problem IN LISTS problems)
    message(NOTICE "${problem}")
  endforeach()
  message(FATAL_ERROR "${count} file(s) break the layer map (see README.md, Layout)")
endif()
message(STATUS "layercheck: every file under src/ lies in its place and includes down the layer map")
