// For scripts and tests that drive the whole program: with $KRUMBOLT_STAGES set (to anything
// but empty), the program prints a line "stage: NAME" on stdout the first time it reaches a
// stage, followed by the file it concerns where there is one ("stage: intro /path/intro.wmv").
// They wait for the line the stage prints rather than for a time that a busy machine outlasts.
//   archive    the content archive was found and opened (its path)
//   intro      the intro's first picture is on the screen (the video's path)
//   loading    the loading screen's first frame is on the screen
//   music      a song started playing (its path)
//   main page  the main page has been drawn for the first time
#pragma once

#include <string_view>

namespace platform {

// Prints the stage's line once per stage name, when $KRUMBOLT_STAGES asks for it.
void ReportStage(std::string_view name, std::string_view detail = {});

}  // namespace platform
