/*
 * Builds engine pieces for tests: the path of the packed archive, a display with a single mode, a
 * graphics manager on the null device, a context with the game's title and an empty configuration,
 * and a timer stepping 0.01 s.
 */
#include "support/null_engine.h"

#include <cstdlib>

#include "engine/core/frametimer.h"
#include "engine/data/kvnode.h"
#include "platform/text.h"

std::u16string ShippedArchivePath() {
  const char* env = std::getenv("KRUMBOLT_GOB");
  // When $KRUMBOLT_GOB is set it takes precedence over the archive in the build folder.
  return platform::Utf8ToU16(env ? env : KRUMBOLT_BINARY_DIR "/krumbolt.gob");
}

std::unique_ptr<DataArchive> OpenShippedArchive() { return DataArchive::Open(ShippedArchivePath()); }

DisplayEnvironment OneModeDisplay(uint32_t width, uint32_t height) {
  DisplayEnvironment display;
  display.adapterModes.push_back({width, height, 60, kFormatX8R8G8B8});
  return display;
}

std::unique_ptr<APIGraphics> MakeNullGraphics(APIContext& context, const DisplayEnvironment& display) {
  auto graphics = std::make_unique<APIGraphics>(context, display);
  // The null device is chosen here, and the caller creates the device afterwards.
  graphics->UseNullDevice(true);
  return graphics;
}

void StartGameContext(APIContext& context) {
  context.title = u"Krumbolt";
  context.configuration = std::make_unique<KVNode>(u"Config");
}

void UseBattleStep(APIContext& context) {
  context.timer = std::make_unique<FrameTimer>();
  // With both steps equal, game time advances exactly as real time does.
  context.timer->gameStep = context.timer->realStep = 0.01;
}
