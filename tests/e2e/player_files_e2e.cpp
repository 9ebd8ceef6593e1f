// The player's roster whatever happens to the game: an edit is in "teams.man" at once, so a
// process killed right after it still has it at the next start; and damaged content (the
// shipped team templates) never costs the player's own file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/menudriver.h"
#include "engine/data/contentlimits.h"
#include "engine/data/dataarchive.h"
#include "frontend/screens/menu_main.h"
#include "frontend/screens/menu_teammanager.h"
#include "frontend/screens/menu_teammanager_team.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/wormmanager.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace {

constexpr uint8_t kBackspace = 0x0E;

bool OpenTeams(MenuDriver& game) {
  game.click(Menu_Main::kTeamsButton);
  return game.runUntil([&] { return game.currentScreen() == Menu::kTeamManager; }, 10);
}

// Adds a team and gives it the name.
void AddNamedTeam(MenuDriver& game, std::u16string_view name) {
  const size_t before = game.roster().Teams().size();
  game.click(Menu_TeamManager::kAddButton);
  game.step(2);
  if (game.roster().Teams().size() != before + 1) return;
  const Mannschaft& team = *game.roster().Teams().back();
  game.runUntil([&] { return game.element(Menu_TeamManager_Team::kNameButton).visible; }, 20);
  game.click(Menu_TeamManager_Team::kNameButton);
  for (size_t i = team.GetName().size(); i > 0; --i) game.key(kBackspace);
  game.typeText(name);
  game.click(Menu_TeamManager_Team::kHeadline);
  game.step(2);
}

std::vector<std::u16string> TeamNames(MenuDriver& game) {
  std::vector<std::u16string> names;
  for (const auto& team : game.roster().Teams()) names.push_back(team->GetName());
  return names;
}

void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (const auto& entry : std::filesystem::directory_iterator(from))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
}

// $KRUMBOLT_GOB names another archive while it lives.
class ArchiveOverride {
 public:
  explicit ArchiveOverride(const std::string& path) {
    if (const char* old = std::getenv("KRUMBOLT_GOB")) m_old = old;
    setenv("KRUMBOLT_GOB", path.c_str(), 1);
  }
  ~ArchiveOverride() { setenv("KRUMBOLT_GOB", m_old.c_str(), 1); }

 private:
  std::string m_old;
};

}  // namespace

// SIGKILL runs no handler and no destructor: what the file holds then is what the game wrote
// while it ran. The game runs in a child process, which says when the edit is made (a line on
// a pipe) and waits to be killed.
TEST(PlayerFiles, ATeamMadeJustBeforeAKillIsThereAtTheNextStart) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    std::string line = "failed\n";
    {
      MenuDriver game;
      if (OpenTeams(game)) {
        AddNamedTeam(game, u"Killjoy");
        // The roster is compared with its file every few passes.
        game.step(MainMenu::kRosterCheckPasses);
        const std::vector<std::u16string> names = TeamNames(game);
        if (names.size() == 1 && names[0] == u"Killjoy") line = "ready " + game.userFolder().string() + "\n";
      }
      if (write(ready[1], line.data(), line.size()) != ssize_t(line.size())) _exit(2);
      for (;;) pause();
    }
  }
  close(ready[1]);
  std::string line;
  char c = 0;
  while (read(ready[0], &c, 1) == 1 && c != '\n') line += c;
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_EQ(line.rfind("ready ", 0), 0u) << line;
  // The killed run's folder is left behind; its files go to one of this test's.
  const std::filesystem::path folder = line.substr(6);
  TempDir saved;
  CopyFolder(folder, saved.Path());
  std::filesystem::remove_all(folder);
  std::error_code ignored;
  std::filesystem::remove(folder.parent_path(), ignored);

  MenuDriver again(1024, 768, saved.Path());
  EXPECT_EQ(TeamNames(again), std::vector<std::u16string>{u"Killjoy"});
}

// The shipped templates damaged (cut in half): the player's roster is not read over them and
// its file is left as it was, without a ".bad" beside it; the damaged file is named; a start
// with whole content finds every team again.
TEST(PlayerFiles, DamagedTeamTemplatesLeaveThePlayersRosterAsItWas) {
  TempDir saved;
  {
    MenuDriver game;
    ASSERT_TRUE(OpenTeams(game));
    AddNamedTeam(game, u"Erste");
    AddNamedTeam(game, u"Zweite");
    ASSERT_EQ(TeamNames(game), (std::vector<std::u16string>{u"Erste", u"Zweite"}));
    game.finish();
    CopyFolder(game.userFolder(), saved.Path());
  }
  const auto bytes = platform::ReadFileOs((saved.Path() / "teams.man").string());
  ASSERT_TRUE(bytes);

  // The shipped archive with its team templates cut in half.
  const char* shipped = std::getenv("KRUMBOLT_GOB");
  ASSERT_NE(shipped, nullptr);
  auto archive = DataArchive::Open(platform::Utf8ToU16(shipped));
  ASSERT_NE(archive, nullptr);
  std::vector<std::pair<std::u16string, std::vector<uint8_t>>> entries;
  bool cut = false;
  for (const auto& [name, entry] : archive->List()) {
    auto data = archive->Read(entry);
    ASSERT_TRUE(data);
    if (name == u"worms_default.wrm") {
      data->resize(data->size() / 2);
      cut = true;
    }
    entries.emplace_back(name, std::move(*data));
  }
  ASSERT_TRUE(cut);
  TempDir damaged;
  const std::string damagedPath = (damaged.Path() / "krumbolt.gob").string();
  ASSERT_TRUE(WriteDataArchive(platform::Utf8ToU16(damagedPath), entries));
  {
    ArchiveOverride override(damagedPath);
    testing::internal::CaptureStderr();
    MenuDriver game(1024, 768, saved.Path());
    EXPECT_TRUE(game.roster().Teams().empty()) << "the roster was read over damaged templates";
    ASSERT_TRUE(OpenTeams(game));
    game.step(10);
    game.finish();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("worms_default.wrm could not be loaded"), std::string::npos) << said;
    EXPECT_EQ(said.find("teams.man is damaged"), std::string::npos) << said;
    const auto after = platform::ReadFileOs((game.userFolder() / "teams.man").string());
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, *bytes) << "the player's roster was written over";
    EXPECT_FALSE(std::filesystem::exists(game.userFolder() / "teams.man.bad"));
    const std::vector<std::u16string> faults = content::ReportedFaults();
    EXPECT_NE(std::find(faults.begin(), faults.end(), u"worms_default.wrm"), faults.end());
    CopyFolder(game.userFolder(), saved.Path());
  }

  MenuDriver whole(1024, 768, saved.Path());
  EXPECT_EQ(TeamNames(whole), (std::vector<std::u16string>{u"Erste", u"Zweite"}));
}
