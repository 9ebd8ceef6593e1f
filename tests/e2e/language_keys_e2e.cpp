// Every text the game shows exists in every language of the language file: the file's own
// entries, the keys the data files name (help pages, weapons, settings), and the keys the
// screens ask for while a player goes through every screen, the help book and a battle (with
// a poisoned and healed worm).
// A failure lists each key with the languages it lacks.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/menudriver.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/data/sprache.h"
#include "frontend/menu.h"
#include "frontend/menubattle.h"
#include "frontend/screens/menu_hilfe.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "platform/text.h"

namespace {

// The values of every node of these names anywhere under the node.
void CollectKeys(const KVNode& node, const std::set<std::u16string>& names, std::set<std::u16string>& out) {
  for (const auto& child : node.Children()) {
    if (names.count(child->Name()))
      for (unsigned i = 0; i < child->GetValueCount(); ++i)
        if (!child->GetValue(i)->Text().empty()) out.insert(child->GetValue(i)->Text());
    CollectKeys(*child, names, out);
  }
}

// "KEY: LANGUAGE, LANGUAGE" for each key lacking a text in some language.
std::string Missing(Sprache& language, const std::set<std::u16string>& keys) {
  std::string report;
  const int active = language.ActiveIndex();
  const std::vector<std::u16string>& names = language.LanguageNames();
  for (const std::u16string& key : keys) {
    std::string lacking;
    for (size_t i = 0; i < names.size(); ++i) {
      language.SetLanguageIndex(int(i));
      const std::u16string* text = language.GetText(key);
      if (!text || text->empty()) lacking += (lacking.empty() ? "" : ", ") + platform::U16ToUtf8(names[i]);
    }
    if (!lacking.empty()) report += "  " + platform::U16ToUtf8(key) + ": " + lacking + "\n";
  }
  language.SetLanguageIndex(active);
  return report;
}

}  // namespace

TEST(LanguageKeys, EveryKeyHasATextInEveryLanguageOfTheFile) {
  MenuDriver game;
  Sprache& language = *game.context().language;
  const DataArchive* archive = game.globals().GetArchive();
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(language.LanguageNames(),
            (std::vector<std::u16string>{u"DEUTSCH", u"ENGLISCH", u"RUSSISCH", u"FRANZÖSISCH"}));

  // The file's own entries, each with one text per language.
  std::set<std::u16string> keys;
  const auto file = LoadKVFromArchive(u"sprache.lng", archive);
  ASSERT_TRUE(file);
  const KVNode* texts = file->GetChild(0, u"TEXTE");
  ASSERT_NE(texts, nullptr);
  for (const auto& entry : texts->Children()) keys.insert(entry->Name());

  // The keys the data files name.
  std::set<std::u16string> named;
  for (const char16_t* data : {u"Hilfe\\hilfe.hlp", u"waffen.waf", u"WorldSetting.wst"}) {
    const auto document = LoadKVFromArchive(data, archive);
    ASSERT_TRUE(document) << platform::U16ToUtf8(data);
    CollectKeys(*document, {u"TEXTID", u"TEXT_ID", u"NAME_TEXT_ID"}, named);
  }
  EXPECT_GT(named.size(), 50u);
  keys.insert(named.begin(), named.end());

  // The keys the screens ask for: every screen shown, every help page, a battle with its pause.
  std::set<std::u16string> asked;
  language.lookupObserver = [&](std::u16string_view key) {
    if (!key.empty()) asked.insert(std::u16string(key));
  };
  for (int32_t id : {Menu::kMain, Menu::kTeamManager, Menu::kCampaign, Menu::kFreeGame, Menu::kOptions,
                     Menu::kCredits, Menu::kHelp}) {
    game.scene().SwitchMenu(id);
    game.step(4);
  }
  auto& help = *static_cast<Menu_Hilfe*>(game.screen(Menu::kHelp));
  for (int32_t page = 0; page < help.Book().PageCount(); ++page) {
    game.click(Menu_Hilfe::kNextButton);
    game.step(2);
  }
  game.scene().SwitchMenu(Menu::kMain);
  game.step(2);
  ASSERT_TRUE(game.startFreeGame(2));
  game.step(60);
  // A poisoned and healed worm's label names both with the turns they last.
  for (Worm* worm : game.scene().GetMatchTeams()[0].team->PlayOrder()) {
    worm->poisonPerRound = 5.0;
    worm->poisonRoundsLeft = 2;
    worm->healingPerRound = 10.0;
    worm->healingRoundsLeft = -1;
  }
  game.step(4);
  game.scene().GetBattle()->GetDisplay().OpenPauseScreen();
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kPause; }, 10));
  game.step(4);
  language.lookupObserver = nullptr;
  EXPECT_GT(asked.size(), 20u);
  keys.insert(asked.begin(), asked.end());

  const std::string missing = Missing(language, keys);
  EXPECT_TRUE(missing.empty())
      << "Keys without a text in some language (add it in a language the file's SPRACHEN "
         "line names):\n"
      << missing;
}
