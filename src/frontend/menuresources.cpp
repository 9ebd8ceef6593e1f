// The menus' click sounds, sprite tables and reference layout.
#include "frontend/menuresources.h"

#include <string>

#include "engine/data/searchpath.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/sound/soundset.h"
#include "platform/numeric.h"
#include "platform/texture.h"

// Fills and serves the menus' shared tables of click sounds and sprite parts, and fits a reference
// layout to the screen. LoadMenuSounds and LoadMenuSprites fill the tables once behind the loading
// screen, each entry stored at its enum index. MenuSprites gets the misc image plus the "menu.prt"
// parts, and MenuSpritesNeu gets the "menu_neu.prt" parts in kMenuSpriteNeuLoadOrder. The Get
// functions read the tables by index and return null outside them, so screens may ask before
// loading. ClearMenuResources empties all three tables, so the next load call fills them again.
const char16_t* const kMenuSpriteNames[kMenuSpriteCount] = {
    u"misc.png",
    u"Button_100x65",
    u"Button_100x65_M",
    u"Button_200x65",
    u"Button_200x65_M",
    u"Button_300x65",
    u"Button_300x65_M",
    u"Button_400x65",
    u"Button_400x65_M",
    u"Button_65x65",
    u"Button_65x65_M",
    u"Fenster_800x600",
    u"Fenster_300x400",
    u"Fenster_400x200",
    u"Fenster_300x265",
    u"ButtonPfeil_left_65x65",
    u"ButtonPfeil_left_65x65_M",
    u"ButtonPfeil_right_65x65",
    u"ButtonPfeil_right_65x65_M",
    u"ButtonPfeil_up_65x65",
    u"ButtonPfeil_up_65x65_M",
    u"ButtonPfeil_down_65x65",
    u"ButtonPfeil_down_65x65_M",
    u"Weiss_50x50",
    u"Leiste_200x65",
    u"Zeiger_oben_65x65",
    u"Zeiger_unten_65x65",
    u"Button_Plus",
    u"Button_Plus_M",
    u"Button_Minus",
    u"Button_Minus_M",
    u"Button_Gravitation",
    u"Button_Zeit",
    u"Button_Wind",
    u"Button_Runden",
    u"Button_Anzahl",
    u"Button_Invert",
    u"Button_Invert_M",
    u"Check_C",
    u"Check_C_M",
    u"Check_UC",
    u"Check_UC_M",
    u"DEUTSCH_C",
    u"DEUTSCH_C_M",
    u"DEUTSCH_UC",
    u"DEUTSCH_UC_M",
    u"ENGLISCH_C",
    u"ENGLISCH_C_M",
    u"ENGLISCH_UC",
    u"ENGLISCH_UC_M",
    u"Copyright_ger",
    u"Copyright_eng",
};

// Each name sits at its MenuSpriteNeu index; LoadMenuSprites visits these names in
// kMenuSpriteNeuLoadOrder, not in this order.
const char16_t* const kMenuSpriteNeuNames[kMenuSpriteNeuCount] = {
    u"border_top",
    u"border_bottom",
    u"border_left",
    u"border_right",
    u"bg_mainmenu",
    u"bg_optionen",
    u"bg_credits_ger",
    u"bg_credits_eng",
    u"bg_team",
    u"bg_team2",
    u"bg_team3",
    u"bg_freies_spiel",
    u"bg_select_team",
    u"bg_select_team_nothing_created",
    u"bg_next_round",
    u"bg_kampagne",
    u"bg_level_end",
    u"bg_help",
    u"button_mainmenu",
    u"button_mainmenu_m",
    u"button_x",
    u"button_x_m",
    u"button_back",
    u"button_back_m",
    u"button_prev",
    u"button_prev_m",
    u"button_next",
    u"button_next_m",
    u"panel_small",
    u"panel_normal",
    u"button_ger",
    u"button_ger_m",
    u"button_eng",
    u"button_eng_m",
    u"button_normal",
    u"button_normal_m",
    u"button_team_add",
    u"button_team_add_m",
    u"button_team_del",
    u"button_team_del_m",
    u"button_ok",
    u"button_ok_m",
    u"button_namen",
    u"button_namen_m",
    u"overlay_button_namen_selected",
    u"button_namen_wide",
    u"button_namen_wide_m",
    u"overlay_button_namen_selected_wide",
    u"icon_human",
    u"icon_human_2",
    u"icon_ki",
    u"icon_ki_2",
    u"draggable",
    u"icon_ki_diff0",
    u"icon_ki_diff1",
    u"icon_ki_diff2",
    u"panel_color",
    u"button_edit_input",
    u"button_edit_input_m",
    u"button_minus",
    u"button_minus_m",
    u"button_plus",
    u"button_plus_m",
    u"button_prev_mini",
    u"button_prev_mini_m",
    u"button_next_mini",
    u"button_next_mini_m",
    u"button_start",
    u"button_start_m",
    u"button_x_mini",
    u"button_x_mini_m",
    u"button_add",
    u"button_add_m",
    u"button_speach_bubble",
    u"panel_team",
    u"button_add_team",
    u"button_add_team_m",
    u"button_x_border",
    u"button_x_border_m",
    u"button_start_granate",
    u"button_start_granate_m",
    u"icon_auto_create",
    u"icon_lock",
    u"button_rus",
    u"button_rus_m",
    u"button_fra",
    u"button_fra_m",
    u"bg_credits_rus",
    u"bg_credits_fra",
};

// The backgrounds of the team choosers and of the next round come before the free game's,
// and the OK button right after the exit button: the order the loading screen counts in.
const int32_t kMenuSpriteNeuLoadOrder[kMenuSpriteNeuCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13, 14, 11, 15, 16, 17, 18, 19, 20, 21, 40,
    41, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 42, 43, 44, 45,
    46, 47, 48, 50, 49, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68,
    69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88,
};

// An empty vector marks a table as not yet filled: each loader returns at once when its table
// already has entries.
std::vector<SoundSet*> KlickSounds;
std::vector<const TexturPart*> MenuSprites;
std::vector<const TexturPart*> MenuSpritesNeu;

namespace {

// The reference size used when the backdrop sprite is missing or reports no size.
constexpr double kFallbackWidth = 1024.0;
constexpr double kFallbackHeight = 768.0;

// Returns null without a cache. The request carries the addresses of these locals, which live only
// until this function returns.
const TexturPart* LoadPart(TexturDefCache* cache, const std::u16string& file, const char16_t* folder,
                           const char16_t* name, const DataArchive* archive) {
  if (!cache) return nullptr;
  std::u16string folderText = folder;
  SearchPath path(folderText);
  const std::u16string partName = name;
  // Most of the menu's sheets (a screen's backdrop each) are not shown in a run, or long
  // after the start: each is decoded where it is first drawn.
  return cache->Get(TexturRequest{&file, &path, &partName, archive, true});
}

}  // namespace

// The table is sized before the cache check. Without a cache, both entries stay null, yet the
// table counts as filled, so a later call with a cache changes nothing.
void LoadMenuSounds(SoundCache* cache, const DataArchive* archive) {
  if (!KlickSounds.empty()) return;
  KlickSounds.assign(kKlickSoundCount, nullptr);
  if (!cache) return;
  std::u16string folder = u"sounds";
  SearchPath path(folder);
  const std::u16string game = u"klick_game.wav", menu = u"klick_menu.wav";
  // The game click is looked up before the menu click, but each lands at its own enum index.
  KlickSounds[kKlickGame] = cache->FindOrCreate({&game, &path, archive});
  KlickSounds[kKlickMenu] = cache->FindOrCreate({&menu, &path, archive});
}

void LoadMenuSprites(TexturDefCache* cache, const std::function<void()>& step, const DataArchive* archive) {
  if (!MenuSprites.empty()) return;
  // The step callback may be empty; this wrapper calls it only when one was given, so entries
  // still load without a loading screen.
  auto advance = [&step] {
    if (step) step();
  };
  MenuSprites.assign(kMenuSpriteCount, nullptr);
  const std::u16string misc = u"misc.png";
  // Entry 0 is a whole image rather than a part, so it is requested with no search path and no
  // part name.
  if (cache) MenuSprites[kMiscImage] = cache->Get(TexturRequest{&misc, nullptr, nullptr, archive, true});
  advance();
  const std::u16string menuFile = u"menu.prt";
  // Starts at 1 because entry 0 was filled above; the 51 parts plus the misc image make 52 steps.
  for (int32_t i = 1; i < kMenuSpriteCount; ++i) {
    MenuSprites[size_t(i)] = LoadPart(cache, menuFile, u"texturen\\menu", kMenuSpriteNames[i], archive);
    advance();
  }
  if (!MenuSpritesNeu.empty()) return;
  MenuSpritesNeu.assign(kMenuSpriteNeuCount, nullptr);
  const std::u16string neuFile = u"menu_neu.prt";
  // Walks the load order rather than the indices, so the loading screen counts in that order while
  // each part still lands at its own index. These 89 entries bring the total to 52 + 89 = 141
  // steps.
  for (int32_t index : kMenuSpriteNeuLoadOrder) {
    MenuSpritesNeu[size_t(index)] =
        LoadPart(cache, neuFile, u"texturen\\menu\\neu", kMenuSpriteNeuNames[index], archive);
    advance();
  }
}

// Only empties the tables; the parts and sounds they pointed to stay with their caches.
void ClearMenuResources() {
  KlickSounds.clear();
  MenuSprites.clear();
  MenuSpritesNeu.clear();
}

void ReleaseMenuBackdrops(TexturDefCache* cache) {
  if (!cache) return;
  auto release = [cache](int32_t index) {
    const TexturPart* part = GetMenuSpriteNeu(index);
    // Skips parts with no texture or a still-deferred one, since those were never read and hold no
    // image.
    if (part && part->texture && !part->texture->IsDeferred()) cache->Release(part);
  };
  // kBgMainmenu (4) to kBgHelp (17) is 14 backdrops; the two later credits pages make 16 in all.
  for (int32_t index = kBgMainmenu; index <= kBgHelp; ++index) release(index);
  release(kBgCreditsRus);
  release(kBgCreditsFra);
}

void ReadMenuSpritesAhead(TexturDefCache* cache, const std::vector<int32_t>& indices) {
  if (!cache) return;
  // Indices outside the table, and entries that failed to load, give null and are skipped.
  for (int32_t index : indices)
    if (const TexturPart* part = GetMenuSpriteNeu(index)) cache->ReadAhead(part);
}

const TexturPart* GetMenuSprite(int32_t index) {
  // Checked at both ends, so a negative index, or any index before loading, returns null.
  return index >= 0 && size_t(index) < MenuSprites.size() ? MenuSprites[size_t(index)] : nullptr;
}

const TexturPart* GetMenuSpriteNeu(int32_t index) {
  return index >= 0 && size_t(index) < MenuSpritesNeu.size() ? MenuSpritesNeu[size_t(index)] : nullptr;
}

SoundSet* GetKlickSound(int32_t index) {
  return index >= 0 && size_t(index) < KlickSounds.size() ? KlickSounds[size_t(index)] : nullptr;
}

Rect MenuLayout::Place(double x, double y, double w, double h) const {
  // Each value is truncated on its own, and the right edge comes from the truncated width rather
  // than from x + w. For example, with scale 0.75, left 0, x 10 and w 101: l = 7 (from 7.5), and
  // the right edge is 7 + 75 = 82.
  const int32_t l = platform::TruncToInt(left + x * scale), t = platform::TruncToInt(top + y * scale);
  return {l, t, l + platform::TruncToInt(w * scale), t + platform::TruncToInt(h * scale)};
}

MenuLayout ComputeMenuLayout(double screenWidth, double screenHeight, double referenceWidth,
                             double referenceHeight) {
  MenuLayout layout;
  // An empty reference would scale by infinity: the usual reference stands in.
  if (referenceWidth <= 0.0 || referenceHeight <= 0.0) {
    referenceWidth = kFallbackWidth;
    referenceHeight = kFallbackHeight;
  }
  layout.width = referenceWidth;
  layout.height = referenceHeight;
  // Fits by height first, then by width if the scaled width would spill over. A 1024 x 768
  // reference on a 1280 x 720 screen gives scale 0.9375 and width 960, which fits. On a 1000 x
  // 1000 screen, the height scale 1.302 would give width 1333, so the scale falls to 1000/1024,
  // about 0.977.
  layout.scale = screenHeight / referenceHeight;
  if (referenceWidth * layout.scale > screenWidth) layout.scale = screenWidth / referenceWidth;
  // Centres the leftover space. For the 1280 x 720 case, left is (1280 - 960) / 2 = 160 and top is
  // 0. For 1000 x 1000, top is (1000 - 750) / 2 = 125.
  layout.left = (screenWidth - referenceWidth * layout.scale) * 0.5;
  layout.top = (screenHeight - referenceHeight * layout.scale) * 0.5;
  return layout;
}

MenuLayout ComputeMenuLayout(double screenWidth, double screenHeight) {
  const TexturPart* backdrop = GetMenuSpriteNeu(kBgMainmenu);
  // A missing backdrop passes 0 x 0, which the four-argument form replaces with the fallback
  // reference.
  return ComputeMenuLayout(screenWidth, screenHeight, backdrop ? backdrop->GetWidth() : 0.0,
                           backdrop ? backdrop->GetHeight() : 0.0);
}
