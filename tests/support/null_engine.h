// The set-up that tests of the shipped content and of drawing without a screen share: the
// content archive the build packs, a graphics manager on the null device, and an engine
// context as the game starts it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/apicontext.h"
#include "engine/data/dataarchive.h"
#include "engine/graphics/apigraphics.h"

// The archive the build packs: $KRUMBOLT_GOB as ctest sets it, else the build folder's.
std::u16string ShippedArchivePath();
std::unique_ptr<DataArchive> OpenShippedArchive();

// A display whose adapter offers one mode at 60 Hz.
DisplayEnvironment OneModeDisplay(uint32_t width = 1024, uint32_t height = 768);
// A graphics manager of the context on the null device. The test creates it (some make the
// game-wide object, or register it with the context, first).
std::unique_ptr<APIGraphics> MakeNullGraphics(APIContext& context,
                                              const DisplayEnvironment& display = OneModeDisplay());

// The context as the game starts it: the game's title, which names its per-user folder, and
// an empty configuration.
void StartGameContext(APIContext& context);
// A frame timer whose game and real steps are the battle's 0.01 s.
void UseBattleStep(APIContext& context);
