// The menu sprites of the content archive, asked for the way the menus ask for them: the
// image "misc.png" whole, every name of "menu.prt" in "texturen\menu" and of "menu_neu.prt"
// in "texturen\menu\neu" (and the parts the battle's display and the first scene's panel
// draw besides). Each resolves to a rectangle that lies inside its power-of-two image and shows
// something; no two parts of one image come closer than two pixels, so none bleeds into
// another when drawn scaled; a hover or pressed look has the size of its plain look; and the
// backgrounds have the size of the reference layout they are laid out in.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/apicontext.h"
#include "engine/data/dataarchive.h"
#include "engine/data/searchpath.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/texturdefcache.h"
#include "platform/text.h"
#include "support/null_engine.h"

namespace {

// Every name the two sprite tables hold, in their order.
const std::vector<std::u16string> kFirstTable = {u"Button_100x65",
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
                                                 u"Copyright_eng"};

// Entries with a lower-case "_m" suffix are hover looks, which BaseOf pairs with the name before
// the suffix. The "bg_" entries are the backgrounds whose sizes the second test checks.
const std::vector<std::u16string> kSecondTable = {u"border_top",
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
                                                  u"bg_credits_fra"};

// Ties a sprite table file to the folder its search path is built from and to every name expected
// to resolve in it. The table is pointed to, not copied.
struct SpriteFile {
  // Passed to the cache as the file to look the name up in.
  const char16_t* file;
  // Backslash-separated, as the menus give it. Part turns it into a SearchPath on each lookup.
  const char16_t* folder;
  // Points at kFirstTable or kSecondTable, both defined above, so the pointer is set before kFiles
  // is used.
  const std::vector<std::u16string>* table;
  // Parts drawn from the file besides its table: the first scene's panel, the battle's display.
  std::vector<std::u16string> others;
};

// The order matters: the second test takes kFiles[1] as the menu_neu.prt entry.
const SpriteFile kFiles[] = {
    {u"menu.prt", u"texturen\\menu", &kFirstTable, {u"Button_200x65_P"}},
    {u"menu_neu.prt",
     u"texturen\\menu\\neu",
     &kSecondTable,
     {u"button_show_msgs", u"button_show_msgs_m", u"button_pause", u"button_pause_m", u"button_help",
      u"button_help_m", u"panel_time", u"panel_menubar", u"wind_meter_bg", u"wind_meter_bar",
      u"highlight_team_active", u"health_team_bg", u"health_team_bar", u"panel_msgs", u"panel_weapons",
      u"panel_weapon", u"panel_showcase"}},
};

// Each test opens the shipped archive and a Null graphics object; every lookup goes through that
// graphics' texture definition cache with that archive.
class MenuSprites : public ::testing::Test {
 protected:
  // An ASSERT failing in SetUp ends the test before its body runs, so the bodies may assume a live
  // archive and a created device.
  void SetUp() override {
    archive = OpenShippedArchive();
    ASSERT_TRUE(archive) << "the content archive is built with the tests";
    // The graphics object is made for the fixture's context, then created; Create must report
    // kResultOk before the cache is asked for anything.
    graphics = MakeNullGraphics(context);
    ASSERT_EQ(graphics->Create(), kResultOk);
  }

  // Resolves one name of a sprite file as the menus would: the file, a search path from its
  // folder, the name and the archive. A null result means the name did not resolve, which the
  // tests treat as a failure.
  const TexturPart* Part(const SpriteFile& f, const std::u16string& name) {
    // The folder is copied into a u16string because the SearchPath is constructed from one.
    std::u16string folder = f.folder;
    const SearchPath path(folder);
    return graphics->GetTexturDefCache()->Get(f.file, &path, &name, archive.get());
  }

  APIContext context;
  std::unique_ptr<DataArchive> archive;
  std::unique_ptr<APIGraphics> graphics;
};

// v & (v - 1) clears the lowest set bit, leaving zero only when exactly one bit was set. For
// example 512 & 511 is 0, but 768 & 767 is 512. The v > 0 test rejects 0 and negative sizes before
// the subtraction.
bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// The part this one is a look of: "Name_M", "Name_m" and "Name_P" of "Name".
std::u16string BaseOf(const std::u16string& name) {
  // The suffixes are tried in order and the first match wins, so "button_x_m" gives "button_x" and
  // "Button_200x65_P" gives "Button_200x65".
  for (const char16_t* suffix : {u"_M", u"_m", u"_P"}) {
    const std::u16string s = suffix;
    // The strict size comparison means a name that is only a suffix, such as "_M", does not match,
    // so a match never yields an empty base.
    if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
      return name.substr(0, name.size() - s.size());
  }
  // An empty result marks a plain look; the caller skips those.
  return {};
}

// Only for trace and failure messages, since gtest prints narrow strings.
std::string Utf8(const std::u16string& s) { return platform::U16ToUtf8(s); }

}  // namespace

TEST_F(MenuSprites, EveryNameShowsAPictureInsideItsImageApartFromTheOthers) {
  const std::u16string misc = u"misc.png";
  // Asked with no search path and no name, the cache returns the whole image rather than a part of
  // it.
  const TexturPart* whole = graphics->GetTexturDefCache()->Get(misc, nullptr, nullptr, archive.get());
  ASSERT_NE(whole, nullptr) << "misc.png";
  EXPECT_TRUE(IsPowerOfTwo(whole->GetWidth()) && IsPowerOfTwo(whole->GetHeight()));

  for (const SpriteFile& f : kFiles) {
    SCOPED_TRACE(Utf8(f.file));
    // The table is copied so the file's extra names can be appended after it; table names come
    // first.
    std::vector<std::u16string> names = *f.table;
    names.insert(names.end(), f.others.begin(), f.others.end());
    // Keyed by name, so a name listed twice collapses into one entry; the size check after the
    // loop catches that.
    std::map<std::u16string, const TexturPart*> parts;
    for (const std::u16string& name : names) {
      SCOPED_TRACE(Utf8(name));
      const TexturPart* part = Part(f, name);
      ASSERT_NE(part, nullptr) << "a name of the table resolves";
      // The lookup must yield a named rectangle of an image, not a whole image.
      ASSERT_TRUE(part->IsPart());
      // Guards against the cache returning some other part for the requested name.
      EXPECT_EQ(part->GetNameId(), name);
      parts[name] = part;
      const platform::Texture& image = *part->texture;
      // Sprite images must have power-of-two width and height, as misc.png must.
      EXPECT_TRUE(IsPowerOfTwo(image.Width()) && IsPowerOfTwo(image.Height()));
      // Copied once; right and bottom are exclusive edges, as the width check against GetWidth
      // implies.
      const Rect r = part->rect;
      EXPECT_EQ(part->GetWidth(), r.Width());
      EXPECT_EQ(part->GetHeight(), r.Height());
      // Because the edges are exclusive, right may equal the image width. A rectangle with zero
      // width or height fails here and stops the test, so the pixel count below never divides an
      // empty area.
      ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= image.Width() && r.bottom <= image.Height() &&
                  r.Width() > 0 && r.Height() > 0)
          << r.left << "," << r.top << "," << r.right << "," << r.bottom << " in " << image.Width() << "x"
          << image.Height();
      // Counts pixels whose alpha, the top byte of the 32-bit pixel, is non-zero.
      int shown = 0;
      for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) shown += (image.PixelAt(x, y) >> 24) != 0;
      // More than an eighth of the rectangle must be visible. For a 100 by 65 button that is 6500
      // / 8 = 812 in integer division, so at least 813 pixels.
      EXPECT_GT(shown, r.Width() * r.Height() / 8) << "the part shows its picture";
    }
    // One part per name; this fails when a name repeats within the combined list.
    EXPECT_EQ(parts.size(), names.size()) << "one part per name";

    // Two parts of one image: their rectangles, each grown by one pixel, do not meet.
    for (auto a = parts.begin(); a != parts.end(); ++a)
      for (auto b = std::next(a); b != parts.end(); ++b) {
        // Only parts that share the same texture pointer can bleed into each other, so parts of
        // different images are skipped.
        if (a->second->texture != b->second->texture) continue;
        const Rect& p = a->second->rect;
        const Rect& q = b->second->rect;
        // Exclusive edges make the gap explicit: with p.right at 100, q.left must be at least 102,
        // leaving columns 100 and 101 empty between them. The same holds for rows.
        const bool apart =
            p.right + 2 <= q.left || q.right + 2 <= p.left || p.bottom + 2 <= q.top || q.bottom + 2 <= p.top;
        EXPECT_TRUE(apart) << Utf8(a->first) << " and " << Utf8(b->first);
      }

    // Each hover or pressed look is compared with its plain look from the same file.
    for (const auto& [name, part] : parts) {
      const std::u16string base = BaseOf(name);
      if (base.empty()) continue;
      // ASSERT stops here, so the parts[base] lookups below never insert a null entry for a
      // missing plain look.
      ASSERT_EQ(parts.count(base), 1u) << Utf8(name) << " has no plain look";
      EXPECT_EQ(part->GetWidth(), parts[base]->GetWidth()) << Utf8(name);
      EXPECT_EQ(part->GetHeight(), parts[base]->GetHeight()) << Utf8(name);
    }
  }
}

// Checks the sizes of the menu_neu.prt backgrounds against bg_mainmenu, and where two nested
// panels sit.
TEST_F(MenuSprites, BackgroundsFillTheReferenceLayoutAndThePanelsFitTheirAreas) {
  // This is the menu_neu.prt entry, whose table holds the "bg_" names.
  const SpriteFile& f = kFiles[1];
  const TexturPart* main = Part(f, u"bg_mainmenu");
  ASSERT_NE(main, nullptr);
  // The reference layout: a 4:3 picture whose height the menus scale to the screen's.
  EXPECT_EQ(main->GetWidth(), 1024);
  EXPECT_EQ(main->GetHeight(), 768);
  // bg_team2 and bg_team3 are left out because they are panels checked below. The Russian and
  // French credits are not checked here.
  for (const char16_t* name : {u"bg_optionen", u"bg_credits_ger", u"bg_credits_eng", u"bg_team",
                               u"bg_freies_spiel", u"bg_select_team", u"bg_select_team_nothing_created",
                               u"bg_next_round", u"bg_kampagne", u"bg_level_end", u"bg_help"}) {
    const TexturPart* bg = Part(f, name);
    ASSERT_NE(bg, nullptr) << Utf8(name);
    // Each background must match the main menu's size exactly, so all of them scale the same way.
    EXPECT_EQ(bg->GetWidth(), main->GetWidth()) << Utf8(name);
    EXPECT_EQ(bg->GetHeight(), main->GetHeight()) << Utf8(name);
  }
  // The team editor's panel lies at (363, 58) of the team manager and reaches its corner; the
  // member editor's at (256, 231) of the team editor's panel, inside it.
  const TexturPart* team2 = Part(f, u"bg_team2");
  const TexturPart* team3 = Part(f, u"bg_team3");
  ASSERT_TRUE(team2 && team3);
  // When the main menu is 1024 by 768, the team editor's panel must be exactly 661 wide (1024 -
  // 363) and 710 high (768 - 58).
  EXPECT_EQ(363 + team2->GetWidth(), main->GetWidth());
  EXPECT_EQ(58 + team2->GetHeight(), main->GetHeight());
  // The member editor's panel only has to fit: at most 661 - 256 = 405 wide and 710 - 231 = 479
  // high, for the sizes above.
  EXPECT_LE(256 + team3->GetWidth(), team2->GetWidth());
  EXPECT_LE(231 + team3->GetHeight(), team2->GetHeight());
}
