// The engine context's configuration: read at start-up, rebuilt and written whole at exit.
#include "engine/core/apicontext.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/input/apiinput.h"
#include "engine/sound/apisound.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/temp_dir.h"
#include "support/user_folder.h"

namespace {

// A 1920 x 1080 desktop whose work area lacks 40 rows, with five 60 Hz modes. Without a
// configuration the run picks width 1920.
DisplayEnvironment Desktop() {
  DisplayEnvironment env;
  env.desktop = {1920, 1080};
  env.workArea = {0, 0, 1920, 1040};
  for (auto [w, h] : {std::pair{1024u, 768u}, {1280u, 720u}, {1280u, 1024u}, {1680u, 1050u}, {1920u, 1080u}})
    env.adapterModes.push_back({w, h, 60, kFormatX8R8G8B8});
  return env;
}

// Runs one start and one exit of the engine context with the game-wide object; the
// managers are this run's own.
struct GameRun {
  // The graphics, input and sound members are filled only when Init calls the factories. Globals
  // points at the object that context.globals owns and lives as long as the context.
  APIContext context;
  std::unique_ptr<APIGraphics> graphics;
  std::unique_ptr<APIInput> input;
  std::unique_ptr<APISound> sound;
  MyGlobals* globals = nullptr;

  GameRun() {
    // The title names the per-user folder, which is the Krumbolt folder under XDG_DATA_HOME.
    context.title = u"Krumbolt";
    auto g = std::make_unique<MyGlobals>(&context);
    globals = g.get();
    context.globals = std::move(g);
    // The factories capture this, so a GameRun has to stay where it was built.
    context.graphicsFactory = [this](APIContext& c) {
      graphics = std::make_unique<APIGraphics>(c, Desktop());
      return graphics.get();
    };
    context.inputFactory = [this](APIContext& c) {
      input = std::make_unique<APIInput>(&c);
      return input.get();
    };
    context.soundFactory = [this](APIContext& c) {
      // Sound is built from the configuration Init has already read, which is why a saved volume
      // of 40 shows up on the first run.
      sound = std::make_unique<APISound>(c.GetConfig());
      return sound.get();
    };
    // Init reads the configuration and builds the managers; the file is written only by Shutdown.
    context.Init();
  }
};

// Sections are written in this order whatever order the file that was read had.
const std::vector<std::u16string> kSections = {u"Display", u"Sound", u"Sprache", u"ANWENDUNG"};

// Only top-level section names are collected, in file order.
std::vector<std::u16string> SectionNames(const KVNode& root) {
  std::vector<std::u16string> names;
  for (const auto& child : root.Children()) names.push_back(child->Name());
  return names;
}

// The file is read as raw bytes; a missing file gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Configuration, AMissingFileGivesDefaultsAndIsWrittenAtExit) {
  UserFolder folder;
  {
    GameRun run;
    ASSERT_NE(run.context.GetConfig(), nullptr);
    EXPECT_EQ(run.context.GetConfig()->Name(), u"Config");
    EXPECT_TRUE(run.globals->GetIntro());
    EXPECT_EQ(run.graphics->GetScreenWidth(), 1920u);
    EXPECT_NE(run.context.timer, nullptr);
    EXPECT_EQ(run.context.input, run.input.get());
    EXPECT_EQ(run.context.sound, run.sound.get());
    ASSERT_NE(run.context.language, nullptr);
    EXPECT_EQ(run.context.language->ActiveIndex(), 1);
    EXPECT_EQ(run.globals->GetMusicVolume(), 100);
    // Shutdown writes the configuration, which is then checked after the run is gone.
    run.context.Shutdown();
  }
  auto bytes = platform::ReadFileOs(folder.Config().string());
  ASSERT_TRUE(bytes);
  ASSERT_GE(bytes->size(), 2u);
  // The bytes 0xFF 0xFE are the UTF-16 little-endian byte-order mark.
  EXPECT_EQ((*bytes)[0], 0xFF);
  EXPECT_EQ((*bytes)[1], 0xFE);
  auto root = LoadKVFile(platform::Utf8ToU16(folder.Config().string()));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Name(), u"Config");
  EXPECT_EQ(SectionNames(*root), kSections);
  bool intro = false;
  int32_t musicVolume = 0, volume = 0, copies = 0;
  root->GetChild(0, u"ANWENDUNG")->Read(u"INTRO", intro);
  root->GetChild(0, u"ANWENDUNG")->Read(u"MUSIC_VOLUME", musicVolume);
  root->GetChild(0, u"Sound")->Read(u"Volume", volume);
  root->GetChild(0, u"Sound")->Read(u"P_Sounds", copies);
  EXPECT_TRUE(intro);
  EXPECT_EQ(musicVolume, 100);
  EXPECT_EQ(volume, 100);
  // With no file, five copies per sound is the written default.
  EXPECT_EQ(copies, 5);
  // No file was loaded, so the active language is named by nothing.
  std::u16string active = u"unset";
  root->GetChild(0, u"Sprache")->Read(u"Aktive_Sprache", active);
  EXPECT_EQ(active, u"");
}

TEST(Configuration, RoundTripKeepsLiveValuesAndDropsUnknownKeys) {
  UserFolder folder;
  // The file is out of section order and holds an unknown key, HAND_MADE, and an unknown section,
  // Custom, so the test can show both dropped on rewrite.
  folder.Write(
      "<>\n \t<\\>\n<Config>\n"
      "\t<ANWENDUNG> <INTRO> \"0\" <\\INTRO> <HAND_MADE> \"1\" <\\HAND_MADE> <MUSIC_VOLUME> \"30\" "
      "<\\MUSIC_VOLUME> <\\ANWENDUNG>\n"
      "\t<Custom> \"x\" <\\Custom>\n"
      "\t<Display> <Resolution> \"1280\" \"720\" <\\Resolution> <Fullscreen> \"0\" <\\Fullscreen> "
      "<\\Display>\n"
      "\t<Sprache> <Aktive_Sprache> \"DEUTSCH\" <\\Aktive_Sprache> <\\Sprache>\n"
      "\t<Sound> <Volume> \"40\" <\\Volume> <P_Sounds> \"3\" <\\P_Sounds> <\\Sound>\n"
      "<\\Config>\n");
  {
    GameRun run;
    EXPECT_FALSE(run.globals->GetIntro());
    EXPECT_EQ(run.globals->GetMusicVolume(), 30);
    EXPECT_EQ(run.graphics->GetScreenWidth(), 1280u);
    EXPECT_FALSE(run.graphics->IsFullscreen());
    EXPECT_EQ(run.sound->GetVolume(), 40);
    EXPECT_EQ(run.sound->CopyCount(), 3);
    run.context.Shutdown();
  }
  auto root = LoadKVFile(platform::Utf8ToU16(folder.Config().string()));
  ASSERT_NE(root, nullptr);
  // Written in the fixed order whatever the order read; unknown keys and sections are gone.
  EXPECT_EQ(SectionNames(*root), kSections);
  EXPECT_EQ(root->GetChild(0, u"ANWENDUNG")->Find(u"HAND_MADE"), nullptr);
  int32_t w = 0;
  // The last argument picks the first value of Resolution, which is 1280 of "1280" "720".
  root->GetChild(0, u"Display")->Read(u"Resolution", w, 0);
  EXPECT_EQ(w, 1280);
  // A second run reads what the first wrote.
  GameRun again;
  EXPECT_FALSE(again.globals->GetIntro());
  EXPECT_EQ(again.globals->GetMusicVolume(), 30);
  EXPECT_EQ(again.graphics->GetScreenHeight(), 720u);
  EXPECT_EQ(again.sound->GetVolume(), 40);
  EXPECT_EQ(again.sound->CopyCount(), 3);
}

TEST(Configuration, ADamagedFileGivesDefaults) {
  // Four damaged files: UTF-16 cut inside its header, text cut mid-value, 300 zero bytes, and a
  // PNG signature.
  const std::string damaged[] = {
      std::string("\xFF\xFE<\0>\0", 6),        // UTF-16 that ends inside its header
      "<Config> <Display> <Resolution> \"12",  // truncated, no header
      std::string(300, '\0'),
      "\x89PNG\r\n\x1a\n garbage",
  };
  for (const std::string& bytes : damaged) {
    UserFolder folder;
    folder.Write(bytes);
    GameRun run;
    ASSERT_NE(run.context.GetConfig(), nullptr);
    EXPECT_TRUE(run.globals->GetIntro());
    EXPECT_EQ(run.graphics->GetScreenWidth(), 1920u);
    EXPECT_TRUE(run.graphics->IsFullscreen());
    // Stderr is captured only around Shutdown, because the set-aside message is checked from
    // there.
    testing::internal::CaptureStderr();
    run.context.Shutdown();
    const std::string said = testing::internal::GetCapturedStderr();
    auto root = LoadKVFile(platform::Utf8ToU16(folder.Config().string()));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(SectionNames(*root), kSections);
    // The damaged file was set aside whole before the defaults replaced it, and the player is told.
    EXPECT_EQ(ReadAll(folder.Config().string() + ".bad"), bytes);
    EXPECT_NE(said.find("config.cfg.bad"), std::string::npos) << said;
  }
}

TEST(Configuration, AnUnreadableFileIsKeptAsItIs) {
  // Running as root reads past permissions; a folder in its place and a file far too large
  // for a configuration cannot be read by anyone.
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  const Case cases[] = {
      {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "inside"); }},
      {"too large",
       [](const std::filesystem::path& p) {
         // A valid header followed by 5 << 20 (5 MiB) of spaces.
         std::ofstream(p, std::ios::binary)
             << "<>\n \t<\\>\n<Config> <\\Config>" << std::string(5 << 20, ' ');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserFolder folder;
    std::filesystem::create_directories(folder.Config().parent_path());
    c.make(folder.Config());
    // The file's type and size are recorded so the test can prove nothing was replaced.
    const auto before = std::filesystem::status(folder.Config()).type();
    // A folder has no file size, so it gets 0 and its size check is skipped below.
    const auto size =
        std::filesystem::is_regular_file(folder.Config()) ? std::filesystem::file_size(folder.Config()) : 0;
    // Capture spans the whole run: one message comes from reading at start, the other at exit.
    testing::internal::CaptureStderr();
    {
      GameRun run;
      EXPECT_TRUE(run.globals->GetIntro());
      run.context.Shutdown();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::filesystem::status(folder.Config()).type(), before);
    if (size) {
      EXPECT_EQ(std::filesystem::file_size(folder.Config()), size);
    }
    // Nothing was read, so nothing is set aside.
    EXPECT_FALSE(std::filesystem::exists(folder.Config().string() + ".bad"));
    EXPECT_NE(said.find("config.cfg cannot be read"), std::string::npos) << said;
    EXPECT_NE(said.find("configuration is not saved"), std::string::npos) << said;
  }
}

TEST(Configuration, AFailedSaveSaysWhatAndWhere) {
  // The per-user folder is a file: nothing can be written under it.
  UserFolder folder;
  // A plain file sits where the per-user folder should be, so creating the folder fails and the
  // system error text, "Not a directory", ends up in the message.
  std::ofstream(folder.Config().parent_path(), std::ios::binary) << "in the way";
  testing::internal::CaptureStderr();
  {
    GameRun run;
    run.context.Shutdown();
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("the configuration could not be saved to " + folder.Config().string()),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Not a directory"), std::string::npos) << said;
}

TEST(Configuration, ALinkedFileIsWrittenThroughItsLink) {
  UserFolder folder;
  std::filesystem::create_directories(folder.Config().parent_path());
  const std::filesystem::path target = folder.Config().parent_path() / "elsewhere.cfg";
  std::ofstream(target)
      << "<>\n \t<\\>\n<Config> <ANWENDUNG> <INTRO> \"0\" <\\INTRO> <\\ANWENDUNG> <\\Config>";
  // The link target is relative and resolves against the link's own folder.
  std::filesystem::create_symlink("elsewhere.cfg", folder.Config());
  {
    GameRun run;
    EXPECT_FALSE(run.globals->GetIntro());
    run.context.Shutdown();
  }
  // After saving, the link is still a link and the target holds the new sections.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Config()));
  auto root = LoadKVFile(platform::Utf8ToU16(target.string()));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(SectionNames(*root), kSections);
}

TEST(Configuration, TheUserFolderPathKeepsItsBytes) {
  // A backslash and bytes that are not UTF-8 are part of the folder's name, not text to mend.
  TempDir dir;
  // The folder name holds a backslash and the bytes 0xFF 0xFE, which are not valid UTF-8.
  const std::string base = dir.Path().string() + "/odd\\name\xff\xfe";
  std::filesystem::create_directories(base);
  // The old value is kept so it can be put back after the run.
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string keep = old ? old : "";
  setenv("XDG_DATA_HOME", base.c_str(), 1);
  {
    GameRun run;
    run.context.Shutdown();
  }
  setenv("XDG_DATA_HOME", keep.c_str(), 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(base + "/Krumbolt/config.cfg"));
  // A folder named odd would mean the backslash had been taken for a separator.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "odd"));
}

TEST(Configuration, UserFilesLiveInTheTitledFolder) {
  UserFolder folder;
  APIContext context;
  context.title = u"Krumbolt";
  std::u16string path = context.UserFilePath(u"teams.man");
  EXPECT_EQ(path, platform::Utf8ToU16(folder.Config().parent_path().string()) + u"/teams.man");
  // The folder exists once the path has been asked for.
  EXPECT_TRUE(std::filesystem::is_directory(folder.Config().parent_path()));
}

// A configuration cut short was read only in part: what was read counts, and at exit the
// file is set aside before the new one is written, with a message.
TEST(Configuration, ACutFileIsUsedAsFarAsItGoesAndSetAside) {
  UserFolder folder;
  // The file breaks off inside the second value of Resolution, after the ANWENDUNG section is
  // complete.
  const std::string bytes =
      "<>\n \t<\\>\n<Config>\n\t<ANWENDUNG> <INTRO> \"0\" <\\INTRO> <MUSIC_VOLUME> \"30\" <\\MUSIC_VOLUME> "
      "<\\ANWENDUNG>\n\t<Display> <Resolution> \"1280\" \"72";
  folder.Write(bytes);
  testing::internal::CaptureStderr();
  {
    GameRun run;
    EXPECT_FALSE(run.globals->GetIntro());
    EXPECT_EQ(run.globals->GetMusicVolume(), 30);
    run.context.Shutdown();
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("config.cfg is damaged (it ends inside an open node)"), std::string::npos) << said;
  EXPECT_EQ(ReadAll(folder.Config().string() + ".bad"), bytes);
  auto root = LoadKVFile(platform::Utf8ToU16(folder.Config().string()));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(SectionNames(*root), kSections);
}

// A save killed between its temporary file and the rename leaves "NAME.tmp-PID"; the next
// start removes those of the player's files whose process is gone (or is itself), and
// leaves a running process's and anything else alone.
TEST(Configuration, TemporariesOfInterruptedSavesAreRemovedAtStart) {
  UserFolder folder;
  const std::filesystem::path dir = folder.Config().parent_path();
  std::filesystem::create_directories(dir);
  // The child exits at once and is reaped, so its pid names a process that no longer runs.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string goneId = std::to_string(gone), ownId = std::to_string(getpid());
  struct Case {
    std::string name;
    bool removed;
  };
  // The own pid counts as gone; pid 1 is a running process. Names outside the player's files, or
  // with a suffix that is not exactly a pid, are kept.
  const Case cases[] = {
      {"config.cfg.tmp-" + goneId, true},
      {"keyconfig.cfg.tmp-" + goneId, true},
      {"teams.man.tmp-" + ownId, true},
      {"data.lck.tmp-" + goneId, true},
      {"data.lck.tmp-1", false},           // a running process's save
      {"notes.txt.tmp-" + goneId, false},  // not one of the player's files
      {"config.cfg.tmp-" + goneId + "x", false},
      {"config.cfg.tmp-", false},
  };
  for (const Case& c : cases) std::ofstream(dir / c.name) << "partial";
  testing::internal::CaptureStderr();
  { GameRun run; }
  const std::string said = testing::internal::GetCapturedStderr();
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed) << c.name;
    // Each removed file is named in a message that contains "/NAME, left", and kept files are
    // never named.
    EXPECT_EQ(said.find("/" + c.name + ", left") != std::string::npos, c.removed) << c.name << "\n" << said;
  }
}
