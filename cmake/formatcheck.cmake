# The formatting check: every C and C++ file of the tree is as clang-format leaves it.
#   cmake -DSOURCE_ROOT=<checkout> -P cmake/formatcheck.cmake
# Reads the .clang-format at SOURCE_ROOT and the .h, .c and .cpp files under its src, tests,
# tools, bench and fuzz folders, and fails naming each file clang-format would change. Run
# clang-format -i on them to mend it.
cmake_minimum_required(VERSION 3.22)

if(NOT IS_DIRECTORY "${SOURCE_ROOT}")
  message(FATAL_ERROR "formatcheck: SOURCE_ROOT (the checkout) is not set or no folder")
endif()
find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
if(NOT CLANG_FORMAT)
  # The setup installs it; without it there is nothing to check with.
  message("formatcheck: clang-format is not installed, skipped")
  return()
endif()

set(files)
foreach(folder src tests tools bench fuzz)
  file(GLOB_RECURSE found "${SOURCE_ROOT}/${folder}/*.h" "${SOURCE_ROOT}/${folder}/*.c" "${SOURCE_ROOT}/${folder}/*.cpp")
  list(APPEND files ${found})
endforeach()
list(SORT files)
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "formatcheck: no C or C++ file under ${SOURCE_ROOT}")
endif()

# --dry-run names every place it would change as a warning "FILE:LINE:COL: ...".
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
  WORKING_DIRECTORY "${SOURCE_ROOT}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  string(REGEX MATCHALL "[^\n]*: (error|warning): code should be clang-formatted" places "${out}")
  set(named)
  foreach(place ${places})
    string(REGEX REPLACE ":[0-9]+:[0-9]+: (error|warning): code should be clang-formatted.*" "" file "${place}")
    list(APPEND named "${file}")
  endforeach()
  list(REMOVE_DUPLICATES named)
  if(NOT named)
    message(FATAL_ERROR "formatcheck: clang-format failed:\n${out}")
  endif()
  string(REPLACE ";" "\n  " named "${named}")
  message(FATAL_ERROR "formatcheck: not formatted (run clang-format -i on them):\n  ${named}")
endif()
message(STATUS "formatcheck: ${count} files formatted")
