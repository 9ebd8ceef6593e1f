# The formatting check catches what it is for: in a small tree of its own, a file written
# against the style is named and fails the check, a formatted one passes unnamed.
#   cmake -DCHECK=<formatcheck.cmake> -DSTYLE=<.clang-format> -DWORK=<scratch folder> -P formatcheck_test.cmake
find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
if(NOT CLANG_FORMAT)
  message("formatcheck: clang-format is not installed, skipped")
  return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/src/engine ${WORK}/tests)
configure_file(${STYLE} ${WORK}/.clang-format COPYONLY)
file(WRITE ${WORK}/src/engine/good.cpp "int Twice(int value) { return 2 * value; }\n")
file(WRITE ${WORK}/tests/bad.h "int  Twice( int value ){return 2*value;}\n")

function(run_check out_result out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${WORK} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

run_check(result text)
if(result EQUAL 0 OR NOT text MATCHES "tests/bad\\.h" OR text MATCHES "good\\.cpp")
  message(FATAL_ERROR "the check let the unformatted file pass or named the wrong one (${result}):\n${text}")
endif()
file(WRITE ${WORK}/tests/bad.h "int Twice(int value) { return 2 * value; }\n")
run_check(result text)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the check failed a formatted tree:\n${text}")
endif()
