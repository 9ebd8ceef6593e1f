// An engine context for tests, started through APIContext::Init.
#include "support/engine_run.h"

#include <fstream>

#include "engine/data/kvnode.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/window.h"

EngineRun::EngineRun(const KVNode* config, platform::Size display, const UserFiles& files,
                     std::vector<platform::Size> modes) {
  // With no modes given, the display size is the only mode offered.
  if (modes.empty()) modes.push_back(display);
  platform::ClearMessages();
  context.title = u"Krumbolt";
  // Takes the files an earlier run left and clears the shared map, so only this run gets them.
  UserFiles carried = std::move(NextRunFiles());
  NextRunFiles().clear();
  // std::map::insert keeps existing keys, so a carried file wins over a given file of the same
  // name.
  carried.insert(files.begin(), files.end());
  for (const auto& [name, bytes] : carried)
    std::ofstream(platform::ToOsPath(context.UserFilePath(platform::Utf8ToU16(name))), std::ios::binary)
        << bytes;
  if (config) SaveKVFile(context.UserFilePath(u"config.cfg"), *config);
  // The context owns the globals; the raw pointer is kept for the tests.
  auto g = std::make_unique<MyGlobals>(&context);
  globals = g.get();
  context.globals = std::move(g);
  // The factories capture this and store what they make in members. Each mode is offered at 60 Hz.
  context.graphicsFactory = [this, display, modes](APIContext& c) {
    DisplayEnvironment env;
    env.desktop = display;
    env.workArea = {0, 0, display.width, display.height};
    for (const platform::Size& mode : modes)
      env.adapterModes.push_back({uint32_t(mode.width), uint32_t(mode.height), 60, kFormatX8R8G8B8});
    graphics = std::make_unique<APIGraphics>(c, env);
    graphics->UseNullDevice(true);
    return graphics.get();
  };
  context.inputFactory = [this](APIContext&) {
    input = std::make_unique<APIInput>(&cursor);
    return input.get();
  };
  context.soundFactory = [this](APIContext& c) {
    sound = std::make_unique<APISound>(c.GetConfig());
    return sound.get();
  };
  // graphics, input and sound are set only by the factories, so the calls below need Init to have
  // run them.
  context.Init();
  // The frame timer reads ManualClock, which counts in microseconds at a frequency of 1000000.
  context.timer = std::make_unique<FrameTimer>(&clock);
  graphics->Create();
  auto scripted = std::make_unique<platform::ScriptedInputDevice>();
  devices = scripted.get();
  input->Init(std::move(scripted));
  auto silent = std::make_unique<platform::NullSoundDevice>();
  speaker = silent.get();
  sound->Init(std::move(silent));
  loop = std::make_unique<MainLoop>(context);
}

// A function-local static, shared by every EngineRun in the process.
EngineRun::UserFiles& EngineRun::NextRunFiles() {
  static UserFiles files;
  return files;
}

EngineRun::~EngineRun() {
  // As the shell does: the game-wide object goes while the managers it uses still exist.
  context.globals.reset();
  platform::ClearMessages();
}

// A "Config" root with a "Display" child holding a 1280 by 1024 resolution and the full-screen
// flag.
std::unique_ptr<KVNode> EngineRun::DisplayConfig(bool fullscreen) {
  auto root = std::make_unique<KVNode>(u"Config");
  KVNode* display = root->AddChild(u"Display");
  display->AddChildWith(u"Resolution", 1280, 1024);
  display->AddChildWith(u"Fullscreen", fullscreen);
  return root;
}

bool EngineRun::Pass(uint64_t micros) {
  // The default of 10000 moves the clock on by 10 ms.
  clock.counter += micros;
  return loop->Pass();
}

void EngineRun::Send(platform::MessageType type) {
  platform::WindowMessage message;
  message.type = type;
  platform::PostMessage(message);
  Pass();
}

void PlaceableCursor::GetCursor(int32_t& x, int32_t& y) {
  // Until Place is called, the position comes from the context.
  if (!m_placed) return m_context.GetCursor(x, y);
  x = m_x;
  y = m_y;
}

void EngineRun::Mouse(platform::MessageType type, int32_t wheelDelta) {
  platform::WindowMessage message;
  message.type = type;
  message.wheelDelta = wheelDelta;
  message.clicks = 1;
  // The message carries the cursor's position, placed or taken from the context.
  cursor.GetCursor(message.x, message.y);
  platform::PostMessage(message);
  Pass();
  Pass();
}

void EngineRun::Keys(const std::vector<uint8_t>& down) {
  // Releasing every key first leaves exactly the listed keys down.
  devices->ReleaseAllKeys();
  for (uint8_t k : down) devices->SetKey(k, true);
}
