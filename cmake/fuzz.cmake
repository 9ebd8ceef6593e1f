# The fuzz targets in fuzz/: built by clang++ as a project of their own (fuzz/CMakeLists.txt)
# into build/fuzz, and each run as a test labelled fuzz for KRUMBOLT_FUZZ_SECONDS on its own
# corpus, the seeds kept beside it (fuzz/NAME.seeds/) and the shipped files listed below.
# Without clang++ and its fuzzer runtime the build goes on, and a test named fuzz_toolchain
# fails saying so, so that a run of every test cannot pass without them.
set(KRUMBOLT_FUZZ_SECONDS 8 CACHE STRING "How long each fuzz target runs in the tests")

# The shipped files each target starts from, beside its own seeds: globs from the source
# tree's root, or from the build folder for what the build makes.
set(fuzz_seeds_animation_fuzz data/animationen.ani data/ebenen_animationen.ani data/WorldSetting.wst)
set(fuzz_seeds_effect_fuzz data/*.fx)
set(fuzz_seeds_event_fuzz data/events.evt data/explosionen.exp)
set(fuzz_seeds_font_fuzz /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(fuzz_seeds_kv_fuzz data/*.ani data/*.wst data/*.lvl data/*.cfg data/*.lng data/*.prt data/*.evt)
set(fuzz_seeds_partikel_fuzz data/partikel.prt)
set(fuzz_seeds_waterwind_fuzz data/wasser.was data/wind.wnd)
set(fuzz_seeds_wave_fuzz ${CMAKE_BINARY_DIR}/gen/sounds/*.wav)
set(fuzz_seeds_worlddata_fuzz data/WorldSetting.wst data/*.lvl data/RenderExtra.ree data/eigenschaften.egs
                              data/Boni.bon)

find_program(KRUMBOLT_FUZZ_CXX NAMES clang++ clang++-14)
set(fuzz_toolchain_problem "")
if(NOT KRUMBOLT_FUZZ_CXX)
  set(fuzz_toolchain_problem "clang++ is not installed")
else()
  # The fuzzer's runtime comes in a package of its own (libclang-rt-14-dev on Debian 12).
  set(probe ${CMAKE_BINARY_DIR}/fuzz-probe.cpp)
  file(WRITE ${probe}
    "#include <cstddef>\n#include <cstdint>\n"
    "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  execute_process(COMMAND ${KRUMBOLT_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${probe}
                          -o ${CMAKE_BINARY_DIR}/fuzz-probe
    RESULT_VARIABLE probe_failed OUTPUT_QUIET ERROR_VARIABLE probe_error)
  file(REMOVE ${probe} ${CMAKE_BINARY_DIR}/fuzz-probe)
  if(probe_failed)
    string(STRIP "${probe_error}" probe_error)
    if(NOT probe_error)
      # It did not run at all: the result says why.
      set(probe_error "${probe_failed}")
    endif()
    set(fuzz_toolchain_problem "${KRUMBOLT_FUZZ_CXX} cannot link a fuzz target: ${probe_error}")
  endif()
endif()

if(fuzz_toolchain_problem)
  message(WARNING "The fuzz targets are not built: ${fuzz_toolchain_problem}. scripts/setup-deps.sh "
                  "installs clang and its fuzzer runtime; -DKRUMBOLT_FUZZ=OFF leaves them out.")
  add_test(NAME fuzz_toolchain COMMAND ${CMAKE_COMMAND} -E echo "fuzz: ${fuzz_toolchain_problem}")
  # The message is the failure: its line fails the test and shows why.
  set_tests_properties(fuzz_toolchain PROPERTIES LABELS fuzz FAIL_REGULAR_EXPRESSION "fuzz: ")
  return()
endif()

include(ExternalProject)
set(KRUMBOLT_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
ExternalProject_Add(krumbolt_fuzz
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz
  BINARY_DIR ${KRUMBOLT_FUZZ_DIR}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${KRUMBOLT_FUZZ_CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
  # Its own build decides what is out of date.
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

file(GLOB fuzz_targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(target ${fuzz_targets})
  get_filename_component(name ${target} NAME_WE)
  set(seeds)
  foreach(pattern ${fuzz_seeds_${name}})
    if(NOT IS_ABSOLUTE ${pattern})
      set(pattern ${CMAKE_SOURCE_DIR}/${pattern})
    endif()
    list(APPEND seeds ${pattern})
  endforeach()
  if(EXISTS ${CMAKE_SOURCE_DIR}/fuzz/${name}.seeds)
    set(own_seeds ${CMAKE_SOURCE_DIR}/fuzz/${name}.seeds)
  else()
    set(own_seeds "")
  endif()
  string(REPLACE ";" "|" seeds "${seeds}")
  add_test(NAME fuzz_${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=${KRUMBOLT_FUZZ_DIR}/${name} -DWORK=${KRUMBOLT_FUZZ_DIR}/${name}
            -DOWN_SEEDS=${own_seeds} -DSHIPPED=${seeds} -DSECONDS=${KRUMBOLT_FUZZ_SECONDS}
            -P ${CMAKE_SOURCE_DIR}/cmake/fuzzrun.cmake)
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz)
endforeach()
