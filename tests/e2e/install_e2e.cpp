// The installed game: `cmake --install` into a fresh prefix lays out the program, its video
// module, its data and its desktop entry, and the program started from an unrelated folder
// finds its archive, plays its intro and its music from the prefix.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/game_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The canonical form of a path the program printed, so that "bin/../share" meets "share".
fs::path Canonical(const std::string& path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  return error ? fs::path(path) : canonical;
}

}  // namespace

TEST(Install, TheInstalledGameRunsFromAnyFolderWithItsData) {
  TempDir place;
  const fs::path prefix = place.Path() / "prefix";
  const std::string install = std::string("\"") + KRUMBOLT_CMAKE + "\" --install \"" + KRUMBOLT_BINARY_DIR +
                              "\" --prefix \"" + prefix.string() + "\" > \"" +
                              (place.Path() / "install.log").string() + "\" 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << std::ifstream(place.Path() / "install.log").rdbuf();

  const fs::path share = prefix / "share" / "krumbolt";
  for (const fs::path& file : {prefix / "bin" / "krumbolt", prefix / "lib" / "krumbolt" / "krumbolt-video.so",
                               share / "krumbolt.gob", share / "intro.wmv", share / "Titlesong1.mp3",
                               share / "Titlesong2.mp3", share / "InGameSong1.mp3", share / "InGameSong2.mp3",
                               prefix / "share" / "applications" / "krumbolt.desktop",
                               prefix / "share" / "icons" / "hicolor" / "scalable" / "apps" / "krumbolt.svg",
                               prefix / "share" / "icons" / "hicolor" / "48x48" / "apps" / "krumbolt.png",
                               prefix / "share" / "icons" / "hicolor" / "256x256" / "apps" / "krumbolt.png"})
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  // The desktop entry starts the program by the name it is installed under, with its icon.
  std::ifstream entry(prefix / "share" / "applications" / "krumbolt.desktop");
  const std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\nExec=krumbolt\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=krumbolt\n"), std::string::npos) << text;

  // Started from an empty folder, with nothing of the build's named (the tests' runner names
  // the build's archive in $KRUMBOLT_GOB).
  fs::create_directories(place.Path() / "elsewhere");
  TempDir home;
  GameProcess game((prefix / "bin" / "krumbolt").string(), place.Path() / "elsewhere", home.Path(), {},
                   {"KRUMBOLT_GOB"});
  // The title song starts with the loop's first pass, after the page's first frame.
  ASSERT_TRUE(game.WaitForStage("main page")) << game.Output();
  ASSERT_TRUE(game.WaitForStage("music", "music: cannot play")) << game.Output();
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(), 0) << game.Output();
  EXPECT_EQ(Canonical(game.StageDetail("archive")), share / "krumbolt.gob") << game.Output();
  EXPECT_EQ(Canonical(game.StageDetail("intro")), share / "intro.wmv") << game.Output();
  EXPECT_EQ(Canonical(game.StageDetail("music")).parent_path(), share) << game.Output();
  EXPECT_EQ(game.Output().find("not found"), std::string::npos) << game.Output();
  EXPECT_EQ(game.Output().find("cannot"), std::string::npos) << game.Output();
}
