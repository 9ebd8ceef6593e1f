// The engine context on OpenGL offscreen.
#include "support/gl_engine.h"

#include <algorithm>
#include <fstream>

#include "platform/input.h"
#include "platform/sound.h"
#include "support/png.h"

// Each factory stores what it makes in a member of this engine, which keeps ownership, and hands
// the context only the raw pointer.
GlEngine::GlEngine(int32_t width, int32_t height, std::vector<platform::Size> moreModes) {
  context.title = u"Krumbolt";
  auto globals = std::make_unique<MyGlobals>(&context);
  game = globals.get();
  context.globals = std::move(globals);
  // The desktop is the largest width and height among the screen size and the further modes; 1024
  // x 768 with {1920 x 1080} gives a 1920 x 1080 desktop and two adapter modes.
  context.graphicsFactory = [this, width, height, moreModes](APIContext& c) {
    DisplayEnvironment env;
    env.desktop = {width, height};
    env.adapterModes.push_back({uint32_t(width), uint32_t(height), 60, kFormatX8R8G8B8});
    for (const platform::Size& mode : moreModes) {
      env.desktop.width = std::max(env.desktop.width, mode.width);
      env.desktop.height = std::max(env.desktop.height, mode.height);
      env.adapterModes.push_back({uint32_t(mode.width), uint32_t(mode.height), 60, kFormatX8R8G8B8});
    }
    env.workArea = {0, 0, env.desktop.width, env.desktop.height};
    graphics = std::make_unique<APIGraphics>(c, env);
    return graphics.get();
  };
  context.inputFactory = [this](APIContext& c) {
    input = std::make_unique<APIInput>(&c);
    return input.get();
  };
  context.soundFactory = [this](APIContext& c) {
    sound = std::make_unique<APISound>(c.GetConfig());
    return sound.get();
  };
  // The factories have to be set before Init: the code below dereferences graphics, input and
  // sound, which only they assign.
  context.Init();
  context.timer = std::make_unique<FrameTimer>(&clock);
  window = platform::Window::Create(u"scene", width, height, &error);
  // Window::Create has written its message into `error`, and m_ready stays false.
  if (!window) return;
  context.mainWindow = window.get();
  if (graphics->Create() != kResultOk) {
    error = "the graphics device could not be made";
    return;
  }
  // keys keeps a raw pointer to the device whose ownership passes to input, so tests can script
  // it.
  auto scripted = std::make_unique<platform::ScriptedInputDevice>();
  keys = scripted.get();
  input->Init(std::move(scripted));
  sound->Init(std::make_unique<platform::NullSoundDevice>());
  m_ready = true;
}

GlEngine::~GlEngine() {
  // The game-wide object is freed before the graphics device is released.
  context.globals.reset();
  if (graphics) graphics->Release();
}

void WritePngBesideBuild(const char* name, const std::vector<uint32_t>& pixels, int width, int height) {
  // Pixel (x, y) is read at index y * width + x, so `pixels` must hold width * height values.
  const std::vector<uint8_t> png =
      MakePng(width, height, [&](int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; });
  std::ofstream(std::string(KRUMBOLT_BINARY_DIR) + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}
