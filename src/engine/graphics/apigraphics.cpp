// The display manager: modes, device creation, the reset registry and window placement.
#include "engine/graphics/apigraphics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/apicontext.h"
#include "engine/core/resetobjekt.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/effect.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/imagerecordcache.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"

namespace {

// One of the game's fixed screen sizes, in pixels.
struct ModeSize {
  uint32_t width;
  uint32_t height;
};
// Ordered by width, then height; BuildModeList's candidate slot i belongs to entry i here, so both
// must keep five entries.
constexpr ModeSize kModeSizes[5] = {{1024, 768}, {1280, 720}, {1280, 1024}, {1680, 1050}, {1920, 1080}};

// Taken in 64 bits so a smaller minus a larger unsigned value cannot wrap: Distance(768, 1024) is
// 256.
int64_t Distance(uint32_t a, uint32_t b) { return std::llabs(int64_t(a) - int64_t(b)); }

}  // namespace

// On a 1280x1024 desktop, 1024x768, 1280x720 and 1280x1024 fit and 1680x1050 does not, so three
// modes are listed, each at 60 Hz in X8R8G8B8.
DisplayEnvironment DisplayEnvironment::Query() {
  DisplayEnvironment env;
  env.desktop = platform::DesktopSize();
  env.workArea = platform::WorkArea();
  env.frame = platform::WindowFrameMetrics();
  for (const ModeSize& size : kModeSizes)
    if (int64_t(size.width) <= env.desktop.width && int64_t(size.height) <= env.desktop.height)
      env.adapterModes.push_back({size.width, size.height, 60, kFormatX8R8G8B8});
  // A desktop smaller than every size still gets the smallest, scaled down into it.
  if (env.adapterModes.empty()) env.adapterModes.push_back({1024, 768, 60, kFormatX8R8G8B8});
  return env;
}

// Built once, on the first call; the engine context must exist by then, since its pointer is
// dereferenced.
APIGraphics* APIGraphics::Get() {
  static APIGraphics graphics(*APIContext::Get(), DisplayEnvironment::Query());
  return &graphics;
}

APIGraphics::APIGraphics(APIContext& context, DisplayEnvironment display)
    : m_context(&context), m_display(std::move(display)) {
  // Made before any device exists; Create later starts only the sprite renderer and makes the font
  // manager.
  m_spriteRenderer = std::make_unique<SpriteRenderer>(this);
  m_effectCache = std::make_unique<EffectCache>(this);
  m_texturDefCache = std::make_unique<TexturDefCache>(this);
  m_imageRecords = std::make_unique<ImageRecordCache>();
  // The desktop size is the starting wish, which the Display section's Resolution entries may
  // replace.
  int32_t wantedWidth = m_display.desktop.width;
  int32_t wantedHeight = m_display.desktop.height;
  if (KVNode* config = context.GetConfig()) {
    if (KVNode* section = config->GetChild(0, u"Display")) {
      section->Read(u"Resolution", wantedWidth, 0);
      section->Read(u"Resolution", wantedHeight, 1);
      section->Read(u"Fullscreen", m_fullscreen, 0);
    }
  }
  m_modes = BuildModeList(m_display.adapterModes);
  // Without any listed mode there would be nothing to choose; the smallest size stands in.
  if (m_modes.empty()) m_modes.push_back({1024, 768, 60, kFormatX8R8G8B8});
  // Negative configured sizes clamp to 0 before the unsigned cast, so -5 gives 0 rather than a
  // huge width.
  m_wanted = {uint32_t(std::max(0, wantedWidth)), uint32_t(std::max(0, wantedHeight)), 60, kFormatX8R8G8B8};
  // While m_fullscreen holds its starting value, true, the mode is chosen among those no larger
  // than the wish.
  ApplyWantedMode();
}

APIGraphics::~APIGraphics() { Release(); }

std::vector<DisplayMode> APIGraphics::BuildModeList(const std::vector<DisplayMode>& adapterModes) {
  // One slot per entry of kModeSizes.
  std::vector<DisplayMode> candidates[5];
  // A8R8G8B8 is scanned first, so within a slot its modes come before X8R8G8B8 ones, and find,
  // which returns the first match, prefers A8R8G8B8 at an equal rate.
  for (uint32_t format : {kFormatA8R8G8B8, kFormatX8R8G8B8})
    for (const DisplayMode& mode : adapterModes) {
      if (mode.format != format) continue;
      for (int i = 0; i < 5; ++i)
        if (mode.width == kModeSizes[i].width && mode.height == kModeSizes[i].height)
          candidates[i].push_back(mode);
    }
  std::vector<DisplayMode> list;
  for (const auto& sizeCandidates : candidates) {
    auto find = [&](uint32_t rate) -> const DisplayMode* {
      for (const DisplayMode& m : sizeCandidates)
        if (m.refreshRate == rate) return &m;
      return nullptr;
    };
    const DisplayMode* picked = nullptr;
    // Stops at the lowest rate from 60 to 99: with 75 and 85 on offer it picks 75.
    for (uint32_t rate = 60; rate <= 99 && !picked; ++rate) picked = find(rate);
    // The downward search runs whatever the upward one found and wins when it finds one.
    const DisplayMode* down = nullptr;
    // The unsigned count ends at 30 without wrapping. With 50 and 75 on offer, the upward search
    // finds 75 and this one finds 50, so 50 is kept.
    for (uint32_t rate = 60; rate >= 31 && !down; --rate) down = find(rate);
    if (down) picked = down;
    if (picked) list.push_back(*picked);
  }
  // Orders the result by width, then height, whatever order the adapter listed.
  std::sort(list.begin(), list.end(), [](const DisplayMode& a, const DisplayMode& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  return list;
}

// Windowed, a mode is kept only when its framed window fits the work area; full screen, only when
// it is no larger than the wish on either side. Each kept mode scores 10 per unit of format
// difference plus the differences in width, height and refresh rate; the lowest score wins, the
// earlier mode on a tie.
uint32_t APIGraphics::ChooseModeIndex(const std::vector<DisplayMode>& modes, const DisplayMode* wanted,
                                      bool fullscreen, const DisplayEnvironment& display) {
  if (modes.empty()) return kNoMode;
  if (!wanted) return uint32_t(modes.size() - 1);
  int64_t workWidth = display.workArea.Width();
  int64_t workHeight = display.workArea.Height();
  uint32_t best = kNoMode;
  int64_t bestScore = 0;
  for (uint32_t i = 0; i < modes.size(); ++i) {
    const DisplayMode& m = modes[i];
    if (!fullscreen) {
      if (int64_t(m.height) + display.frame.frameY + display.frame.caption > workHeight ||
          int64_t(m.width) + 2 * display.frame.frameX > workWidth)
        continue;
    } else if (m.height > wanted->height || m.width > wanted->width) {
      continue;
    }
    // Wanted 1280x1024 at 60 Hz in X8R8G8B8: 1280x720 at 60 Hz scores 304 and 1024x768 scores 512,
    // so 1280x720 wins; the same size in A8R8G8B8 would add 10.
    int64_t score = Distance(m.format, wanted->format) * 10 + Distance(m.width, wanted->width) +
                    Distance(m.height, wanted->height) + Distance(m.refreshRate, wanted->refreshRate);
    if (best == kNoMode || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  // When every mode is skipped the first one, the smallest after sorting, is used.
  return best == kNoMode ? 0 : best;
}

// kNoMode comes only from an empty list, which the constructor never leaves, so the fixed 1024x768
// is a last resort.
DisplayMode APIGraphics::ChooseMode(const DisplayMode* wanted) const {
  uint32_t index = ChooseModeIndex(m_modes, wanted, m_fullscreen, m_display);
  return index == kNoMode ? DisplayMode{1024, 768, 60, kFormatX8R8G8B8} : m_modes[index];
}

// The screen size follows the chosen mode, not the wish; the index is looked up again by exact
// match because ChooseMode returns a copy.
void APIGraphics::ApplyWantedMode() {
  m_mode = ChooseMode(&m_wanted);
  m_modeIndex = FindModeIndex(m_mode.width, m_mode.height, m_mode.refreshRate, m_mode.format);
  m_screenWidth = m_mode.width;
  m_screenHeight = m_mode.height;
  FillPresentParameters();
}

// Only size, format, buffer count, windowed flag and refresh rate are set here; the other fields,
// the device window among them, keep what they held. A windowed mode gets refresh rate 0.
void APIGraphics::FillPresentParameters() {
  PresentParameters& pp = m_presentParameters;
  pp.backBufferWidth = m_mode.width;
  pp.backBufferHeight = m_mode.height;
  pp.backBufferFormat = m_mode.format;
  pp.backBufferCount = 1;
  pp.windowed = !m_fullscreen;
  pp.fullScreenRefreshRate = m_fullscreen ? m_mode.refreshRate : 0;
}

// All four fields must match; the first equal entry wins.
uint32_t APIGraphics::FindModeIndex(uint32_t width, uint32_t height, uint32_t refresh,
                                    uint32_t format) const {
  DisplayMode wanted{width, height, refresh, format};
  for (uint32_t i = 0; i < m_modes.size(); ++i)
    if (m_modes[i] == wanted) return i;
  return kNoMode;
}

HResult APIGraphics::Create() {
  // A second call with a device in place does nothing.
  if (m_device) return kResultOk;
  platform::Window* window = m_context->mainWindow;
  m_presentParameters.deviceWindow = window;
  // In a window the back buffer takes the desktop's format, replacing the mode's.
  if (m_presentParameters.windowed) m_presentParameters.backBufferFormat = m_display.desktopFormat;
  std::string error;
  // The null device needs no window, so it is tried before the window check.
  if (m_useNullDevice) {
    m_device = platform::GraphicsDevice::CreateNull(int32_t(m_screenWidth), int32_t(m_screenHeight));
  } else if (window) {
    m_device = platform::GraphicsDevice::CreateOpenGL(*window, int32_t(m_screenWidth),
                                                      int32_t(m_screenHeight), &error);
  } else {
    error = "no main window";
  }
  if (!m_device) {
    std::fprintf(stderr, "Krumbolt: graphics device: %s\n", error.c_str());
    // Release undoes what was built so far and drops the device, so m_device is null after a
    // failed Create.
    Release();
    return kResultFail;
  }
  // A menu or a standing battle that draws what the window shows already costs no drawing.
  m_device->HoldFramesBack(true);
  // The renderer starts only once the device exists; the font manager, screen rectangle and the
  // game's device objects follow only when it succeeds.
  if (Failed(m_spriteRenderer->Init())) {
    Release();
    return kResultFail;
  }
  m_fontManager = std::make_unique<FontManager>(this);
  m_screenRect = {0, 0, int32_t(m_screenWidth), int32_t(m_screenHeight)};
  if (m_context->globals) m_context->globals->CreateDeviceObjects();
  AdjustWindow();
  return kResultOk;
}

void APIGraphics::Reset() {
  if (!ResetDevice()) m_context->running = false;
}

bool APIGraphics::ResetDevice() {
  // The windowed flag of the presentation parameters is the one switch Alt+Enter flips; the
  // manager's own flag follows it, and a mode chosen for full screen is chosen again so the
  // window fits the work area.
  bool fullscreen = !m_presentParameters.windowed;
  if (fullscreen != m_fullscreen) {
    m_fullscreen = fullscreen;
    ApplyWantedMode();
  }
  // Release runs the sprite renderer first, then the objects in registration order; re-creation
  // runs the objects in that order and the renderer last.
  m_spriteRenderer->OnLostDevice();
  // Indexing, not iterators: a hook must not register or unregister, but if one does the
  // walk stays within the list.
  for (size_t i = 0; i < m_resetObjekte.size(); ++i) m_resetObjekte[i]->OnLostDevice();
  // Without a device the reset counts as failed.
  bool ok = m_device && m_device->Reset(int32_t(m_presentParameters.backBufferWidth),
                                        int32_t(m_presentParameters.backBufferHeight));
  if (!ok) return false;
  // Set only after a successful reset, so a failure leaves the old rectangle.
  m_screenRect = {0, 0, int32_t(m_screenWidth), int32_t(m_screenHeight)};
  for (size_t i = 0; i < m_resetObjekte.size(); ++i) m_resetObjekte[i]->OnResetDevice();
  m_spriteRenderer->OnResetDevice();
  AdjustWindow();
  return true;
}

bool APIGraphics::ChangeMode(uint32_t width, uint32_t height, uint32_t refresh, uint32_t format,
                             bool fullscreen) {
  // The old wish and flag are kept so a refused mode can be rolled back.
  const bool oldFullscreen = m_fullscreen;
  const DisplayMode oldWanted = m_wanted;
  m_fullscreen = fullscreen;
  m_wanted = {width, height, refresh, format};
  ApplyWantedMode();
  if (ResetDevice()) return true;
  // The message gives the mode actually chosen, which may differ from the arguments, and the wish
  // being restored.
  std::fprintf(stderr, "Krumbolt: the display refused %ux%u %uHz%s; keeping %ux%u%s\n", m_mode.width,
               m_mode.height, m_mode.refreshRate, fullscreen ? " full screen" : "", oldWanted.width,
               oldWanted.height, oldFullscreen ? " full screen" : "");
  m_fullscreen = oldFullscreen;
  m_wanted = oldWanted;
  ApplyWantedMode();
  // If even the old mode will not reset, the run stops; the result is false either way.
  if (!ResetDevice()) m_context->running = false;
  return false;
}

void APIGraphics::ToggleFullscreen() {
  // ResetDevice then sees this flag differ from m_fullscreen, follows it and chooses the mode
  // again.
  m_presentParameters.windowed = !m_presentParameters.windowed;
  Reset();
}

void APIGraphics::AdjustWindow() {
  platform::Window* window = m_context->mainWindow;
  if (!window) return;
  window->SetBackBufferSize(int32_t(m_screenWidth), int32_t(m_screenHeight));
  if (m_presentParameters.windowed) {
    window->SetFullscreen(false);
    window->SetClientSize(int32_t(m_screenWidth), int32_t(m_screenHeight));
    const platform::FrameMetrics& f = m_display.frame;
    // Desktop 1920x1080, mode 1280x720, frameX 8, frameY 8, caption 31: the outer window is
    // 1296x759, so x is 312 and y is 160, and the client area goes to 320, 191. A window larger
    // than the desktop is placed at 0, 0.
    int32_t outerWidth = int32_t(m_screenWidth) + 2 * f.frameX;
    int32_t outerHeight = int32_t(m_screenHeight) + f.frameY + f.caption;
    int32_t x = std::max(0, (m_display.desktop.width - outerWidth) / 2);
    int32_t y = std::max(0, (m_display.desktop.height - outerHeight) / 2);
    // The window manager puts its frame around the client area we place.
    window->SetPosition(x + f.frameX, y + f.caption);
  } else {
    window->SetFullscreen(true);
  }
}

void APIGraphics::SaveConfig(KVNode* root) const {
  if (!root) return;
  // The size written is the chosen mode's, not the wish, and Fullscreen comes from the
  // presentation parameters' windowed flag.
  KVNode* display = root->AddChild(u"Display");
  display->AddChildWith(u"Resolution", int(m_screenWidth), int(m_screenHeight));
  display->AddChildWith(u"Fullscreen", !m_presentParameters.windowed);
}

void APIGraphics::Release() {
  // Fonts go first (each leaves the reset registry as it goes), then the image records'
  // textures, then the effects, which leave the registry too.
  m_fontManager.reset();
  if (m_imageRecords) m_imageRecords->Clear();
  if (m_effectCache) m_effectCache->Clear();
  if (m_spriteRenderer) m_spriteRenderer->Release();
  // The device goes last, after everything that uses it.
  m_device.reset();
}

void APIGraphics::RegisterResetObjekt(ResetObjekt* object) {
  // A null pointer or one already registered is ignored, so each object appears at most once.
  if (!object) return;
  if (std::find(m_resetObjekte.begin(), m_resetObjekte.end(), object) == m_resetObjekte.end())
    m_resetObjekte.push_back(object);
}

void APIGraphics::UnregisterResetObjekt(ResetObjekt* object) {
  // Searches from the end and removes one entry; an object not in the list changes nothing.
  for (size_t i = m_resetObjekte.size(); i-- > 0;)
    if (m_resetObjekte[i] == object) {
      m_resetObjekte.erase(m_resetObjekte.begin() + ptrdiff_t(i));
      return;
    }
}
