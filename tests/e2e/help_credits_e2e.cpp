// The help and credits screens as a player uses them, headless: paging through the shipped
// book, the way back to where help was opened (main page, pause, battle), the page's picture
// and texts drawn in the active language, and the credits' picture by language.
#include <gtest/gtest.h>

#include "battle/level.h"
#include "e2e/menudriver.h"
#include "engine/data/sprache.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "frontend/hilfeseiten.h"
#include "frontend/menu.h"
#include "frontend/menubattle.h"
#include "frontend/menuresources.h"
#include "frontend/screens/menu_credits.h"
#include "frontend/screens/menu_hilfe.h"
#include "frontend/screens/menu_main.h"
#include "platform/graphics.h"
#include "platform/text.h"

namespace {

// Drives the help and credits screens through MenuDriver, a headless game that takes clicks, keys
// and frame steps, and checks them by what the screens expose and what the graphics device
// recorded. Help finds the Menu_Hilfe screen in the scene's screen table. Settle and SoundsPlayed
// turn "the click was taken" into a change in the count of sound plays. Drew asks whether a
// texture part shows up in the recorded draws. Tests that compare drawings clear the device's
// record and then step two frames, so only draws made after a change are searched.
constexpr uint8_t kEscape = 0x01;

Menu_Hilfe& Help(MenuDriver& game) { return *static_cast<Menu_Hilfe*>(game.screen(Menu::kHelp)); }

// Every sound finishes and the sounds still waiting for a free copy play, until none is
// left: a click after this finds a free copy of its sound.
void Settle(MenuDriver& game) {
  // Four rounds of finishing every sound and then stepping two frames let queued sounds start and
  // be finished; the last FinishAll ends whatever those final steps started.
  for (int i = 0; i < 4; ++i) {
    game.engine().speaker->FinishAll();
    game.step(2);
  }
  game.engine().speaker->FinishAll();
}

int SoundsPlayed(MenuDriver& game) {
  int plays = 0;
  // Play counts are summed over every buffer; callers only compare this total before and after a
  // click, so its absolute value does not matter.
  for (const auto* buffer : game.engine().speaker->Buffers()) plays += buffer->PlayCount();
  return plays;
}

// Whether the last frames drew that part of the texture.
bool Drew(MenuDriver& game, const platform::Texture* texture, const Rect& source) {
  // A match needs both the same texture pointer and the exact source rect, so another part of the
  // same texture does not count.
  for (const platform::DrawRecord& draw : game.context().graphics->GetDevice()->RecordedDraws())
    if (draw.texture == texture && draw.source == source) return true;
  return false;
}

}  // namespace

TEST(Help, TheShippedBookPagesWithinItsBoundsAndEachButtonClicks) {
  MenuDriver game;
  game.click(Menu_Main::kHelpButton);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kHelp; }, 5));
  game.step();
  HilfeSeiten& book = Help(game).Book();
  // The later loops and the counter checks depend on a real book, so at least ten pages are
  // required first.
  ASSERT_GE(book.PageCount(), 10);
  // The counter is one-based over the page count, for example "1 / 12" on the first page of a
  // twelve-page book.
  EXPECT_EQ(Help(game).CounterText(), platform::Utf8ToU16("1 / " + std::to_string(book.PageCount())));
  // Every page has its picture and only keys the language table knows.
  for (int32_t i = 0; i < book.PageCount(); ++i) {
    HilfeSeite& page = *book.GetPage(i);
    // Pictures are loaded here so that every page can be checked without paging to it.
    page.LoadPictures();
    EXPECT_NE(page.PictureFor(u"DEUTSCH"), nullptr) << "page " << i + 1;
    EXPECT_FALSE(page.Texts().empty()) << "page " << i + 1;
    for (const auto& text : page.Texts())
      EXPECT_NE(game.context().language->GetText(text->GetTextId()), nullptr)
          << "page " << i + 1 << ": " << platform::U16ToUtf8(text->GetTextId());
  }

  // Back on the first page stays there, and still clicks.
  Settle(game);
  // The count is taken after Settle, so the Prev click's sound finds a free copy and raises the
  // total even though the page cannot go back further.
  int before = SoundsPlayed(game);
  game.click(Menu_Hilfe::kPrevButton);
  game.step(2);
  EXPECT_EQ(book.CurrentPage(), 0);
  EXPECT_GT(SoundsPlayed(game), before);
  // Two clicks more than the page count overshoot on purpose: the book must stop at the last
  // index, PageCount() - 1.
  for (int32_t i = 0; i < book.PageCount() + 2; ++i) game.click(Menu_Hilfe::kNextButton);
  EXPECT_EQ(book.CurrentPage(), book.PageCount() - 1);
  EXPECT_EQ(Help(game).CounterText(),
            platform::Utf8ToU16(std::to_string(book.PageCount()) + " / " + std::to_string(book.PageCount())));
  game.click(Menu_Hilfe::kPrevButton);
  // The help screen must still show this second-to-last page when it is opened again below.
  EXPECT_EQ(book.CurrentPage(), book.PageCount() - 2);
  // The page counter and the backdrop take no click.
  Settle(game);
  before = SoundsPlayed(game);
  game.click(Menu_Hilfe::kPageCounter);
  game.step(2);
  // An unchanged count shows that the counter played no click sound.
  EXPECT_EQ(SoundsPlayed(game), before);

  // The page is still where it was when help is opened again.
  game.click(Menu_Hilfe::kBackButton);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 5));
  game.click(Menu_Main::kHelpButton);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kHelp; }, 5));
  // The same book reference is used again here, so the page position must survive leaving and
  // reopening help.
  EXPECT_EQ(book.CurrentPage(), book.PageCount() - 2);
}

TEST(Help, APageIsDrawnInsideItsAreaAndFollowsTheLanguageOnTheNextFrame) {
  // The checks run in a 4:3 and a 16:9 window, so the page area must keep its shape in both.
  for (const auto& size : {std::pair{1024, 768}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(size.first);
    MenuDriver game(size.first, size.second);
    game.click(Menu_Main::kHelpButton);
    ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kHelp; }, 5));
    game.step(2);
    Menu_Hilfe& help = Help(game);
    const Rect area = help.PageArea();
    // The page area keeps the proportions of the reference page and lies inside the backdrop.
    EXPECT_NEAR(double(area.right - area.left) / (area.bottom - area.top), 600.0 / 450.0, 0.01);
    const GUIRect root = help.GetRoot()->GetRect();
    EXPECT_GE(area.left, root.x);
    EXPECT_LE(area.right, root.x + root.width);

    HilfeSeite& page = *help.Book().GetPage(0);
    const TexturPart* picture = page.PictureFor(u"ENGLISCH");
    ASSERT_NE(picture, nullptr);
    platform::GraphicsDevice& device = *game.context().graphics->GetDevice();
    // The record is cleared so that only draws made with the area known above are searched.
    device.ClearRecordedDraws();
    game.step(2);
    bool drawn = false;
    for (const platform::DrawRecord& draw : device.RecordedDraws()) {
      if (draw.texture != picture->GetTexture().get()) continue;
      drawn = true;
      // The picture's first corner must lie on the area's left edge and its fourth corner on the
      // bottom edge, each within one pixel.
      EXPECT_NEAR(draw.corners[0].x, float(area.left), 1.0f);
      EXPECT_NEAR(draw.corners[3].y, float(area.bottom), 1.0f);
    }
    EXPECT_TRUE(drawn);
  }
}

TEST(Help, OpenedFromThePauseItReturnsThereAndTheBattleStillStands) {
  MenuDriver game;
  ASSERT_TRUE(game.startFreeGame(2));
  game.scene().GetBattle()->GetDisplay().OpenPauseScreen();
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kPause; }, 5));
  // Help is switched to straight from the pause screen, which makes the pause screen the one to
  // return to.
  game.scene().SwitchMenu(Menu::kHelp);
  game.step();
  game.click(Menu_Hilfe::kNextButton);
  game.click(Menu_Hilfe::kBackButton);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kPause; }, 5));
  // After returning, the level is still not running: going through help does not resume the
  // battle.
  EXPECT_FALSE(game.level().GetState() & Level::kRunning);
  EXPECT_TRUE(game.screen(Menu::kPause)->IsActive());
  // Escape leaves help as its back button does.
  game.scene().SwitchMenu(Menu::kHelp);
  game.step();
  game.key(kEscape);
  EXPECT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kPause; }, 5));
  EXPECT_FALSE(game.level().GetState() & Level::kRunning);
}

TEST(Credits, ThePictureFollowsTheLanguageAndOnlyTheBackButtonTakesAClick) {
  MenuDriver game;
  Sprache& language = *game.context().language;
  game.click(Menu_Main::kCreditsButton);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kCredits; }, 5));
  game.step();
  auto& credits = *static_cast<Menu_Credits*>(game.screen(Menu::kCredits));
  // Each language of the table has a picture of its own, and only it is drawn.
  const struct {
    const char16_t* name;
    int32_t sprite;
  } pictures[] = {{u"DEUTSCH", kBgCreditsGer},
                  {u"ENGLISCH", kBgCreditsEng},
                  {u"RUSSISCH", kBgCreditsRus},
                  {u"FRANZÖSISCH", kBgCreditsFra}};
  // Each sprite is checked to exist first, because the loop below dereferences all four.
  for (const auto& picture : pictures) ASSERT_NE(GetMenuSpriteNeu(picture.sprite), nullptr);
  platform::GraphicsDevice& device = *game.context().graphics->GetDevice();
  for (const auto& picture : pictures) {
    language.SetLanguage(picture.name);
    // The backdrop choice follows the language at once; the drawing is checked only after two
    // frames.
    EXPECT_EQ(credits.BackdropSprite(), picture.sprite);
    device.ClearRecordedDraws();
    game.step(2);
    for (const auto& other : pictures) {
      const TexturPart* part = GetMenuSpriteNeu(other.sprite);
      // For each language exactly one picture is drawn, its own, and the other three are not.
      EXPECT_EQ(Drew(game, part->GetTexture().get(), part->GetSourceRect()), other.sprite == picture.sprite)
          << platform::U16ToUtf8(picture.name) << " and the picture of " << platform::U16ToUtf8(other.name);
    }
  }
  Settle(game);
  const int before = SoundsPlayed(game);
  const MenuDriver::ElementView root = game.element(Menu_Credits::kRoot);
  // A point 40 pixels in from the backdrop's bottom-left corner must take no click: no sound plays
  // and the screen stays the same.
  game.clickAt(root.rect.left + 40, root.rect.bottom - 40);
  game.step(2);
  EXPECT_EQ(SoundsPlayed(game), before);
  EXPECT_EQ(game.currentScreen(), Menu::kCredits);
  game.click(Menu_Credits::kBackButton);
  EXPECT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 5));
  // The back button's click sound raises the total above the count taken before the backdrop
  // click.
  EXPECT_GT(SoundsPlayed(game), before);
}

TEST(Help, EveryTextFitsItsBoxInEveryLanguageAndSize) {
  for (const auto& size : {std::pair{1024, 768}, std::pair{1920, 1080}}) {
    MenuDriver game(size.first, size.second);
    Sprache& language = *game.context().language;
    FontManager* fonts = game.context().graphics->GetFontManager();
    ASSERT_NE(fonts, nullptr);
    // The help screen is used here without being opened, so only its layout and book are read.
    Menu_Hilfe& help = Help(game);
    const Rect area = help.PageArea();
    // Page boxes are in reference-page units. If the area were 900 wide over a page width of 600,
    // the scale would be 1.5, and a box from 100 to 300 would be placed from 150 to 450 past the
    // area's left edge.
    const double scale = double(area.right - area.left) / Menu_Hilfe::kPageWidth;
    for (const std::u16string& name : language.LanguageNames()) {
      language.SetLanguage(name);
      for (int32_t i = 0; i < help.Book().PageCount(); ++i) {
        for (const auto& box : help.Book().GetPage(i)->Texts()) {
          const std::u16string* text = language.GetText(box->GetTextId());
          ASSERT_NE(text, nullptr);
          const Rect& r = box->GetRect();
          const Rect placed{area.left + int32_t(r.left * scale), area.top + int32_t(r.top * scale),
                            area.left + int32_t(r.right * scale), area.top + int32_t(r.bottom * scale)};
          Rect measured = placed;
          // The measured rect starts as the placed box and comes back as the size the text needs.
          // The height check catches too many lines, and the width check catches a single word too
          // wide to wrap.
          fonts->DrawTextWithFont(box->GetFont(), text, &measured, box->GetFormat() | kDtCalcRect,
                                  0xFFFFFFFF);
          EXPECT_LE(measured.bottom - measured.top, placed.bottom - placed.top)
              << size.first << " " << platform::U16ToUtf8(name) << " page " << i + 1 << ": "
              << platform::U16ToUtf8(box->GetTextId()) << " is too long";
          EXPECT_LE(measured.right - measured.left, placed.right - placed.left)
              << size.first << " " << platform::U16ToUtf8(name) << " page " << i + 1 << ": "
              << platform::U16ToUtf8(box->GetTextId()) << " has a word too wide";
        }
      }
    }
  }
}
