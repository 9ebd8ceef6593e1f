# The layer map's check against a small tree: a clean tree passes; a tree with includes that
# run up the map (by path, by a relative path, into the video decoder, from outside any layer)
# fails and names each file and line, and an allowed include is let through.
#   cmake -DCHECK=<layercheck.cmake> -DWORK=<scratch folder> -P layercheck_test.cmake
cmake_minimum_required(VERSION 3.22)

function(put path text)
  file(WRITE "${WORK}/${path}" "${text}")
endfunction()

function(run_check root result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${root} "-DEXTRA_ALLOWED=src/objects/base/o.cpp>battle/b.h"
                          -P ${CHECK}
                  RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
put(clean/src/platform/p.h "#pragma once\n")
put(clean/src/engine/core/e.h "#pragma once\n#include \"platform/p.h\"\n#include <vector>\n#include \"e2.h\"\n")
put(clean/src/world/terrain/w.cpp "#include \"engine/e.h\"\n#include \"world/w.h\"\n#include \"../../engine/e.h\"\n")
put(clean/src/videodecoder/d.cpp "#include <libavcodec/avcodec.h>\n#include \"platform/p.h\"\n")
put(clean/src/app/main.cpp "#include \"battle/b.h\"\n#include \"game/g.h\"\n#include \"world/w.h\"\n")
run_check(${WORK}/clean code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "a clean tree failed the check:\n${out}")
endif()

file(COPY ${WORK}/clean/src DESTINATION ${WORK}/upward)
put(upward/src/engine/core/e.h "#pragma once\n#include \"platform/p.h\"\n  #  include \"world/w.h\"\n")
# Semicolons and an open bracket on the lines before must not hide an include or shift its line.
put(upward/src/world/terrain/w.cpp
    "int a; int b;\n#include \"engine/e.h\"\n#include \"../../battle/b.h\"\n// [a\n#include \"battle/b.h\"\n")
put(upward/src/platform/v.cpp "#include \"videodecoder/d.h\"\n")
put(upward/src/objects/base/o.cpp "#include \"battle/b.h\"\n")
put(upward/src/misc.cpp "\n")
put(upward/src/objects/loose.cpp "#include \"engine/e.h\"\n")
run_check(${WORK}/upward code out)
if(code EQUAL 0)
  message(FATAL_ERROR "a tree with upward includes passed the check:\n${out}")
endif()
set(expected
  "src/engine/core/e.h:3: includes \"world/w.h\": engine/ may not include world/"
  "src/misc.cpp: lies in no layer of the map"
  "src/objects/loose.cpp: lies in no family folder of objects/ (base, particles, events, persons, fields, weapon, bonus)"
  "src/platform/v.cpp:1: includes \"videodecoder/d.h\": platform/ may not include videodecoder/"
  "src/world/terrain/w.cpp:3: includes \"battle/b.h\": world/ may not include battle/"
  "src/world/terrain/w.cpp:5: includes \"battle/b.h\": world/ may not include battle/"
  "6 file(s) break the layer map")
foreach(line IN LISTS expected)
  string(FIND "${out}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the check did not report \"${line}\":\n${out}")
  endif()
endforeach()
if(out MATCHES "objects/base/o.cpp")
  message(FATAL_ERROR "the check reported an allowed include:\n${out}")
endif()
