/*
 * Joins one Level to its HUD (LevelHud) and its renderer, and sits between them and the scene that
 * runs the battle. The constructor gives the Level a hover query, so the Level can tell when the
 * pointer is over the display. BeginRound and EndRound rebuild the HUD and register it with input
 * or release it. Update runs the HUD, then the Level, and keeps the weapon store in step both ways
 * through the Level's panel target, remembered in m_levelStoreTarget. Drawing is either the pause
 * box or the renderer's overlay with an optional key-help box, and RenderResult draws the round's
 * table built by ResultLines. Pause and help go to BattleScreens when set, otherwise they toggle
 * state here.
 */
#include "battle/display/leveldisplay.h"

#include <algorithm>

#include "battle/camera/cameramanager.h"
#include "battle/level.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/sprache.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/input/apiinput.h"
#include "objects/weapon/waffe.h"
#include "platform/spritebatch.h"

// m_globals and m_context are resolved first because the HUD and the renderer are built from them,
// and the renderer takes m_hud.get(); this works only because the class declares the members in
// that order. Without globals the HUD gets no camera, so mouse events it does not take go nowhere.
LevelDisplay::LevelDisplay(Level& level, MyGlobals* globals, APIContext* context)
    : m_level(level),
      m_globals(globals ? globals : level.GetGlobals()),
      m_context(context ? context : APIContext::Get()),
      m_hud(std::make_unique<LevelHud>(m_context, m_globals, this,
                                       m_globals ? m_globals->GetCamera() : nullptr)),
      m_renderer(m_context, m_globals, this, m_hud.get()) {
  // The answer is false until BeginRound and after EndRound, so outside a round the Level treats
  // every point as its own.
  m_level.SetPointerOverDisplay([this] {
    return m_listening && m_context->input && m_hud->HoverTest(m_context->input->GetInputState());
  });
}

LevelDisplay::~LevelDisplay() {
  // The callback captures this, so it is cleared before the display goes; otherwise the Level
  // would keep a query into a destroyed object.
  m_level.SetPointerOverDisplay(nullptr);
  Listen(false);
}

void LevelDisplay::Listen(bool on) {
  // This does nothing without input or when already in the asked state, so BeginRound, EndRound
  // and the destructor may call it repeatedly.
  if (!m_context->input || on == m_listening) return;
  if (on)
    m_context->input->RegisterControl(m_hud.get(), true);
  else
    m_context->input->UnregisterControl(m_hud.get());
  m_listening = on;
}

void LevelDisplay::BeginRound() {
  // The bar and the store are rebuilt for this round's teams and weapon set before Reset places
  // the message panels over the new layout.
  m_hud->BuildHudBar();
  m_hud->BuildWeaponStore();
  m_hud->Reset();
  m_hud->ForgetWeapons();
  m_hud->CloseStore();
  // The Level's current target is taken as already seen, so the first Update does not count it as
  // a change and open or close the store on its own.
  m_levelStoreTarget = m_level.GetPanelAnimator().GetTarget();
  Listen(true);
}

void LevelDisplay::EndRound() {
  m_hud->CloseStore();
  m_hud->ForgetWeapons();
  Listen(false);
}

void LevelDisplay::Update() {
  const FrameTimer* timer = m_context->timer.get();
  // Without a frame timer both steps are 0, so the HUD's fades, its panel and the description
  // timer stand still for the frame.
  const double dt = timer ? timer->gameStep : 0.0, real = timer ? timer->realStep : 0.0;
  const InputState* mouse = m_context->input ? m_context->input->GetInputState() : nullptr;
  m_hud->Update(mouse, dt);
  // The display closed the store (a weapon taken, a click beside it): the Level's closes too.
  if (m_globals && !m_hud->IsStoreOpening() && m_level.GetPanelAnimator().GetTarget() != 0.0 &&
      m_level.GetPanelRequest() == PanelRequest::kNone)
    m_level.RequestPanel(PanelRequest::kClose);
  // The Level's frame runs after the close request above, so that request is already in place when
  // the frame starts.
  m_level.Update();
  // The Level opened or closed its store (the weapon key, a new turn): the display follows.
  const double target = m_level.GetPanelAnimator().GetTarget();
  // A target of 0 means closed. For example, the weapon key moves the target from 0 to 1, which
  // differs from the 0 last seen, so the store opens under the current pointer.
  if (target != m_levelStoreTarget) {
    if (target != 0.0)
      m_hud->OpenStore(mouse);
    else
      m_hud->CloseStore();
    m_levelStoreTarget = target;
  }
  // The description is timed in real time, not game time.
  m_hud->UpdateDescription(real);
}

void LevelDisplay::RenderOverlay() {
  // The display's own pause box is used only when no front-end screens are set; with screens,
  // pausing is theirs and this branch is skipped.
  if (IsRoundStarted() && !IsRunning() && !m_screens) {
    // Paused: a box in the middle says so; the pause button or the pause key goes on.
    APIGraphics* graphics = m_context->graphics;
    SpriteRenderer* sprites = graphics ? graphics->GetSpriteRenderer() : nullptr;
    // Nothing is drawn when there is no sprite renderer, when globals are missing, or when the
    // batch cannot begin.
    if (!sprites || !m_globals || !Succeeded(sprites->Begin(SpriteRenderer::kAlphaBlend))) return;
    // This is the fallback when the language has no "PAUSEMENU" text.
    std::u16string text = u"Pause";
    if (m_context->language)
      if (const std::u16string* t = m_context->language->GetText(u"PAUSEMENU")) text = *t;
    const int32_t w = int32_t(graphics->GetScreenWidth()), h = int32_t(graphics->GetScreenHeight());
    // The box is 300 by 90 around the screen's centre; on an 800 by 600 screen it is {250, 255,
    // 550, 345}.
    Rect box{w / 2 - 150, h / 2 - 45, w / 2 + 150, h / 2 + 45};
    m_hud->DrawPanel(box);
    if (FontManager* fonts = graphics->GetFontManager())
      fonts->DrawText(m_hud->GetFont(0), &text, &box, kDtCenter | kDtVCenter | kDtNoClip, 0xFFFFFFFF);
    // The buttons stay, so the pause button can end the pause.
    m_hud->GetElement(LevelHud::kHudSlot)->CallHandler();
    sprites->End();
    return;
  }
  // When running, or when paused with screens set, the renderer's overlay is drawn as usual.
  m_renderer.RenderOverlay();
  // The key help appears only while the battle runs and a worm is at turn; OpenHelpScreen toggles
  // m_helpShown.
  if (m_helpShown && IsRunning() && GetActiveWorm()) {
    SpriteRenderer* sprites = m_context->graphics ? m_context->graphics->GetSpriteRenderer() : nullptr;
    if (!sprites || !Succeeded(sprites->Begin(SpriteRenderer::kAlphaBlend))) return;
    if (m_context->language)
      if (const std::u16string* help = m_context->language->GetText(u"BATTLE_HILFE"))
        DrawTextPanel(*help, m_hud->GetFont(2));
    sprites->End();
  }
}

void LevelDisplay::DrawTextPanel(const std::u16string& text, int font) {
  APIGraphics* graphics = m_context->graphics;
  FontManager* fonts = graphics ? graphics->GetFontManager() : nullptr;
  if (!fonts || !m_globals) return;
  std::vector<std::u16string> lines;
  // Each "|" ends a line, so "a|b|" gives "a", "b" and an empty last line, and an empty text gives
  // one empty line.
  for (size_t start = 0; start <= text.size();) {
    const size_t bar = text.find(u'|', start);
    lines.push_back(text.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start));
    if (bar == std::u16string::npos) break;
    start = bar + 1;
  }
  constexpr int32_t kRow = 26, kBorder = 24, kWidth = 560;
  const int32_t w = int32_t(graphics->GetScreenWidth()), h = int32_t(graphics->GetScreenHeight());
  // Three lines give 26 * 3 + 2 * 24 = 126 pixels.
  const int32_t height = kRow * int32_t(lines.size()) + 2 * kBorder;
  // A box taller than the screen starts 10 pixels from the top instead of above the screen.
  const int32_t top = std::max(10, h / 2 - height / 2);
  m_hud->DrawPanel({w / 2 - kWidth / 2, top, w / 2 + kWidth / 2, top + height});
  int32_t y = top + kBorder;
  for (const std::u16string& line : lines) {
    Rect r{w / 2 - kWidth / 2 + kBorder, y, w / 2 + kWidth / 2 - kBorder, y + kRow};
    fonts->DrawText(font, &line, &r, kDtVCenter | kDtNoClip, 0xFFFFFFFF);
    y += kRow;
  }
}

namespace {

// This follows the same splitting rules as DrawTextPanel: a trailing "|" adds an empty last line,
// and an empty text gives one empty line.
std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t bar = text.find(u'|', start);
    out.push_back(text.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start));
    if (bar == std::u16string::npos) break;
    start = bar + 1;
  }
  return out;
}

}  // namespace

std::vector<LevelDisplay::ResultLine> LevelDisplay::ResultLines(std::u16string* headline) const {
  std::vector<ResultLine> lines;
  if (headline) *headline = m_level.BuildRoundEndHeadline();
  // Two tables of labels and values side by side: columns 0 and 1, then 2 and 3.
  for (int32_t column = 0; column < 4; column += 2) {
    // Labels and values are paired by line index within a column pair.
    const std::vector<std::u16string> labels = SplitLines(m_level.BuildRoundEndTable(column));
    const std::vector<std::u16string> values = SplitLines(m_level.BuildRoundEndTable(column + 1));
    for (size_t i = 0; i < labels.size(); ++i) {
      // Empty label lines are dropped, while values keep their index. Labels "A||B" with values
      // "1|x|2" give (A, 1) and (B, 2); a missing value becomes empty.
      if (labels[i].empty()) continue;
      lines.push_back({labels[i], i < values.size() ? values[i] : u""});
    }
  }
  return lines;
}

void LevelDisplay::RenderResult() {
  // Without a ranking the round has not been booked, and nothing is drawn.
  if (m_level.GetRanking().empty() || !m_globals) return;
  APIGraphics* graphics = m_context->graphics;
  SpriteRenderer* sprites = graphics ? graphics->GetSpriteRenderer() : nullptr;
  FontManager* fonts = graphics ? graphics->GetFontManager() : nullptr;
  if (!sprites || !fonts) return;
  // Inside a batch someone else opened, this neither begins nor ends one, so the result can be
  // drawn within a caller's pass.
  const bool ownBatch = !sprites->Batch() || !sprites->Batch()->InBatch();
  if (ownBatch && !Succeeded(sprites->Begin(SpriteRenderer::kAlphaBlend))) return;
  std::u16string headline;
  const std::vector<ResultLine> lines = ResultLines(&headline);
  constexpr int32_t kRow = 28, kHead = 60, kWidth = 680, kBorder = 24;
  const int32_t w = int32_t(graphics->GetScreenWidth()), h = int32_t(graphics->GetScreenHeight());
  // Five lines give 60 + 5 * 28 + 48 = 248 pixels.
  const int32_t height = kHead + kRow * int32_t(lines.size()) + 2 * kBorder;
  const Rect box{w / 2 - kWidth / 2, std::max(10, h / 2 - height / 2), w / 2 + kWidth / 2,
                 std::max(10, h / 2 - height / 2) + height};
  m_hud->DrawPanel(box);
  Rect head{box.left, box.top + kBorder, box.right, box.top + kBorder + kHead - 10};
  const int headFont = m_hud->GetFont(0), rowFont = m_hud->GetFont(2);
  fonts->DrawText(headFont, &headline, &head, kDtCenter | kDtVCenter | kDtNoClip, 0xFFFFE9A8);
  int32_t y = box.top + kBorder + kHead;
  for (const ResultLine& line : lines) {
    // The label column ends 40 pixels right of the centre and the value column starts 50 right of
    // it, leaving a 10 pixel gap.
    Rect left{box.left + kBorder, y, w / 2 + 40, y + kRow};
    Rect right{w / 2 + 50, y, box.right - kBorder, y + kRow};
    fonts->DrawText(rowFont, &line.label, &left, kDtVCenter | kDtNoClip, 0xFFDDDDDD);
    fonts->DrawText(rowFont, &line.value, &right, kDtVCenter | kDtNoClip, 0xFFFFFFFF);
    y += kRow;
  }
  if (ownBatch) sprites->End();
}

Worm* LevelDisplay::GetActiveWorm() const { return m_level.GetActiveWorm(); }

double LevelDisplay::GetTurnTimeLeft() const { return m_level.GetTurnTimeLeft(); }

Worm* LevelDisplay::GetUpcomingWorm() const { return m_level.UpcomingWorm(); }

BattleMessages* LevelDisplay::GetMessages() const { return &m_level.GetMessages(); }

bool LevelDisplay::IsRoundStarted() const { return (m_level.GetState() & Level::kRoundStarted) != 0; }

bool LevelDisplay::IsRunning() const { return (m_level.GetState() & Level::kRunning) != 0; }

// Without screens, the same button pauses and resumes by flipping the Level's running state.
void LevelDisplay::OpenPauseScreen() {
  if (m_screens)
    m_screens->OpenPause();
  else
    m_level.SetRunning(!IsRunning());
}

// Without screens, the help box is toggled and RenderOverlay draws it.
void LevelDisplay::OpenHelpScreen() {
  if (m_screens)
    m_screens->OpenHelp();
  else
    m_helpShown = !m_helpShown;
}
