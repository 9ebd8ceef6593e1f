// The whole game driven headless, for the front end's flow tests.
#include "e2e/menudriver.h"

#include <gtest/gtest.h>

#include "battle/level.h"
#include "engine/gui/guielement.h"
#include "frontend/menu.h"
#include "frontend/menubattle.h"
#include "frontend/screens/menu_teammanager.h"
#include "frontend/screens/menu_teammanager_team.h"
#include "frontend/screens/menu_teammanager_worm.h"
#include "objects/persons/wormmanager.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

// Each update advances the manual clock by 10000 microseconds, that is 0.01 s, so 100 updates make
// one second (holdAt relies on this).
constexpr uint64_t kUpdateMicros = 10000;
constexpr uint8_t kShift = 0x2A;

// Builds the configuration the engine starts from: the asked resolution, full screen on, and the
// intro off under its own node.
std::unique_ptr<KVNode> Config(int32_t width, int32_t height) {
  auto root = std::make_unique<KVNode>(u"Config");
  KVNode* display = root->AddChild(u"Display");
  display->AddChildWith(u"Resolution", width, height);
  // Full screen: the display's own size, with no window frame to fit.
  display->AddChildWith(u"Fullscreen", true);
  root->AddChild(u"ANWENDUNG")->AddChildWith(u"INTRO", false);
  return root;
}

// DirectInput codes of the letters A to Z and the digits 1 to 9, 0.
constexpr uint8_t kLetterCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Maps a character to the key code that type() presses; any character not handled here gives 0,
// which type() skips.
uint8_t CodeOf(char16_t c) {
  if (c >= u'a' && c <= u'z') return kLetterCodes[c - u'a'];
  if (c >= u'A' && c <= u'Z') return kLetterCodes[c - u'A'];
  // Digits 1 to 9 take consecutive codes from 0x02, so '3' gives 0x02 + 2 = 0x04.
  if (c >= u'1' && c <= u'9') return uint8_t(0x02 + (c - u'1'));
  if (c == u'0') return 0x0B;
  if (c == u' ') return 0x39;
  return 0;
}

}  // namespace

MenuDriver::MenuDriver(int32_t width, int32_t height, const std::filesystem::path& playerFiles,
                       platform::Size desktop) {
  const auto config = Config(width, height);
  // With no desktop given, the display is exactly the asked size.
  if (desktop.width <= 0 || desktop.height <= 0) {
    m_run = std::make_unique<EngineRun>(config.get(), platform::Size{width, height});
  } else {
    std::vector<platform::Size> modes;
    // Keeps each listed mode that fits inside the desktop; a 1920 x 1080 desktop keeps all five,
    // while 1280 x 1024 drops 1680 x 1050 and 1920 x 1080.
    for (platform::Size size :
         {platform::Size{1024, 768}, platform::Size{1280, 720}, platform::Size{1280, 1024},
          platform::Size{1680, 1050}, platform::Size{1920, 1080}})
      if (size.width <= desktop.width && size.height <= desktop.height) modes.push_back(size);
    m_run = std::make_unique<EngineRun>(config.get(), desktop, EngineRun::UserFiles{}, modes);
  }
  // Files of the same name are overwritten, and config.cfg is never copied, so the configuration
  // built above is the one in use.
  if (!playerFiles.empty()) {
    // The scene reads the player's files as it loads.
    std::filesystem::create_directories(userFolder());
    for (const auto& entry : std::filesystem::directory_iterator(playerFiles))
      if (entry.is_regular_file() && entry.path().filename() != "config.cfg")
        std::filesystem::copy_file(entry.path(), userFolder() / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
  }
  // Set before the scene is made, so the scene is built with the intro already off.
  m_run->globals->SetIntro(false);
  m_scene = std::make_unique<MainMenu>(m_run->globals, &m_run->context);
  // These callbacks dereference m_scene, so passes of the loop need the scene still set.
  m_run->loop->updateScene = [this] { m_scene->Update(); };
  m_run->loop->renderScene = [this] { m_scene->Render(); };
  m_run->loop->updateMusic = [this] { m_scene->UpdateMusic(); };
  // The window's first messages take passes of their own; then the page shows.
  runUntil([this] { return m_scene->GetCurrentScreen() && m_scene->GetCurrentScreen()->IsVisible(); }, 10);
}

// finish() has already released the scene, so it is released here only when finish() never ran.
MenuDriver::~MenuDriver() {
  if (!m_finished) m_scene.reset();
}

// Safe to call twice. The scene goes before the context shuts down, so its files are written while
// the engine still runs.
void MenuDriver::finish() {
  if (m_finished) return;
  m_finished = true;
  m_scene.reset();
  m_run->context.Shutdown();
}

void MenuDriver::step(int updates) {
  for (int i = 0; i < updates; ++i) {
    m_run->Pass(kUpdateMicros);
    ++m_updates;
  }
}

// The predicate is checked before each step and once more after the last, so at most maxUpdates
// steps run; a predicate already true returns at once with no step.
bool MenuDriver::runUntil(const std::function<bool()>& predicate, int maxUpdates) {
  for (int i = 0; i < maxUpdates; ++i) {
    if (predicate()) return true;
    step();
  }
  return predicate();
}

// The message carries the current pointer position and a single click.
void MenuDriver::Send(platform::MessageType type) {
  platform::WindowMessage message;
  message.type = type;
  message.clicks = 1;
  m_run->cursor.GetCursor(message.x, message.y);
  platform::PostMessage(message);
  // One pass takes the message in, the next hands it to the listeners.
  m_run->Pass(0);
  step();
}

void MenuDriver::moveTo(int32_t x, int32_t y) {
  m_run->cursor.Place(x, y);
  Send(platform::MessageType::MouseMove);
}

// The first match wins: the current screen is searched before the other visible screens, in their
// order. An element counts as shown only if its screen and every ancestor are visible; rect is
// filled even when it is not.
MenuDriver::ElementView MenuDriver::element(int32_t id) const {
  ElementView view;
  auto look = [&](Menu* screen) {
    if (!screen || view.element) return;
    if (GUIElement* e = screen->FindElement(id)) {
      view.element = e;
      view.screen = screen;
      bool shown = screen->IsVisible();
      for (const GUIElement* p = e; p && shown; p = p->GetParent()) shown = Menu::IsElementVisible(p);
      view.visible = shown;
      view.rect = e->GetRect().ToCorners();
    }
  };
  // The team manager's editors are panels of their own inside it, the member editor first
  // (it lies over the team editor).
  auto lookWithin = [&](Menu* screen) {
    if (auto* teams = dynamic_cast<Menu_TeamManager*>(screen)) {
      look(teams->GetTeamEditor()->GetMemberEditor());
      look(teams->GetTeamEditor());
    }
    look(screen);
  };
  lookWithin(m_scene->GetCurrentScreen());
  for (const auto& s : m_scene->Screens())
    if (s->IsVisible()) lookWithin(s.get());
  return view;
}

// Three messages, each costing one Pass(0) and one update.
void MenuDriver::clickAt(int32_t x, int32_t y) {
  moveTo(x, y);
  Send(platform::MessageType::LeftDown);
  Send(platform::MessageType::LeftUp);
}

// The centre uses integer division: a rect from 100 to 201 gives 150.
void MenuDriver::click(int32_t id) {
  const ElementView view = element(id);
  if (!view.visible) {
    ADD_FAILURE() << "element " << id << " is not shown on screen " << currentScreen();
    return;
  }
  clickAt((view.rect.left + view.rect.right) / 2, (view.rect.top + view.rect.bottom) / 2);
}

void MenuDriver::pressAt(int32_t x, int32_t y, bool rightButton) {
  moveTo(x, y);
  Send(rightButton ? platform::MessageType::RightDown : platform::MessageType::LeftDown);
}

void MenuDriver::release(bool rightButton) {
  Send(rightButton ? platform::MessageType::RightUp : platform::MessageType::LeftUp);
}

// Seconds become updates, rounded to the nearest: 0.25 s gives 25 updates, 0.004 s gives 0.
void MenuDriver::holdAt(int32_t x, int32_t y, double seconds, bool rightButton) {
  moveTo(x, y);
  Send(rightButton ? platform::MessageType::RightDown : platform::MessageType::LeftDown);
  step(int(seconds * 100.0 + 0.5));
  Send(rightButton ? platform::MessageType::RightUp : platform::MessageType::LeftUp);
}

// The key is down for exactly one update, then up for one.
void MenuDriver::key(uint8_t code) {
  m_run->devices->SetKey(code, true);
  step();
  m_run->devices->SetKey(code, false);
  step();
}

void MenuDriver::type(std::u16string_view text) {
  for (char16_t c : text) {
    const uint8_t code = CodeOf(c);
    if (!code) continue;
    const bool upper = c >= u'A' && c <= u'Z';
    // Shift stays down around the whole press and release of the letter.
    if (upper) m_run->devices->SetKey(kShift, true);
    key(code);
    if (upper) m_run->devices->SetKey(kShift, false);
  }
}

void MenuDriver::typeText(std::u16string_view text) {
  for (char16_t c : text) {
    // Backspace and Return go in as keys; every other character goes in as a text message.
    if (c == u'\b') {
      key(0x0E);
    } else if (c == u'\n') {
      key(0x1C);
    } else {
      platform::WindowMessage message;
      message.type = platform::MessageType::Text;
      message.text = std::u16string(1, c);
      platform::PostMessage(message);
      // As in Send: one pass takes the message in, the next update hands it on.
      m_run->Pass(0);
      step();
    }
  }
}

WormManager& MenuDriver::roster() { return *m_run->globals->GetWormManager(); }

UnlockListe& MenuDriver::unlocks() { return m_run->globals->GetUnlockListe(); }

Level& MenuDriver::level() { return m_scene->GetLevel(); }

// The name is passed to the context as UTF-16 and the path comes back as UTF-8.
std::filesystem::path MenuDriver::userFile(const char* name) const {
  return std::filesystem::path(platform::U16ToUtf8(m_run->context.UserFilePath(platform::Utf8ToU16(name))));
}
