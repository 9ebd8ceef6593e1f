/*
 * Draws and handles the battle's HUD, made of GUIDrawKlasse slots: one slot holds a full-screen
 * bar with the turn clock, wind meter, three buttons, one panel per playing team and a message
 * list, and another holds the weapon store, whose cells map to weapons through m_cellWeapons. The
 * constructor loads fonts and textures and builds both; Reset rebuilds them when the screen size
 * changes and places the message panels. Each frame, Update records the pointer, hover and fades
 * and steps m_panel, the store's animation: target 1 means open, 0 closed, and its value fades the
 * store's drawing. Mouse events go through HoverTest, and those not on the HUD go on to the camera
 * control. DrawOverlay draws the visible slots, the messages, the charge gauge, the open store and
 * a weapon description placed clear of the panels and the worm.
 */
#include "battle/display/levelhud.h"

#include <algorithm>
#include <cmath>

#include "battle/battlemessages.h"
#include "battle/camera/cameramanager.h"
#include "battle/control/humansteuerung.h"
#include "battle/control/steuerungliste.h"
#include "battle/weapons/waffenset.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/searchpath.h"
#include "engine/data/sprache.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "objects/weapon/waffe.h"
#include "platform/numeric.h"
#include "platform/text.h"
#include "world/elements/wind.h"

namespace {

// Texture indices of the parts.
enum Part : int {
  // These are indices into kTextureNames; each button's hover look is the index after its own.
  kPartMessagesButton = 0,
  kPartPauseButton = 2,
  kPartHelpButton = 4,
  kPartTime = 6,
  kPartWindBackground = 8,
  kPartWindBar = 9,
  kPartActiveTeam = 10,
  kPartHealthBackground = 11,
  kPartHealthBar = 12,
  kPartTeam = 13,
  kPartHuman = 14,
  kPartComputer = 15,
  // The three computer strengths use kPartDifficulty, kPartDifficulty + 1 and kPartDifficulty + 2.
  kPartDifficulty = 16,
  kPartMessages = 19,
  kPartStore = 20,
  kPartCell = 21,
};

constexpr Argb kWhite = 0xFFFFFFFF;

// Channel by channel, each as a fraction of 255.
Argb Multiply(Argb a, Argb b) {
  Argb out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    // Channels are multiplied with rounding, for example 0xFF with 0x80 gives (255 * 128 + 127) /
    // 255 = 128, so white leaves the other colour as it is.
    out |= ((x * y + 127) / 255) << shift;
  }
  return out;
}

Argb WithAlpha(Argb colour, double alpha) {
  const double a = std::clamp(alpha, 0.0, 1.0);
  // The other colour is white apart from its alpha, so only alpha is scaled. At alpha 0.5 the
  // factor is 128, and 0xFFFFFFFF becomes 0x80FFFFFF.
  return Multiply(colour, (Argb(platform::TruncToInt(a * 255.0 + 0.5)) << 24) | 0x00FFFFFF);
}

Argb Blend(Argb from, Argb to, double t) {
  t = std::clamp(t, 0.0, 1.0);
  Argb out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double x = double((from >> shift) & 0xFF), y = double((to >> shift) & 0xFF);
    // The channels are interpolated linearly with rounding; halfway from 0x7F to 0xFF gives 127 +
    // 64 = 191.
    out |= Argb(platform::TruncToInt(x + (y - x) * t + 0.5)) << shift;
  }
  return out;
}

// Each element's texture and its hover look (-1: none).
struct ElementLook {
  int texture;
  int highlight;
};

// Team panels share one texture and have no hover look; ids with no part get -1.
ElementLook LookOf(int32_t id) {
  switch (id) {
    case LevelHud::kTurnTime:
      return {kPartTime, -1};
    case LevelHud::kWindMeter:
      return {kPartWindBackground, -1};
    case LevelHud::kMessageButton:
      return {kPartMessagesButton, kPartMessagesButton + 1};
    case LevelHud::kPauseButton:
      return {kPartPauseButton, kPartPauseButton + 1};
    case LevelHud::kHelpButton:
      return {kPartHelpButton, kPartHelpButton + 1};
    case LevelHud::kMessageList:
      return {kPartMessages, -1};
    default:
      return {LevelHud::TeamIndexOf(id) >= 0 ? kPartTeam : -1, -1};
  }
}

}  // namespace

// The order must match the Part indices above, because the constructor loads the textures by their
// position in this list.
const char16_t* const LevelHud::kTextureNames[kTextureCount] = {
    u"button_show_msgs",
    u"button_show_msgs_m",
    u"button_pause",
    u"button_pause_m",
    u"button_help",
    u"button_help_m",
    u"panel_time",
    u"panel_menubar",
    u"wind_meter_bg",
    u"wind_meter_bar",
    u"highlight_team_active",
    u"health_team_bg",
    u"health_team_bar",
    u"panel_team",
    u"icon_human",
    u"icon_ki",
    u"icon_ki_diff0",
    u"icon_ki_diff1",
    u"icon_ki_diff2",
    u"panel_msgs",
    u"panel_weapons",
    u"panel_weapon",
};

LevelHud::LevelHud(APIContext* context, MyGlobals* globals, HudHost* host, MyControl* camera)
    : GUIDrawKlasse(kSlotCount, context),
      m_context(context ? context : APIContext::Get()),
      m_globals(globals),
      m_host(host),
      m_camera(camera) {
  APIGraphics* graphics = m_context->graphics;
  // Registering for graphics resets is what makes OnResetDevice call Reset.
  if (graphics) graphics->RegisterResetObjekt(this);
  // The panel stands closed.
  m_panel.SetValue(0.0);
  m_panel.Set(0.0);
  m_panel.SetSpeed(0.001);
  m_panel.SetExponent(1.0);

  if (FontManager* fonts = graphics ? graphics->GetFontManager() : nullptr) {
    // These are nine heights in pixels. By index, font 0 is the headline, the clock and panel
    // texts, 2 the descriptions and rows, 3 the cell counts, 4, 6 and 8 the message panels, and 7
    // the team names.
    static constexpr int32_t kHeights[kFontCount] = {35, 20, 20, 20, 20, 20, 25, 13, 15};
    // The face is the globals' first font, or Arial without globals.
    const std::u16string face = m_globals ? m_globals->GetFontFace(0) : u"Arial";
    for (int i = 0; i < kFontCount; ++i)
      m_fonts[i] = fonts->AddFont(std::make_unique<MyFont>(FontDesc(face, kHeights[i]), graphics));
  }
  if (TexturDefCache* cache = graphics ? graphics->GetTexturDefCache() : nullptr) {
    std::u16string file = u"menu_neu.prt", folder = u"texturen\\menu\\neu";
    const SearchPath path(folder);
    const DataArchive* archive = m_globals ? m_globals->GetArchive() : nullptr;
    for (int i = 0; i < kTextureCount; ++i) {
      const std::u16string name = kTextureNames[i];
      // The file's sheets hold the menu's backdrops too: each is decoded where first drawn.
      m_textures[i] = cache->Get(TexturRequest{&file, &path, &name, archive, true});
    }
  }
  // The layout first uses the screen size known now; BeginRound and Reset build it again for the
  // actual round and size.
  BuildHudBar();
  BuildWeaponStore();
  // This shows slot 0 and the store slot; the store's drawing then depends on m_panel's value.
  ShowPage(0);
}

LevelHud::~LevelHud() {
  if (m_context->graphics) m_context->graphics->UnregisterResetObjekt(this);
  // The HUD also takes itself out of input, so no event reaches it after destruction, even if
  // LevelDisplay did not release it.
  if (m_context->input) m_context->input->UnregisterControl(this);
}

void LevelHud::TakeOwnCopies() {
  TexturDefCache* cache = m_context->graphics ? m_context->graphics->GetTexturDefCache() : nullptr;
  if (!cache) return;
  // The cache returns one copy per entry in the same order, and the copies replace the entries one
  // for one.
  const auto copies = cache->OwnCopies({std::begin(m_textures), std::end(m_textures)});
  std::copy(copies.begin(), copies.end(), std::begin(m_textures));
}

void LevelHud::SetScreenSize(int32_t width, int32_t height) {
  // A size of 0 or below means ScreenWidth and ScreenHeight ask the graphics device instead.
  m_screenWidth = std::max(0, width);
  m_screenHeight = std::max(0, height);
}

int32_t LevelHud::ScreenWidth() const {
  if (m_screenWidth > 0) return m_screenWidth;
  return m_context->graphics ? int32_t(m_context->graphics->GetScreenWidth()) : 0;
}

int32_t LevelHud::ScreenHeight() const {
  if (m_screenHeight > 0) return m_screenHeight;
  return m_context->graphics ? int32_t(m_context->graphics->GetScreenHeight()) : 0;
}

int32_t LevelHud::TextureWidth(int index) const {
  // A missing part gives 0, so elements laid out from it become zero-sized and DrawPart skips
  // them.
  const TextureRect* part = GetTexture(index);
  return part ? part->rect.right - part->rect.left : 0;
}

int32_t LevelHud::TextureHeight(int index) const {
  const TextureRect* part = GetTexture(index);
  return part ? part->rect.bottom - part->rect.top : 0;
}

GUIElement* LevelHud::MakeElement(int32_t id, const GUIRect& rect, bool storeHook, double fadeIn,
                                  double fadeOut, const char16_t* textKey) {
  GUIBehaviour behaviour;
  behaviour.fadeIn = fadeIn;
  behaviour.fadeOut = fadeOut;
  behaviour.handlerObject = this;
  // Store parts draw through DrawListRow, so they can follow the panel's fade; all other parts
  // draw through DrawElement.
  behaviour.handler = storeHook ? &GUIDrawKlasse::DrawListRow : &GUIDrawKlasse::DrawElement;
  return new GUIElement(GUIElementId(u"", textKey, id), rect, {}, behaviour, nullptr, 0, 0, 0, 0,
                        m_context->graphics);
}

std::vector<Mannschaft*> LevelHud::CurrentTeamOrder() const {
  std::vector<Mannschaft*> order;
  WormManager* worms = m_globals ? m_globals->GetWormManager() : nullptr;
  if (!worms) return order;
  // The roster's order; teams playing without being in the roster (made for one battle)
  // follow in their turn order.
  const std::vector<Mannschaft*>& playing = worms->PlayingTeams();
  for (const auto& team : worms->Teams())
    if (std::find(playing.begin(), playing.end(), team.get()) != playing.end()) order.push_back(team.get());
  for (Mannschaft* team : playing)
    if (std::find(order.begin(), order.end(), team) == order.end()) order.push_back(team);
  return order;
}

Mannschaft* LevelHud::GetPlayingTeamByIndex(int index) const {
  WormManager* worms = m_globals ? m_globals->GetWormManager() : nullptr;
  if (!worms || index < 0) return nullptr;
  // The order the panels were laid out in stays while the same teams play: the turn order
  // goes round every turn, the panels keep their places.
  const std::vector<Mannschaft*>& playing = worms->PlayingTeams();
  // The stored layout still holds when the counts match and every team laid out still plays. Once
  // a team drops out, the count differs and the indices follow the current order, which fits the
  // layout after the next BuildHudBar.
  const bool laidOut = m_teamOrder.size() == playing.size() &&
                       std::all_of(m_teamOrder.begin(), m_teamOrder.end(), [&](Mannschaft* team) {
                         return std::find(playing.begin(), playing.end(), team) != playing.end();
                       });
  if (laidOut) return size_t(index) < m_teamOrder.size() ? m_teamOrder[size_t(index)] : nullptr;
  const std::vector<Mannschaft*> order = CurrentTeamOrder();
  return size_t(index) < order.size() ? order[size_t(index)] : nullptr;
}

int LevelHud::GetPlayingTeamCount() const {
  WormManager* worms = m_globals ? m_globals->GetWormManager() : nullptr;
  return worms ? int(worms->PlayingTeams().size()) : 0;
}

void LevelHud::BuildHudBar() {
  // Both caches depend on the layout: names are fitted to a card's width, and halos are keyed by
  // the text's position.
  m_fittedNames.clear();
  m_styledHalos.clear();
  const int32_t W = ScreenWidth(), H = ScreenHeight();
  m_teamOrder = CurrentTeamOrder();
  // Reset compares these sizes with the screen's to decide whether to rebuild.
  m_laidOutWidth = W;
  m_laidOutHeight = H;
  auto* bar = MakeElement(kHudBar, {0, 0, W, H}, false, 0.2, 0.2);
  auto add = [&](int32_t id, int32_t x, int32_t y, int texture) {
    GUIElement* child =
        MakeElement(id, {x, y, TextureWidth(texture), TextureHeight(texture)}, false, 0.2, 0.2);
    bar->AddChild(child);
    return child;
  };
  const int32_t buttonW = TextureWidth(kPartMessagesButton);
  add(kTurnTime, 10, 10, kPartTime);
  add(kWindMeter, W / 2 - TextureWidth(kPartWindBackground) / 2, 10, kPartWindBackground);
  // The buttons stand from the right edge with 15 pixel gaps, each slot computed as if all buttons
  // were as wide as the one placed.
  add(kMessageButton, W - 3 * buttonW - 45, 10, kPartMessagesButton);
  add(kPauseButton, W - 2 * TextureWidth(kPartPauseButton) - 30, 10, kPartPauseButton);
  add(kHelpButton, W - TextureWidth(kPartHelpButton) - 15, 10, kPartHelpButton);
  // The team panels side by side, centred along the bottom; when the screen is too narrow
  // for them and their gaps, they come closer together (overlapping at need) but stay on it.
  const int n = GetPlayingTeamCount();
  const int32_t w = TextureWidth(kPartTeam), h = TextureHeight(kPartTeam);
  int32_t pitch = w + 30;
  // With a panel width of 100 and four teams on an 800 pixel screen, pitch is 130 and left is 400
  // - (260 - 15) = 155, so the panels span 155 to 645.
  int32_t left = W / 2 - (n * pitch / 2 - 15);
  // The row is too wide when n * pitch - 30 exceeds the screen less 20. With the same panels on a
  // 300 pixel screen, 490 > 280, so pitch becomes (280 - 100) / 3 = 60 and the panels span 10 to
  // 290. A single panel is centred instead.
  if (n > 0 && n * pitch - 30 > W - 20) {
    pitch = n > 1 ? std::max(1, (W - 20 - w) / (n - 1)) : pitch;
    left = n > 1 ? 10 : (W - w) / 2;
  }
  for (int i = 0; i < n; ++i) add(TeamPanelId(i), left + i * pitch, H - 10 - h, kPartTeam);
  m_messagePanel = add(kMessageList, W - TextureWidth(kPartMessages) - 10, 60, kPartMessages);
  // Putting the bar in kHudSlot replaces whatever that slot held.
  SetElement(kHudSlot, bar);
  ApplyMessagesShown();
}

void LevelHud::ApplyMessagesShown() {
  if (!m_messagePanel) return;
  // An empty list shows no frame and takes no pointer until its first line comes.
  const BattleMessages* messages = m_host ? m_host->GetMessages() : nullptr;
  const bool lines = messages && !messages->lines.Lines().empty();
  GUIBehaviour& b = m_messagePanel->GetBehaviour();
  // All three flags follow one value, so a hidden list neither draws hover nor passes the pointer
  // to its children.
  b.hoverable = b.enabled = b.intoChildren = m_messagesShown && lines;
}

void LevelHud::BuildWeaponStore() {
  // Everything from the previous store is cleared before the slot is emptied, so no cell maps to a
  // weapon of the old layout.
  m_storePanel = nullptr;
  m_cellWeapons.clear();
  m_storeHeadings.clear();
  m_headingWidth = 0;
  SetElement(kStoreSlot, nullptr);
  WaffenSet* weapons = m_globals ? m_globals->GetWaffenSet() : nullptr;
  const int32_t C = weapons ? weapons->GetCategoryCount() : 0;
  int32_t R = 0;
  // R is the longest category's length; every row reserves that many ids, so ids stay unique when
  // rows differ in length.
  for (int32_t c = 0; c < C; ++c) R = std::max(R, weapons->GetCategory(c)->GetWeaponCount());
  // A row per category under its heading: rows of unequal length end raggedly on the right,
  // as a shelf does, and every category reads by its name.
  FontManager* fonts = m_context->graphics ? m_context->graphics->GetFontManager() : nullptr;
  for (int32_t c = 0; c < C; ++c) {
    const WaffenKategorie* category = weapons->GetCategory(c);
    const std::u16string* text =
        m_context->language ? m_context->language->GetText(category->GetTextId()) : nullptr;
    m_storeHeadings.push_back(text ? *text : std::u16string());
    if (fonts && m_fonts[kHeadingFont] >= 0 && !m_storeHeadings.back().empty()) {
      Rect measured{0, 0, 0, 0};
      fonts->MeasureText(m_fonts[kHeadingFont], m_storeHeadings.back().c_str(), &measured, kDtCalcRect, 0);
      // The widest heading plus its pad can make the panel wider than its widest row of cells.
      m_headingWidth = std::max(m_headingWidth, measured.right - measured.left + kHeadingPad);
    }
  }
  const int32_t cellW = kCellWidth + kCountWidth;
  const int32_t width =
      std::max(m_headingWidth, cellW * R + kCellGap * std::max(0, R - 1)) + 2 * kStoreMargin;
  // For example, C = 3 gives 3 * (heading + cell) + 2 gaps + 2 margins.
  const int32_t height =
      (kHeadingHeight + kCellHeight) * C + kCellGap * std::max(0, C - 1) + 2 * kStoreMargin;
  GUIBehaviour behaviour;
  behaviour.handlerObject = this;
  behaviour.handler = &GUIDrawKlasse::DrawListRow;
  const GUIAnchor centred{kCentreBoth, 0.5, 0.5};
  // The panel is centred by its anchor for now; OpenStore moves it next to the pointer.
  auto* panel = new GUIElement(GUIElementId(u"", u"WAFFENLAGER", kStorePanel), {0, 0, width, height}, {},
                               behaviour, &centred, 0, 0, 0, 0, m_context->graphics);
  SetElement(kStoreSlot, panel);
  m_storePanel = panel;
  // The cells a short row does not use stay null, so GetCellWeapon returns null for them.
  m_cellWeapons.assign(size_t(C) * size_t(R), nullptr);
  for (int32_t c = 0; c < C; ++c) {
    const WaffenKategorie* category = weapons->GetCategory(c);
    for (int32_t r = 0; r < category->GetWeaponCount(); ++r) {
      // The cell at row c, column r has id kFirstCell + c * R + r.
      const int32_t index = c * R + r;
      m_cellWeapons[size_t(index)] = category->GetWaffe(r);
      // AddChild moves the child by the panel's place, so the cell is given relative to it.
      const GUIRect relative{kStoreMargin + r * (cellW + kCellGap),
                             kStoreMargin + c * (kHeadingHeight + kCellHeight + kCellGap) + kHeadingHeight,
                             cellW, kCellHeight};
      panel->AddChild(MakeElement(kFirstCell + index, relative, true, 0.25, 1.0));
    }
  }
}

void LevelHud::ShowPage(int page) {
  // Every slot is hidden except the given page and the store, and whether the store draws then
  // depends on m_panel's value.
  for (int slot = 0; slot < GetSlotCount(); ++slot) SetVisible(slot, false);
  SetVisible(page, true);
  SetVisible(kStoreSlot, true);
  m_shownPage = page;
}

Waffe* LevelHud::GetCellWeapon(int32_t id) const {
  // Ids that are not cells and empty cells both give null.
  if (!IsCell(id)) return nullptr;
  const size_t index = size_t(id - kFirstCell);
  return index < m_cellWeapons.size() ? m_cellWeapons[index] : nullptr;
}

// This searches depth first over every slot's tree, hidden slots included, and returns the first
// element with the id.
GUIElement* LevelHud::FindElement(int32_t id) const {
  std::vector<GUIElement*> open;
  for (int slot = 0; slot < GetSlotCount(); ++slot)
    if (GUIElement* e = GetElement(slot)) open.push_back(e);
  while (!open.empty()) {
    GUIElement* e = open.back();
    open.pop_back();
    if (e->GetId().id == id) return e;
    for (size_t i = 0; i < e->GetChildCount(); ++i) open.push_back(e->GetChild(i));
  }
  return nullptr;
}

void LevelHud::Update(const InputState* mouse, double gameStep) {
  // The last pointer is kept for OpenStore when it is called without input state.
  if (mouse) m_mouseX = mouse->mouseX, m_mouseY = mouse->mouseY;
  ApplyMessagesShown();
  UpdateHover(mouse);
  UpdateFades();
  // The panel moves with game time, scaled by kPanelSpeed.
  m_panel.Step(gameStep * kPanelSpeed);
}

void LevelHud::HandlePanelRequest(int32_t request, const InputState* mouse) {
  // Request 0 does nothing, 1 opens, and 3 opens when the target is closed; 3 on an open store and
  // any other value close it.
  if (request == 0) return;
  if (request == 1 || (request == 3 && m_panel.GetTarget() == 0.0))
    OpenStore(mouse);
  else
    CloseStore();
}

void LevelHud::OpenStore(const InputState* mouse) {
  Worm* worm = m_host ? m_host->GetActiveWorm() : nullptr;
  // The store does not open while it is still more than a tenth visible, without a worm at turn,
  // or when the worm cannot act.
  if (!m_storePanel || m_panel.GetValue() >= 0.1 || !worm || !worm->CanAct()) return;
  const int32_t mx = mouse ? mouse->mouseX : m_mouseX, my = mouse ? mouse->mouseY : m_mouseY;
  const GUIRect& r = m_storePanel->GetRect();
  // Kept kStoreEdge from the screen's edges; a screen too small for that centres it.
  auto place = [](int32_t wanted, int32_t size, int32_t screen) {
    // When the screen is narrower than the panel plus both edges, the panel is centred, and at a
    // left of 0 at most.
    const int32_t lo = kStoreEdge, hi = screen - size - kStoreEdge;
    if (hi < lo) return std::max(0, (screen - size) / 2);
    return std::clamp(wanted, lo, hi);
  };
  // Upright, its frame (drawn kStoreFrame beyond the panel) stays between the turn clock
  // and the team panels' health bars; where that band is too short it is centred in it.
  int32_t top = 0, bottom = ScreenHeight();
  if (GUIElement* clock = FindElement(kTurnTime)) top = clock->GetRect().y + clock->GetRect().height;
  if (GUIElement* team = FindElement(TeamPanelId(0))) bottom = team->GetRect().y - kTeamBarRise;
  // The first row's cells are centred on the pointer's height.
  const int32_t wantedY = my - (kStoreMargin + kCellHeight / 2);
  const int32_t lo = std::max(kStoreEdge, top + kStoreFrame + kCellGap);
  const int32_t hi =
      std::min(ScreenHeight() - r.height - kStoreEdge, bottom - kStoreFrame - kCellGap - r.height);
  // When the band between clock and teams is too short for the panel, it is centred in that band,
  // though never above the screen's top.
  const int32_t y = hi >= lo ? std::clamp(wantedY, lo, hi) : std::max(0, top + (bottom - top - r.height) / 2);
  const int32_t x = place(mx - r.width / 2, r.width, ScreenWidth());
  // The place found above can move once more, so the store does not cover the worm at turn.
  const StorePlace at = PlaceStoreBesideWorm(x, y, lo, hi);
  m_storePanel->SetPosition(at.x, at.y);
  m_panel.Reset();
  // Target 1 marks the store open: HoverTest, clicks and StoreDescriptionPlace read the target,
  // not the value.
  m_panel.Set(1.0);
  m_panel.SetSpeed(1.0 - m_panel.GetStart());
}

Rect LevelHud::StoreFrameAt(int32_t x, int32_t y) const {
  const GUIRect& r = m_storePanel->GetRect();
  // The frame reaches kStoreFrame beyond the panel on the left, top and bottom, and
  // kStoreFrameRight on the right.
  return {x - kStoreFrame, y - kStoreFrame, x + r.width + kStoreFrameRight, y + r.height + kStoreFrame};
}

LevelHud::StorePlace LevelHud::PlaceStoreBesideWorm(int32_t x, int32_t y, int32_t bandTop,
                                                    int32_t bandBottom) const {
  const std::optional<Rect> worm = ActiveWormRect();
  if (!worm || !m_storePanel) return {x, y};
  // The overlap is the area shared by the frame and the worm's box, computed in 64 bits so large
  // boxes cannot overflow.
  auto overlap = [&](int32_t px, int32_t py) -> int64_t {
    const Rect f = StoreFrameAt(px, py);
    const int64_t w = std::min(f.right, worm->right) - std::max(f.left, worm->left);
    const int64_t h = std::min(f.bottom, worm->bottom) - std::max(f.top, worm->top);
    return w > 0 && h > 0 ? w * h : 0;
  };
  if (overlap(x, y) == 0) return {x, y};
  const GUIRect& r = m_storePanel->GetRect();
  const int32_t W = ScreenWidth(), H = ScreenHeight();
  // Where the panel may lie: first kStoreEdge from the screen's edges and between the clock
  // and the team panels (as it opens), then anywhere its frame stays on the screen.
  struct Range {
    int32_t left, right, top, bottom;
  };
  const Range ranges[] = {
      {kStoreEdge, W - r.width - kStoreEdge, std::max(kStoreEdge, bandTop),
       std::min(H - r.height - kStoreEdge, bandBottom)},
      {kStoreFrame, W - r.width - kStoreFrameRight, kStoreFrame, H - r.height - kStoreFrame},
  };
  // Beside him on either side at the height it opened at, or over or under him where it
  // opened across; the nearest of these that leaves him free.
  const int32_t gap = kCellGap;
  const StorePlace wanted[] = {
      {worm->left - gap - kStoreFrameRight - r.width, y},
      {worm->right + gap + kStoreFrame, y},
      {x, worm->top - gap - kStoreFrame - r.height},
      {x, worm->bottom + gap + kStoreFrame},
  };
  StorePlace best{x, y};
  // The starting distance of 0 means a candidate must cover strictly less of the worm to replace
  // the opening place; among candidates after that, equal overlap goes to the nearer one by
  // distance along x plus y.
  int64_t bestOverlap = overlap(x, y), bestDistance = 0;
  for (const Range& range : ranges) {
    // A range the screen is too small to fill is skipped; if both are skipped, the opening place
    // stays.
    if (range.right < range.left || range.bottom < range.top) continue;
    for (const StorePlace& w : wanted) {
      const StorePlace p{std::clamp(w.x, range.left, range.right), std::clamp(w.y, range.top, range.bottom)};
      const int64_t o = overlap(p.x, p.y);
      const int64_t d = std::abs(int64_t(p.x) - x) + std::abs(int64_t(p.y) - y);
      if (o < bestOverlap || (o == bestOverlap && d < bestDistance)) {
        best = p;
        bestOverlap = o;
        bestDistance = d;
      }
    }
    // A place within the first range is taken before one the second allows.
    if (bestOverlap == 0) break;
  }
  return best;
}

void LevelHud::CloseStore() {
  // Its cells are under the pointer no more, though the pointer has not moved.
  m_hovered = nullptr;
  // Target 0 closes the store; its cells stop taking clicks at once, while the value fades out.
  m_panel.Reset();
  m_panel.Set(0.0);
  m_panel.SetSpeed(m_panel.GetStart());
}

void LevelHud::UpdateDescription(double realStep) {
  // The timer counts down in real seconds. From kDescriptionTime, the first kDescriptionFade
  // seconds fade the box in and the last kDescriptionFade seconds fade it out.
  m_descriptionTimer -= realStep;
  // The description speaks of the weapon of the worm at turn, while a person plays it: a new
  // turn or the computer's turn does not show the last one's.
  Worm* worm = m_host ? m_host->GetActiveWorm() : nullptr;
  // Only a worm under a human control counts, so a computer's turn leaves nothing selected.
  Waffe* held = worm && dynamic_cast<HumanSteuerung*>(worm->GetControl()) ? worm->GetWeapon() : nullptr;
  if (held != m_selected) {
    m_selected = held;
    m_descriptionTimer = 0.0;
    // A setting changed before (by the computer, say) does not show it.
    if (held) held->ResetStateByte();
  }
  // The timer restarts only when the selected weapon has a setting and its state byte shows a
  // change.
  if (!m_selected || !m_selected->HasSetting() || !m_selected->GetStateByte()) return;
  // With T = kDescriptionTime and F = kDescriptionFade: an expired timer restarts at T and fades
  // in; a timer of F/4, fading out, becomes T - 3F/4; a timer above F is set to T - F, fully shown
  // for the rest of its time.
  if (m_descriptionTimer <= 0.0)
    m_descriptionTimer = kDescriptionTime;
  else if (m_descriptionTimer <= kDescriptionFade)
    m_descriptionTimer = kDescriptionTime - (kDescriptionFade - m_descriptionTimer);
  else
    m_descriptionTimer = kDescriptionTime - kDescriptionFade;
  // Clearing the byte makes each change restart the timer once.
  m_selected->ResetStateByte();
}

void LevelHud::ForgetWeapons() {
  m_selected = m_hovered = nullptr;
  m_descriptionTimer = 0.0;
}

double LevelHud::DescriptionAlpha(double timer) {
  // Below T - F the timer is in its fading tail and alpha is timer / F; above it, alpha is (T -
  // timer) / F, the fade-in. Both are kept in 0 to 1.
  if (timer < kDescriptionTime - kDescriptionFade) return std::clamp(timer / kDescriptionFade, 0.0, 1.0);
  return std::clamp((kDescriptionTime - timer) / kDescriptionFade, 0.0, 1.0);
}

bool LevelHud::HoverTest(const InputState* mouse) {
  // Nothing hovered means the pointer is over the world.
  if (!UpdateHover(mouse)) return false;
  // While the store is open, anything the HUD hovers belongs to it, including the full-screen bar,
  // so a click beside the store closes it instead of reaching the camera.
  if (m_panel.GetTarget() != 0.0) return true;
  const int32_t id = GetHoveredElement()->GetId().id;
  // The message list's part reaches further down than its box: under the box is the world.
  if (id == kMessageList && mouse) {
    const std::optional<Rect> box = MessageBoxRect();
    if (!box || mouse->mouseX < box->left || mouse->mouseX >= box->right || mouse->mouseY < box->top ||
        mouse->mouseY >= box->bottom)
      return false;
  }
  // With the store closed, cells, the store panel and the bar take nothing, and the pointer passes
  // to the world through them.
  return !(IsCell(id) || id == kStorePanel || id == kHudBar);
}

void LevelHud::OnMouseMove(const InputState* state) {
  // Hover is cleared first, so moving off a cell, or off the HUD, also takes down that cell's
  // description.
  m_hovered = nullptr;
  if (state) m_mouseX = state->mouseX, m_mouseY = state->mouseY;
  if (!HoverTest(state)) {
    if (m_camera) m_camera->OnMouseMove(state);
    return;
  }
  m_hovered = GetCellWeapon(GetHoveredElement()->GetId().id);
}

void LevelHud::OnLeftButtonDown(const InputState* state) {
  m_leftHeld = true;
  if (!HoverTest(state)) {
    if (m_camera) m_camera->OnLeftButtonDown(state);
    return;
  }
  const int32_t id = GetHoveredElement()->GetId().id;
  // The display takes this click: the worm does not take it as its target as well (a shield
  // picked from the store would be set on the store's cell).
  if (Worm* active = m_host ? m_host->GetActiveWorm() : nullptr) active->HoldTargetClick();
  // These clicks act only on the open store; a cell whose weapon the worm cannot use now leaves
  // the store open.
  if (m_panel.GetTarget() != 0.0) {
    if (IsCell(id)) {
      Waffe* weapon = GetCellWeapon(id);
      Worm* worm = m_host ? m_host->GetActiveWorm() : nullptr;
      if (weapon && worm && worm->CanAct() && weapon->HasAmmoFor(*worm)) {
        worm->SetWeapon(weapon);
        m_selected = weapon;
        m_descriptionTimer = kDescriptionTime;
        CloseStore();
      }
    } else if (id != kStorePanel) {
      CloseStore();
    }
  }
  // The buttons work whether or not the store was open, so one click can close the store and also
  // pause.
  if (id == kPauseButton && m_host) m_host->OpenPauseScreen();
  if (id == kHelpButton && m_host) m_host->OpenHelpScreen();
  if (id == kMessageButton) {
    m_messagesShown = !m_messagesShown;
    ApplyMessagesShown();
  }
}

void LevelHud::OnLeftButtonUp(const InputState* state) {
  // A release over the HUD does not reach the camera, even when the press did.
  m_leftHeld = false;
  if (!HoverTest(state) && m_camera) m_camera->OnLeftButtonUp(state);
}

void LevelHud::OnRightButtonDown(const InputState* state) {
  m_rightHeld = true;
  if (!HoverTest(state) && m_camera) m_camera->OnRightButtonDown(state);
}

void LevelHud::OnRightButtonUp(const InputState* state) {
  m_rightHeld = false;
  if (!HoverTest(state) && m_camera) m_camera->OnRightButtonUp(state);
}

void LevelHud::OnMouseWheel(const InputState* state) {
  if (!HoverTest(state) && m_camera) m_camera->OnMouseWheel(state);
}

void LevelHud::Reset() {
  const int32_t W = ScreenWidth(), H = ScreenHeight();
  // A new screen size lays the HUD out anew.
  if (W != m_laidOutWidth || H != m_laidOutHeight) {
    BuildHudBar();
    BuildWeaponStore();
  }
  BattleMessages* messages = m_host ? m_host->GetMessages() : nullptr;
  if (!messages) return;
  auto at = [](int32_t size, double fraction) { return platform::TruncToInt(double(size) * fraction); };
  // On a 1000 by 800 screen the upper panel gets {200, 80, 800, 200} and the lower {200, 480, 800,
  // 600}; a missing font falls back to font 0.
  messages->upper.Place({at(W, 0.2), at(H, 0.1), at(W, 0.8), at(H, 0.25)}, MessagePanel::kFromTop,
                        std::max(0, m_fonts[4]));
  messages->lower.Place({at(W, 0.2), at(H, 0.6), at(W, 0.8), at(H, 0.75)}, MessagePanel::kFromBottom,
                        std::max(0, m_fonts[6]));
  // The message list stands in a fixed 160 pixel column below the right-hand buttons.
  messages->lines.Place({W - 175, 70, W - 15, 340}, std::max(0, m_fonts[8]), kMessageLines);
}

void LevelHud::OnResetDevice() { Reset(); }

void LevelHud::DrawPart(int texture, const Rect& dst, Argb colour, int mode) const {
  SpriteRenderer* renderer = m_context->graphics ? m_context->graphics->GetSpriteRenderer() : nullptr;
  const TextureRect* part = GetTexture(texture);
  // Empty or inverted rectangles and missing parts draw nothing; the one mode serves both
  // directions.
  if (!renderer || !part || dst.right <= dst.left || dst.bottom <= dst.top) return;
  renderer->DrawRectTex(part, &dst, mode, mode, colour);
}

void LevelHud::DrawPartSection(int texture, const Rect& src, const Rect& dst, Argb colour) const {
  SpriteRenderer* renderer = m_context->graphics ? m_context->graphics->GetSpriteRenderer() : nullptr;
  const TextureRect* part = GetTexture(texture);
  if (!renderer || !part || !part->texture || dst.right <= dst.left || src.right <= src.left) return;
  renderer->DrawRect(part->texture, &src, &dst, SpriteRenderer::kStretch, SpriteRenderer::kStretch, colour);
}

void LevelHud::DrawSlicedPart(int texture, const Rect& dst, Argb colour) const {
  const TextureRect* part = GetTexture(texture);
  if (!part || dst.right <= dst.left || dst.bottom <= dst.top) return;
  const Rect& s = part->rect;
  // The corner is at most kPanelCorner and half the source's width and height. The destination
  // corners are also capped at half the box, so a box 20 high with corners of 16 draws corners of
  // 10 and no middle row.
  const int32_t c = std::max(0, std::min({kPanelCorner, (s.right - s.left) / 2, (s.bottom - s.top) / 2}));
  const int32_t cx = std::min(c, (dst.right - dst.left) / 2), cy = std::min(c, (dst.bottom - dst.top) / 2);
  const int32_t sx[4] = {s.left, s.left + c, s.right - c, s.right};
  const int32_t sy[4] = {s.top, s.top + c, s.bottom - c, s.bottom};
  const int32_t dx[4] = {dst.left, dst.left + cx, dst.right - cx, dst.right};
  const int32_t dy[4] = {dst.top, dst.top + cy, dst.bottom - cy, dst.bottom};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      if (dy[row + 1] > dy[row] && sy[row + 1] > sy[row])
        DrawPartSection(texture, {sx[col], sy[row], sx[col + 1], sy[row + 1]},
                        {dx[col], dy[row], dx[col + 1], dy[row + 1]}, colour);
}

std::optional<Rect> LevelHud::MessageBoxRect() const {
  const BattleMessages* messages = m_host ? m_host->GetMessages() : nullptr;
  if (!m_messagePanel || !m_messagesShown || !messages || messages->lines.Lines().empty())
    return std::nullopt;
  const Rect part = m_messagePanel->GetRect().ToCorners();
  const int32_t last = messages->lines.PanelRect().top + messages->lines.UsedHeight();
  // The box ends kMessageMargin below the last line, but never outside the part's own rectangle.
  return Rect{part.left, part.top, part.right, std::clamp(last + kMessageMargin, part.top, part.bottom)};
}

void LevelHud::DrawStyledText(int font, const std::u16string& text, const Rect& rect) const {
  FontManager* fonts = m_context->graphics ? m_context->graphics->GetFontManager() : nullptr;
  if (!fonts || text.empty() || font < 0) return;
  // The globals' text style 2 is used, or a default style without globals.
  const TextStyle& style = m_globals ? m_globals->GetTextStyle(2) : TextStyle();
  const uint32_t format = kDtCenter | kDtVCenter | kDtNoClip;
  Rect r = rect;
  // The shadow: the text moved by the style's offset, haloed by its first parameter; the halo's
  // copies as one picture, made again when the text or its look changes.
  const Vector2 offset = style.offset;
  const Argb shadow = style.secondColour.ToArgb();
  // When no held halo can be drawn, the shadow is drawn directly.
  if (!fonts->DrawHeldHalo(font, text, r, offset, style.parameters[0], format, shadow,
                           m_styledHalos[{font, r.left, r.top}]))
    fonts->DrawTextOffset(font, &text, &r, &offset, style.parameters[0], format, shadow);
  fonts->DrawText(font, &text, &r, format, style.colour.ToArgb());
}

void LevelHud::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  const int32_t id = element->GetId().id;
  // The bar covers the screen and has no look of its own.
  if (id == kHudBar) return;
  const Rect r = rect->ToCorners();
  const int teamIndex = TeamIndexOf(id);
  Mannschaft* team = teamIndex >= 0 ? GetPlayingTeamByIndex(teamIndex) : nullptr;
  const Argb colour = team ? team->GetColour() : kWhite;
  // The background, and the hover look over it as far as the element has faded in.
  const ElementLook look = LookOf(id);
  const GUIFadeRecord* fade = FindFadeRecord(element);
  if (id == kMessageList) {
    // A box that fits the lines it holds, opaque enough for them to read over any sky.
    BattleMessages* messages = m_host ? m_host->GetMessages() : nullptr;
    const std::optional<Rect> box = MessageBoxRect();
    if (!messages || !box) return;
    DrawSlicedPart(kPartMessages, *box, kWhite);
    messages->lines.Draw(messages->lines.PanelRect().top + messages->lines.UsedHeight());
    return;
  }
  // Without a fade record, a hovered element shows its hover look instead of its base; with one,
  // the hover look is laid over the base at the fade's level.
  if (look.highlight >= 0 && !fade && GetHoveredElement() == element)
    DrawPart(look.highlight, r, colour);
  else
    DrawPart(look.texture, r, colour);
  if (look.highlight >= 0 && fade) DrawPart(look.highlight, r, WithAlpha(colour, fade->level));

  std::u16string text;
  if (!element->GetId().text.empty() && m_context->language)
    if (const std::u16string* t = m_context->language->GetText(element->GetId().text)) text = *t;
  switch (id) {
    // The clock shows whole seconds plus the language's unit; an infinite or NaN time shows 0.
    case kTurnTime: {
      const double left = m_host ? m_host->GetTurnTimeLeft() : 0.0;
      // A clock run out shows 0, not the fraction of a frame it went below.
      text = platform::FormatW(u"%d", std::isfinite(left) ? std::max(0, platform::TruncToInt(left)) : 0);
      if (m_context->language)
        if (const std::u16string* unit = m_context->language->GetText(u"ZEIT_ANZEIGE")) text += *unit;
      break;
    }
    case kWindMeter:
      DrawWindBar(r);
      break;
    default:
      if (team) {
        DrawTeamPanel(element, r, team);
        // A team panel draws its own name through DrawTeamPanel, so the shared text below is
        // skipped.
        return;
      }
  }
  DrawStyledText(m_fonts[0], text, r);
}

void LevelHud::DrawWindBar(const Rect& r) {
  WindManager* winds = m_globals ? m_globals->GetWindManager() : nullptr;
  const Wind* wind = winds ? winds->GetCurrentWind() : nullptr;
  // A missing or non-finite wind shows nothing; the ratio is kept in -1 to 1.
  double ratio = wind ? wind->GetStrengthRatio() : 0.0;
  if (!std::isfinite(ratio)) ratio = 0.0;
  ratio = std::clamp(ratio, -1.0, 1.0);
  const TextureRect* bar = GetTexture(kPartWindBar);
  if (!bar) return;
  const int32_t w = bar->rect.right - bar->rect.left, h = bar->rect.bottom - bar->rect.top;
  // The bar grows from its centre: right for positive wind, left for negative. At a bar width of
  // 200 and a ratio of -0.5 it is (100 - 30) * 0.5 = 35 pixels long.
  const int32_t length = platform::TruncToInt((double(w) / 2.0 - 30.0) * std::abs(ratio));
  if (length <= 0) return;
  const int32_t centre = (r.left + r.right) / 2, srcCentre = (bar->rect.left + bar->rect.right) / 2;
  // The bar is centred vertically in the meter.
  const int32_t top = r.top + (r.bottom - r.top - h) / 2;
  if (ratio >= 0.0)
    DrawPartSection(kPartWindBar, {srcCentre, bar->rect.top, srcCentre + length, bar->rect.bottom},
                    {centre, top, centre + length, top + h}, kWhite);
  else
    DrawPartSection(kPartWindBar, {srcCentre - length, bar->rect.top, srcCentre, bar->rect.bottom},
                    {centre - length, top, centre, top + h}, kWhite);
}

void LevelHud::DrawTeamPanel(GUIElement*, const Rect& r, Mannschaft* team) {
  // The control's icon, and the computer's strength as a badge beside it.
  SteuerungListe* controls = m_globals ? m_globals->GetSteuerungListe() : nullptr;
  // A team whose control cannot be found counts as a computer.
  Steuerung* control = controls ? controls->FindByName(team->GetSteuerung()) : nullptr;
  const bool human = dynamic_cast<HumanSteuerung*>(control) != nullptr;
  const int icon = human ? kPartHuman : kPartComputer;
  DrawPart(icon, {r.left + 4, r.top + 4, r.left + 4 + TextureWidth(icon), r.top + 4 + TextureHeight(icon)},
           kWhite);
  if (!human) {
    static constexpr const char16_t* kStrengths[3] = {u"CPU_LEICHT", u"CPU_MITTEL", u"CPU_SCHWER"};
    for (int i = 0; i < 3; ++i) {
      // The badge appears only for these three control names, at 80 percent of its size.
      if (team->GetSteuerung() != kStrengths[i]) continue;
      const int badge = kPartDifficulty + i;
      const int32_t bw = platform::TruncToInt(TextureWidth(badge) * 0.8),
                    bh = platform::TruncToInt(TextureHeight(badge) * 0.8);
      DrawPart(badge, {r.left + 50, r.top + 4, r.left + 50 + bw, r.top + 4 + bh}, kWhite);
    }
  }
  // The health bar over the panel: the team's health against the largest team's at the start.
  WormManager* worms = m_globals->GetWormManager();
  const double largest = worms->GetMaxTeamValue();
  // Health is measured against the largest team's value at the start; with 300 there and 150 left,
  // the bar fills half its band.
  double v = largest > 0.0 ? team->Bar().GetCurrentValue() / largest : 0.0;
  if (!std::isfinite(v)) v = 0.0;
  v = std::clamp(v, 0.0, 1.0);
  // The band lies in the 10 pixels above the panel.
  const Rect band{r.left, r.top - 10, r.right, r.top};
  DrawPart(kPartHealthBackground, band, kWhite);
  if (const TextureRect* bar = GetTexture(kPartHealthBar)) {
    const int32_t width = platform::TruncToInt((band.right - band.left) * v);
    const int32_t srcWidth = platform::TruncToInt((bar->rect.right - bar->rect.left) * v);
    if (width > 0 && srcWidth > 0)
      DrawPartSection(kPartHealthBar,
                      {bar->rect.left, bar->rect.top, bar->rect.left + srcWidth, bar->rect.bottom},
                      {band.left, band.top, band.left + width, band.bottom}, kWhite);
  }
  Worm* active = m_host ? m_host->GetActiveWorm() : nullptr;
  // The active team's highlight reaches kTeamHighlightRise above the panel, over its health band.
  if (active && active->GetTeam() == team)
    DrawPart(kPartActiveTeam, {r.left - 2, r.top - kTeamHighlightRise, r.right + 2, r.bottom - 1}, kWhite);
  DrawStyledText(m_fonts[7], FittedName(team->GetName(), r.right - r.left - kCardNamePad),
                 {r.left, r.top + 55, r.right, r.bottom});
}

LevelHud::CellColours LevelHud::CellColoursFor(bool available, bool usable, double hoverFade) {
  CellColours c{kWhite, 0xFF7F7F7F, 0xFF000000};
  // Weapons that are unavailable or not usable now get a light grey cell.
  if (!available || !usable) c.cell = 0xFFC0C0C0;
  // The icon is half-transparent grey when none are left, half-transparent white when the worm
  // cannot use the weapon now, and usable ones brighten from grey to white with the hover fade.
  if (!available)
    c.icon = 0x7F808080;
  else if (!usable)
    c.icon = 0x7FFFFFFF;
  else
    c.icon = Blend(0xFF7F7F7F, kWhite, hoverFade);
  return c;
}

std::u16string LevelHud::CountText(int32_t ammunition) {
  // -1 stands for unlimited ammunition and shows an infinity sign; 0 and other negatives show no
  // count.
  if (ammunition > 0) return platform::FormatW(u"%d", ammunition);
  if (ammunition == -1) return u"\u221E";
  return u"";
}

void LevelHud::DrawListRow(GUIElement* element, const GUIRect* rect, const Rect*) {
  // Every colour below is scaled by the panel's value, so the store fades as it opens and closes.
  const double a = m_panel.GetValue();
  const int32_t id = element->GetId().id;
  const Rect r = rect->ToCorners();
  if (id == kStorePanel) {
    DrawPart(kPartStore,
             {r.left - kStoreFrame, r.top - kStoreFrame, r.right + kStoreFrameRight, r.bottom + kStoreFrame},
             WithAlpha(kWhite, a));
    // Each row's heading, in the cream of the HUD's texts over a dark shadow.
    FontManager* fonts = m_context->graphics ? m_context->graphics->GetFontManager() : nullptr;
    const int font = m_fonts[kHeadingFont];
    if (!fonts || font < 0) return;
    for (size_t c = 0; c < m_storeHeadings.size(); ++c) {
      // Each heading sits at the top of its category's block, in the kHeadingHeight above its row
      // of cells.
      const int32_t top = r.top + kStoreMargin + int32_t(c) * (kHeadingHeight + kCellHeight + kCellGap);
      Rect place{r.left + kStoreMargin + 4, top, r.right - kStoreMargin, top + kHeadingHeight};
      Rect shadow{place.left + 1, place.top + 2, place.right + 1, place.bottom + 2};
      const uint32_t format = kDtVCenter | kDtNoClip;
      fonts->DrawText(font, &m_storeHeadings[c], &shadow, format, WithAlpha(0xC0000000, a));
      fonts->DrawText(font, &m_storeHeadings[c], &place, format, WithAlpha(kHudText, a));
    }
    return;
  }
  Waffe* weapon = GetCellWeapon(id);
  Worm* worm = m_host ? m_host->GetActiveWorm() : nullptr;
  if (!weapon || !worm) return;
  const int32_t n = weapon->GetAmmoForTeam(worm->GetTeam());
  // A weapon is available when the team has some left or unlimited; whether this worm can use it
  // now is asked separately.
  const bool available = n >= 1 || n == -1;
  const bool usable = weapon->HasAmmoFor(*worm);
  const GUIFadeRecord* fade = FindFadeRecord(element);
  const CellColours c = CellColoursFor(available, usable, fade ? fade->level : 0.0);
  DrawPart(kPartCell, {r.left, r.top, r.right + 3, r.bottom + 4}, WithAlpha(c.cell, a), SpriteRenderer::kFit);
  if (const TextureRect* icon = weapon->GetPreview()) {
    SpriteRenderer* renderer = m_context->graphics ? m_context->graphics->GetSpriteRenderer() : nullptr;
    // With a count shown, the icon leaves room for the count's strip on the right.
    const Rect dst{r.left + 5, r.top + 5, r.right - 5 - (available ? kCountWidth : 0), r.bottom - 5};
    if (renderer && icon->texture)
      renderer->DrawRectTex(icon, &dst, SpriteRenderer::kStretch, SpriteRenderer::kStretch,
                            WithAlpha(c.icon, a));
  }
  const std::u16string count = CountText(n);
  FontManager* fonts = m_context->graphics ? m_context->graphics->GetFontManager() : nullptr;
  if (fonts && !count.empty() && m_fonts[3] >= 0) {
    Rect strip{r.right - kCountWidth + 5 - 3, r.top + 5, r.right - 5 - 3, r.bottom - 5};
    fonts->DrawText(m_fonts[3], &count, &strip, kDtCenter | kDtVCenter | kDtNoClip, WithAlpha(c.count, a));
  }
}

void LevelHud::DrawOverlay() {
  ApplyMessagesShown();
  for (int slot = 0; slot < GetSlotCount(); ++slot) {
    GUIElement* e = GetElement(slot);
    // The store slot is skipped here and drawn later, so it lies over the messages.
    if (!e || e == m_storePanel || !IsVisible(slot)) continue;
    e->CallHandler();
  }
  if (BattleMessages* messages = m_host ? m_host->GetMessages() : nullptr) {
    messages->upper.Draw();
    messages->lower.Draw();
  }
  DrawChargeGauge();
  // The open store over the messages, which would otherwise hide its cells.
  const double a = m_panel.GetValue();
  // A closed store with a value of 0 is not drawn.
  if (m_storePanel && a > 0.0 && a <= 1.0) m_storePanel->CallHandler();
  DrawDescription();
}

const std::u16string& LevelHud::FittedName(const std::u16string& name, int32_t width) {
  // The cache is keyed by name only, so BuildHudBar clears it when widths may change.
  auto known = m_fittedNames.find(name);
  if (known != m_fittedNames.end()) return known->second;
  FontManager* fonts = m_context->graphics ? m_context->graphics->GetFontManager() : nullptr;
  auto measure = [&](const std::u16string& text) {
    Rect r{0, 0, 0, 0};
    fonts->MeasureText(m_fonts[7], text.c_str(), &r, kDtCalcRect, 0);
    return r.right - r.left;
  };
  std::u16string fitted = name;
  // A name wider than its card loses letters from its end for an ellipsis, measured once.
  if (fonts && m_fonts[7] >= 0 && measure(name) > width) {
    std::u16string cut = name;
    while (!cut.empty() && measure(cut + u"\u2026") > width) cut.pop_back();
    while (!cut.empty() && cut.back() == u' ') cut.pop_back();
    fitted = cut + u"\u2026";
  }
  return m_fittedNames.emplace(name, std::move(fitted)).first->second;
}

std::optional<Rect> LevelHud::ChargeGaugeRect() const {
  Worm* worm = m_host ? m_host->GetActiveWorm() : nullptr;
  const Waffe* weapon = worm ? worm->GetWeapon() : nullptr;
  // The gauge shows only for a weapon that charges, once charging has begun; the comparison also
  // rejects NaN.
  if (!worm || !weapon || !weapon->Charges() || !(worm->GetStrength() > 0.0)) return std::nullopt;
  const std::optional<Rect> body = ActiveWormRect();
  if (!body) return std::nullopt;
  // Under the worm's feet, where neither his label nor his aim lies, kept on the screen.
  const int32_t middle = (body->left + body->right) / 2;
  Rect r{middle - kGaugeWidth / 2, body->bottom + kGaugeGap, middle - kGaugeWidth / 2 + kGaugeWidth,
         body->bottom + kGaugeGap + kGaugeHeight};
  // A gauge running off an edge is moved back by its overhang; a left of -12 gives dx = 12.
  const int32_t dx = std::max(0, -r.left) - std::max(0, r.right - ScreenWidth());
  const int32_t dy = std::max(0, -r.top) - std::max(0, r.bottom - ScreenHeight());
  return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void LevelHud::DrawChargeGauge() {
  const std::optional<Rect> gauge = ChargeGaugeRect();
  const TextureRect* bar = GetTexture(kPartWindBar);
  Worm* worm = m_host ? m_host->GetActiveWorm() : nullptr;
  if (!gauge || !bar || !worm) return;
  // The well of a team's health bar, filled from the left with the wind meter's bar (the
  // band between its rounded ends) as far as the shot is charged.
  DrawPart(kPartHealthBackground, {gauge->left - 2, gauge->top - 2, gauge->right + 2, gauge->bottom + 2},
           kWhite);
  const double strength = std::clamp(worm->GetStrength(), 0.0, 1.0);
  // Only the inner band of the wind bar texture is used, so its rounded ends are not stretched.
  const int32_t srcLeft = bar->rect.left + kWindBarInset, srcRight = bar->rect.right - kWindBarInset;
  const int32_t srcTop = bar->rect.top + kWindBarTop, srcBottom = srcTop + kWindBarHeight;
  // The fill grows from the left with strength; at 0.5 it covers half the gauge.
  const int32_t length = platform::TruncToInt((gauge->right - gauge->left) * strength);
  const int32_t srcLength = platform::TruncToInt((srcRight - srcLeft) * strength);
  if (length <= 0 || srcLength <= 0) return;
  DrawPartSection(kPartWindBar, {srcLeft, srcTop, srcLeft + srcLength, srcBottom},
                  {gauge->left, gauge->top, gauge->left + length, gauge->bottom}, kWhite);
}

std::optional<Rect> LevelHud::ActiveWormRect() const {
  Worm* worm = m_host ? m_host->GetActiveWorm() : nullptr;
  CameraManager* camera = m_globals ? m_globals->GetCamera() : nullptr;
  if (!worm || !camera) return std::nullopt;
  Vector2 offset, scale, centre;
  camera->GetViewTransform(offset, scale, centre);
  const Vector2 at = *worm->GetPosition(), size = *worm->GetSize();
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(scale.x) ||
      !std::isfinite(scale.y))
    return std::nullopt;
  // The position is the worm's feet: the top is a size above it, and the box reaches
  // kDescriptionGap below.
  const double x = at.x * scale.x + offset.x, top = (at.y - size.y) * scale.y + offset.y;
  const double bottom = at.y * scale.y + offset.y;
  // Coordinates are kept within a million before the cast, so a far view cannot overflow int32.
  auto held = [](double v) { return int32_t(std::clamp(v, -1e6, 1e6)); };
  return Rect{held(x - kWormKeepOutHalfWidth), held(top - kWormKeepOutRise), held(x + kWormKeepOutHalfWidth),
              held(bottom + kDescriptionGap)};
}

std::vector<Rect> LevelHud::PanelRects() const {
  std::vector<Rect> out;
  GUIElement* bar = GetElement(kHudSlot);
  for (size_t i = 0; bar && i < bar->GetChildCount(); ++i) {
    const GUIElement* e = bar->GetChild(i);
    const int32_t id = e->GetId().id;
    const Rect r = e->GetRect().ToCorners();
    // Team panels include their highlight's rise above them. The bar spans the whole screen and is
    // left out, and so is the message list, whose drawn box LabelKeepOut adds.
    if (TeamIndexOf(id) >= 0)
      out.push_back({r.left - 2, r.top - kTeamHighlightRise, r.right + 2, r.bottom});
    else if (id != kMessageList && id != kHudBar)
      out.push_back(r);
  }
  return out;
}

std::vector<Rect> LevelHud::DescriptionKeepOut() const {
  std::vector<Rect> out = PanelRects();
  // The worm at turn with its label, its weapon and the arrow over it: the player watches it.
  if (const std::optional<Rect> worm = ActiveWormRect()) out.push_back(*worm);
  return out;
}

std::vector<Rect> LevelHud::LabelKeepOut() const {
  std::vector<Rect> out = PanelRects();
  if (const std::optional<Rect> box = MessageBoxRect()) out.push_back(*box);
  return out;
}

Rect LevelHud::PlaceDescription(int32_t width, int32_t height, int32_t mouseX, int32_t mouseY,
                                int32_t screenWidth, int32_t screenHeight, const std::vector<Rect>& keepOut) {
  auto covered = [&](const Rect& b) -> const Rect* {
    for (const Rect& k : keepOut)
      if (b.left < k.right && k.left < b.right && b.top < k.bottom && k.top < b.bottom) return &k;
    return nullptr;
  };
  auto onScreen = [&](const Rect& b) {
    return b.left >= 0 && b.top >= 0 && b.right <= screenWidth && b.bottom <= screenHeight;
  };
  auto keptOnScreen = [&](Rect b) {
    auto shift = [](int32_t& low, int32_t& high, int32_t limit) {
      if (high > limit) low -= high - limit, high = limit;
      if (low < 0) high -= low, low = 0;
    };
    shift(b.left, b.right, screenWidth);
    shift(b.top, b.bottom, screenHeight);
    return b;
  };
  // Below and to the right of the pointer, else on its other side across, then up.
  const int32_t right = mouseX + kDescriptionOffset, left = mouseX - kDescriptionOffset - width;
  const int32_t below = mouseY + kDescriptionOffset, above = mouseY - kDescriptionOffset - height;
  const Rect places[4] = {{right, below, right + width, below + height},
                          {left, below, left + width, below + height},
                          {right, above, right + width, above + height},
                          {left, above, left + width, above + height}};
  // The first of these four places that lies whole on the screen and covers nothing is taken.
  for (const Rect& b : places)
    if (onScreen(b) && !covered(b)) return b;
  // None fits as it is: each moved down (or up) past what it covers, first those whole on
  // the screen (they leave the pointer free), then each kept on the screen.
  for (const bool keep : {false, true})
    for (const Rect& place : places) {
      if (!keep && !onScreen(place)) continue;
      // Each place is tried moving away from the pointer first, then back toward it.
      const int32_t away = place.top >= mouseY ? 1 : -1;
      for (const int32_t direction : {away, -away}) {
        Rect b = keptOnScreen(place);
        // Each step moves the box just past the rectangle it covers; at most keepOut.size() + 1
        // steps are taken, and the search stops once the box leaves the screen.
        for (size_t i = 0; i <= keepOut.size() && onScreen(b); ++i) {
          const Rect* k = covered(b);
          if (!k) return b;
          const int32_t dy =
              direction > 0 ? k->bottom + kDescriptionGap - b.top : k->top - kDescriptionGap - b.bottom;
          b.top += dy;
          b.bottom += dy;
        }
      }
    }
  // A screen too small for it to miss everything: at least on the screen.
  return keptOnScreen(places[0]);
}

std::optional<std::u16string> LevelHud::DescriptionFor(const Waffe& weapon, bool details) const {
  std::optional<std::u16string> text = weapon.DescriptionText(details);
  Worm* worm = m_host ? m_host->GetActiveWorm() : nullptr;
  const int32_t from = worm ? weapon.FirstRoundFor(worm->GetTeam()) : 0;
  const std::u16string* format = m_context->language ? m_context->language->GetText(u"AB_RUNDE") : nullptr;
  // For a weapon this team first gets in a later round, a line naming that round and the current
  // one (the round number plus 1) follows the description.
  if (from > 0 && format) {
    const std::u16string line = platform::FormatText(*format, from, weapon.Teams().RoundNumber() + 1);
    text = text && !text->empty() ? *text + u"\n" + line : line;
  }
  return text;
}

void LevelHud::DrawDescription() {
  // A hovered weapon takes precedence; the selected one shows only while its timer runs, and only
  // it shows details.
  Waffe* shown = m_hovered ? m_hovered : (m_selected && m_descriptionTimer > 0.0 ? m_selected : nullptr);
  if (!shown || !m_globals) return;
  const bool details = shown == m_selected;
  const std::optional<std::u16string> text = DescriptionFor(*shown, details);
  FontManager* fonts = m_context->graphics ? m_context->graphics->GetFontManager() : nullptr;
  const int font = std::max(0, m_fonts[2]);
  if (!text || !fonts) return;
  Rect measured{0, 0, 0, 0};
  fonts->MeasureText(font, text->c_str(), &measured, kDtCalcRect, 0);
  const int32_t width = measured.right - measured.left + 2 * kDescriptionBorder;
  const int32_t height = measured.bottom - measured.top + 2 * kDescriptionBorder;
  // A weapon hovered in the open store goes under or over the store; otherwise the box is placed
  // around the pointer.
  const std::optional<Rect> beside = m_hovered ? StoreDescriptionPlace(width, height) : std::nullopt;
  const Rect box = beside ? *beside
                          : PlaceDescription(width, height, m_mouseX, m_mouseY, ScreenWidth(), ScreenHeight(),
                                             DescriptionKeepOut());
  // The HUD's own panel under the HUD's cream text; the picked weapon's fades in and out.
  const Argb tint = details ? WithAlpha(kWhite, DescriptionAlpha(m_descriptionTimer)) : kWhite;
  DrawSlicedPart(kPartStore, box, tint);
  const uint32_t format = kDtCenter | kDtVCenter | kDtNoClip;
  Rect shadow{box.left + 1, box.top + 2, box.right + 1, box.bottom + 2};
  fonts->DrawText(font, &*text, &shadow, format, Multiply(0xC0000000, tint));
  Rect place = box;
  fonts->DrawText(font, &*text, &place, format, Multiply(kHudText, tint));
}

std::optional<Rect> LevelHud::StoreDescriptionPlace(int32_t width, int32_t height) const {
  const double a = m_panel.GetValue();
  // This applies only while the store is visible and still open.
  if (!m_storePanel || !(a > 0.0) || m_panel.GetTarget() == 0.0) return std::nullopt;
  GUIElement* hovered = nullptr;
  for (size_t i = 0; i < m_storePanel->GetChildCount(); ++i)
    if (GetCellWeapon(m_storePanel->GetChild(i)->GetId().id) == m_hovered)
      hovered = m_storePanel->GetChild(i);
  if (!hovered) return std::nullopt;
  // Under the store's frame, lined up with the cell, or over it where the room below is
  // short: the box never covers a cell of the store.
  const GUIRect s = m_storePanel->GetRect(), cell = hovered->GetRect();
  const int32_t middle = cell.x + cell.width / 2;
  const int32_t left = std::clamp(middle - width / 2, 0, std::max(0, ScreenWidth() - width));
  int32_t top = s.y + s.height + kStoreFrame + kDescriptionGap;
  // When the screen is too short for the box below the store, it goes above the frame, at a top of
  // 0 at most.
  if (top + height > ScreenHeight()) top = std::max(0, s.y - kStoreFrame - kDescriptionGap - height);
  return Rect{left, top, left + width, top + height};
}
