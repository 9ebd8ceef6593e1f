// The control list: the built-in set, the key configuration read in layers (the player's
// file over the archive's defaults over the built-in set), damaged files, the write at exit,
// and the shipped default configuration.
#include "battle/control/steuerungliste.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "battle/computer/cpusteuerung.h"
#include "battle/control/humansteuerung.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "platform/text.h"
#include "support/kv_fixture.h"
#include "support/null_engine.h"
#include "support/temp_dir.h"
#include "support/user_folder.h"

namespace {

HumanSteuerung* Human(const SteuerungListe& list, std::u16string_view name) {
  return dynamic_cast<HumanSteuerung*>(list.FindByName(name));
}
CPUSteuerung* Cpu(const SteuerungListe& list, std::u16string_view name) {
  return dynamic_cast<CPUSteuerung*>(list.FindByName(name));
}
std::vector<std::u16string> Names(const SteuerungListe& list) {
  std::vector<std::u16string> out;
  for (const auto& c : list.Controls()) out.push_back(c->GetName());
  return out;
}

// A game-wide object on a context of its own, in a fresh per-user folder.
struct Globals {
  Globals() { StartGameContext(context); }
  std::filesystem::path KeyConfig() const {
    return std::filesystem::path(platform::U16ToUtf8(context.UserFilePath(u"keyconfig.cfg")));
  }
  void WriteKeyConfig(const std::string& bytes) const {
    std::ofstream(KeyConfig(), std::ios::binary) << bytes;
  }
  // Starts the game-wide object and loads its settings (and so the key configuration).
  MyGlobals& Start() {
    globals = std::make_unique<MyGlobals>(&context);
    globals->LoadSettings();
    return *globals;
  }

  UserFolder folder;
  APIContext context;
  std::unique_ptr<MyGlobals> globals;
};

}  // namespace

TEST(SteuerungListe, BuiltInSetAndLookupByExactName) {
  SteuerungListe list(nullptr);
  EXPECT_EQ(Names(list),
            (std::vector<std::u16string>{u"DEFAULT", u"CPU_LEICHT", u"CPU_MITTEL", u"CPU_SCHWER"}));
  ASSERT_NE(Human(list, u"DEFAULT"), nullptr);
  EXPECT_EQ(list.GetActive(), list.FindByName(u"DEFAULT"));
  EXPECT_NE(Cpu(list, u"CPU_SCHWER"), nullptr);
  EXPECT_EQ(list.FindByName(u"default"), nullptr);
  EXPECT_EQ(list.FindByName(u"NOBODY"), nullptr);
  EXPECT_EQ(Cpu(list, u"CPU_LEICHT")->movement, 1.0);
  EXPECT_EQ(Human(list, u"DEFAULT")->Binding(Aktion::kCameraDrag).mouseButtons, (std::vector<int32_t>{2}));
}

TEST(SteuerungListe, PlayersFileOverDefaultsOverBuiltIn) {
  SteuerungListe list(nullptr);
  Steuerung* const human = list.FindByName(u"DEFAULT");
  // The defaults move fire to Return and make the middle opponent walk less.
  list.ReadKeyconfig(
      ParseBody(u"<HUMANSTEUERUNG> <NAME> \"DEFAULT\" <\\NAME>"
                u"<TASTE> <STEUERUNG> \"4\" <\\STEUERUNG> <KEYS> \"28\" <\\KEYS> <\\TASTE>"
                u"<\\HUMANSTEUERUNG>"
                u"<CPUSTEUERUNG> <NAME> \"CPU_MITTEL\" <\\NAME> <BEWEGUNG> \"0.5\" <\\BEWEGUNG>"
                u"<\\CPUSTEUERUNG>",
                u"Keyconfig")
          .get());
  // The player's file: walking left on K only, a second player, a cut-off opponent block,
  // and an opponent of a name only the player has.
  list.ReadKeyconfig(
      ParseBody(u"<HUMANSTEUERUNG> <NAME> \"DEFAULT\" <\\NAME>"
                u"<TASTE> <STEUERUNG> \"0\" <\\STEUERUNG> <KEYS> \"37\" <\\KEYS> <\\TASTE>"
                u"<\\HUMANSTEUERUNG>"
                u"<HUMANSTEUERUNG> <NAME> \"ZWEI\" <\\NAME> <\\HUMANSTEUERUNG>"
                u"<CPUSTEUERUNG> <NAME> \"CPU_MITTEL\" <\\NAME> <PAUSE> \"9\" <\\PAUSE> <\\CPUSTEUERUNG>"
                u"<CPUSTEUERUNG> <NAME> \"CPU_EIGEN\" <\\NAME> <\\CPUSTEUERUNG>",
                u"Keyconfig")
          .get());
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"DEFAULT", u"CPU_LEICHT", u"CPU_MITTEL", u"CPU_SCHWER",
                                                      u"ZWEI", u"CPU_EIGEN"}));
  // The control keeps its identity, so whoever holds it sees the new bindings.
  EXPECT_EQ(list.FindByName(u"DEFAULT"), human);
  EXPECT_EQ(list.GetActive(), human);
  const HumanSteuerung* h = Human(list, u"DEFAULT");
  EXPECT_EQ(h->Binding(Aktion::kLeft).keys, (std::vector<uint8_t>{37}));
  EXPECT_EQ(h->Binding(Aktion::kFire).keys, (std::vector<uint8_t>{28}));
  EXPECT_EQ(h->Binding(Aktion::kRight).keys, (std::vector<uint8_t>{205, 32}));
  EXPECT_EQ(Human(list, u"ZWEI")->Binding(Aktion::kFire).keys, (std::vector<uint8_t>{57}));
  const CPUSteuerung* mittel = Cpu(list, u"CPU_MITTEL");
  EXPECT_EQ(mittel->movement, 0.5);
  EXPECT_EQ(mittel->pause, (std::array<double, 2>{9.0, 3.0}));
  EXPECT_NE(Cpu(list, u"CPU_EIGEN"), nullptr);

  // A block of the other kind replaces the control of that name in its place.
  list.ReadKeyconfig(ParseBody(u"<CPUSTEUERUNG> <NAME> \"ZWEI\" <\\NAME> <\\CPUSTEUERUNG>", u"K").get());
  EXPECT_NE(Cpu(list, u"ZWEI"), nullptr);
  EXPECT_EQ(Names(list)[4], u"ZWEI");

  // No document, or one without controls, changes nothing.
  list.ReadKeyconfig(nullptr);
  list.ReadKeyconfig(ParseBody(u"<SOMETHING> \"1\" <\\SOMETHING>").get());
  EXPECT_EQ(list.Controls().size(), 6u);
}

TEST(SteuerungListe, WrittenConfigurationReadsBackTheSame) {
  SteuerungListe list(nullptr);
  Human(list, u"DEFAULT")->Binding(Aktion::kJump).joyButtons = {{0, 1}};
  Cpu(list, u"CPU_LEICHT")->weapons = {u"Bazooka"};
  KVNode root(u"Keyconfig");
  list.WriteKeyconfig(&root);
  ASSERT_EQ(root.Children().size(), 4u);
  EXPECT_EQ(root.Children()[0]->Name(), u"HUMANSTEUERUNG");
  EXPECT_EQ(root.Children()[0]->CountChildren(u"TASTE"), 25u);
  EXPECT_EQ(root.Children()[3]->Name(), u"CPUSTEUERUNG");

  SteuerungListe back(nullptr);
  back.ReadKeyconfig(ParseKVText(WriteKVText(root)).get());
  KVNode again(u"Keyconfig");
  back.WriteKeyconfig(&again);
  EXPECT_EQ(WriteKVText(again), WriteKVText(root));
}

TEST(SteuerungListe, WrittenOnceAtExitAndReadAtStart) {
  Globals g;
  {
    MyGlobals& globals = g.Start();
    Human(*globals.GetSteuerungListe(), u"DEFAULT")->Binding(Aktion::kFire).keys = {29};
    g.globals.reset();
  }
  ASSERT_TRUE(std::filesystem::exists(g.KeyConfig()));
  std::ifstream in(g.KeyConfig(), std::ios::binary);
  char bom[2] = {};
  in.read(bom, 2);
  EXPECT_EQ(uint8_t(bom[0]), 0xFF);
  EXPECT_EQ(uint8_t(bom[1]), 0xFE);
  auto file = LoadKVFile(platform::Utf8ToU16(g.KeyConfig().string()));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Name(), u"Keyconfig");
  // No temporary file is left beside it.
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(g.KeyConfig().parent_path()))
    entries += e.path().filename().string().rfind("keyconfig", 0) == 0;
  EXPECT_EQ(entries, 1u);

  // It holds what the player changed: the one action bound otherwise, no opponent.
  ASSERT_EQ(file->CountChildren(u"HUMANSTEUERUNG"), 1u);
  EXPECT_EQ(file->GetChild(0, u"HUMANSTEUERUNG")->CountChildren(u"TASTE"), 1u);
  EXPECT_EQ(file->CountChildren(u"CPUSTEUERUNG"), 0u);

  MyGlobals& again = g.Start();
  EXPECT_EQ(Human(*again.GetSteuerungListe(), u"DEFAULT")->Binding(Aktion::kFire).keys,
            (std::vector<uint8_t>{29}));
  // Nothing changed in this run: the file is not written again (a write is a new file
  // renamed over the old one).
  struct stat first {};
  ASSERT_EQ(::stat(g.KeyConfig().c_str(), &first), 0);
  g.globals.reset();
  struct stat second {};
  ASSERT_EQ(::stat(g.KeyConfig().c_str(), &second), 0);
  EXPECT_EQ(first.st_ino, second.st_ino);
}

TEST(SteuerungListe, NothingChangedWritesNoFile) {
  Globals g;
  g.Start();
  g.globals.reset();
  EXPECT_FALSE(std::filesystem::exists(g.KeyConfig()));
}

TEST(SteuerungListe, DamagedPlayersFileFallsBackForWhatItLost) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string whole =
      "<>\n \t<\\>\n<Keyconfig>\n<HUMANSTEUERUNG> <NAME> \"DEFAULT\" <\\NAME>\n"
      "<TASTE> <STEUERUNG> \"0\" <\\STEUERUNG> <KEYS> \"37\" <\\KEYS> <\\TASTE>\n"
      "<TASTE> <STEUERUNG> \"1\" <\\STEUERUNG> <KEYS> \"38\" <\\KEYS> <\\TASTE>\n"
      "<\\HUMANSTEUERUNG>\n<\\Keyconfig>\n";
  std::string binary;
  for (int i = 0; i < 600; ++i) binary.push_back(char((i * 37 + 11) & 0xFF));
  const Case cases[] = {
      {"cut inside the second block", whole.substr(0, whole.find("\"38\""))},
      {"binary", binary},
      {"empty", ""},
      {"header only", "<>\n \t<\\>\n"},
      {"another document", "<>\n \t<\\>\n<Config> <\\Config>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Globals g;
    g.WriteKeyConfig(c.bytes);
    MyGlobals& globals = g.Start();
    const SteuerungListe& list = *globals.GetSteuerungListe();
    ASSERT_NE(list.GetActive(), nullptr);
    const HumanSteuerung* h = Human(list, u"DEFAULT");
    ASSERT_NE(h, nullptr);
    if (c.bytes == cases[0].bytes) {
      EXPECT_EQ(h->Binding(Aktion::kLeft).keys, (std::vector<uint8_t>{37}));
    }
    EXPECT_EQ(h->Binding(Aktion::kFire).keys, (std::vector<uint8_t>{57}));
    EXPECT_NE(Cpu(list, u"CPU_SCHWER"), nullptr);
    // At exit the damaged file is set aside whole and gives way to a sound one.
    testing::internal::CaptureStderr();
    g.globals.reset();
    const std::string said = testing::internal::GetCapturedStderr();
    std::ifstream bad(g.KeyConfig().string() + ".bad", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), c.bytes);
    EXPECT_NE(said.find("keyconfig.cfg.bad"), std::string::npos) << said;
    auto file = LoadKVFile(platform::Utf8ToU16(g.KeyConfig().string()));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Name(), u"Keyconfig");
    EXPECT_EQ(file->CountChildren(u"CPUSTEUERUNG"), 0u);
  }
}

// A file that cannot be read (a folder in its place, one far too large) is kept as it is,
// whatever happens: the player's bindings in it are never replaced by the defaults.
TEST(SteuerungListe, AnUnreadablePlayersFileIsKept) {
  struct Case {
    const char* what;
    bool folder;
  };
  for (const Case& c : {Case{"a folder", true}, Case{"too large", false}}) {
    SCOPED_TRACE(c.what);
    Globals g;
    std::filesystem::create_directories(g.KeyConfig().parent_path());
    if (c.folder) {
      std::filesystem::create_directories(g.KeyConfig() / "inside");
    } else {
      std::ofstream(g.KeyConfig(), std::ios::binary)
          << "<>\n \t<\\>\n<Keyconfig> <\\Keyconfig>" << std::string(5 << 20, ' ');
    }
    const auto size = c.folder ? 0 : std::filesystem::file_size(g.KeyConfig());
    testing::internal::CaptureStderr();
    MyGlobals& globals = g.Start();
    ASSERT_NE(globals.GetSteuerungListe()->GetActive(), nullptr);
    Human(*globals.GetSteuerungListe(), u"DEFAULT")->Binding(Aktion::kFire).keys = {29};
    g.globals.reset();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("keyconfig.cfg cannot be read"), std::string::npos) << said;
    EXPECT_NE(said.find("key configuration is not saved"), std::string::npos) << said;
    if (c.folder) {
      EXPECT_TRUE(std::filesystem::is_directory(g.KeyConfig() / "inside"));
    } else {
      EXPECT_EQ(std::filesystem::file_size(g.KeyConfig()), size);
    }
    EXPECT_FALSE(std::filesystem::exists(g.KeyConfig().string() + ".bad"));
  }
}

namespace {

// An archive holding a "keyconfig_default.cfg" whose middle opponent walks `movement`.
std::unique_ptr<DataArchive> DefaultsArchive(const TempDir& dir, const char* name, const char* movement) {
  const std::string text =
      std::string("<>\n \t<\\>\n<Keyconfig><CPUSTEUERUNG> <NAME> \"CPU_MITTEL\" <\\NAME> ") +
      "<BEWEGUNG> \"" + movement + "\" <\\BEWEGUNG> <\\CPUSTEUERUNG><\\Keyconfig>";
  EXPECT_TRUE(WriteDataArchive(dir.File(name), {{SteuerungListe::kDefaultFile, {text.begin(), text.end()}}}));
  return DataArchive::Open(dir.File(name));
}

}  // namespace

// The player's file holds what the player changed and nothing of the opponents the game
// ships, so a new version's retuned opponents reach a player who has played before; a file
// written whole by an earlier version is written again with only the player's changes.
TEST(SteuerungListe, RetunedDefaultsReachAPlayerWhoHasPlayedBefore) {
  TempDir dir;
  const std::u16string path = dir.File("keyconfig.cfg");
  auto first = DefaultsArchive(dir, "first.gob", "0.5");
  {
    // An earlier version wrote every control whole.
    SteuerungListe old(first.get());
    Human(old, u"DEFAULT")->Binding(Aktion::kJump).keys = {30};
    KVNode whole(u"Keyconfig");
    old.WriteKeyconfig(&whole);
    ASSERT_TRUE(SaveKVFile(path, whole));
    SteuerungListe list(first.get());
    list.LoadKeyconfig(path);
    EXPECT_EQ(Cpu(list, u"CPU_MITTEL")->movement, 0.5);
    ASSERT_TRUE(list.SaveKeyconfig(path));
  }
  auto file = LoadKVFile(path);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->CountChildren(u"CPUSTEUERUNG"), 0u);
  ASSERT_EQ(file->CountChildren(u"HUMANSTEUERUNG"), 1u);
  EXPECT_EQ(file->GetChild(0, u"HUMANSTEUERUNG")->CountChildren(u"TASTE"), 1u);

  auto retuned = DefaultsArchive(dir, "second.gob", "0.25");
  SteuerungListe list(retuned.get());
  list.LoadKeyconfig(path);
  EXPECT_EQ(Cpu(list, u"CPU_MITTEL")->movement, 0.25);
  EXPECT_EQ(Human(list, u"DEFAULT")->Binding(Aktion::kJump).keys, (std::vector<uint8_t>{30}));
  EXPECT_EQ(Human(list, u"DEFAULT")->Binding(Aktion::kFire).keys, (std::vector<uint8_t>{57}));

  // An opponent the player tuned by hand differs from the defaults and is kept whole.
  Cpu(list, u"CPU_SCHWER")->movement = 0.125;
  ASSERT_TRUE(list.SaveKeyconfig(path));
  file = LoadKVFile(path);
  ASSERT_EQ(file->CountChildren(u"CPUSTEUERUNG"), 1u);
  std::u16string name;
  file->GetChild(0, u"CPUSTEUERUNG")->Read(u"NAME", name);
  EXPECT_EQ(name, u"CPU_SCHWER");
  SteuerungListe back(retuned.get());
  back.LoadKeyconfig(path);
  EXPECT_EQ(Cpu(back, u"CPU_SCHWER")->movement, 0.125);
  EXPECT_EQ(Cpu(back, u"CPU_MITTEL")->movement, 0.25);
}

// A file an earlier version wrote whole holds the opponents it shipped then; when this
// version ships retuned opponents, the player's bindings are kept and the opponents are the
// new ones, and the file is written again with the player's changes alone.
TEST(SteuerungListe, AFileWrittenWholeBeforeARetuneKeepsOnlyThePlayersBindings) {
  TempDir dir;
  const std::u16string path = dir.File("keyconfig.cfg");
  auto first = DefaultsArchive(dir, "first.gob", "0.5");
  {
    SteuerungListe old(first.get());
    Human(old, u"DEFAULT")->Binding(Aktion::kJump).keys = {30};
    KVNode whole(u"Keyconfig");
    old.WriteKeyconfig(&whole);
    ASSERT_TRUE(SaveKVFile(path, whole));
  }
  auto retuned = DefaultsArchive(dir, "second.gob", "0.25");
  {
    SteuerungListe list(retuned.get());
    list.LoadKeyconfig(path);
    EXPECT_EQ(Cpu(list, u"CPU_MITTEL")->movement, 0.25);
    EXPECT_EQ(Human(list, u"DEFAULT")->Binding(Aktion::kJump).keys, (std::vector<uint8_t>{30}));
    ASSERT_TRUE(list.SaveKeyconfig(path));
  }
  auto file = LoadKVFile(path);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->CountChildren(u"CPUSTEUERUNG"), 0u);
  ASSERT_EQ(file->CountChildren(u"HUMANSTEUERUNG"), 1u);
  EXPECT_EQ(file->GetChild(0, u"HUMANSTEUERUNG")->CountChildren(u"TASTE"), 1u);
}

// A value of the player's file that does not read leaves that action with the binding it
// had (the default), and says so; the rest of the file still counts.
TEST(SteuerungListe, AValueThatDoesNotReadKeepsTheActionsDefault) {
  struct Case {
    const char* what;
    std::u16string keys;            // the KEYS values given for walking right
    std::vector<uint8_t> expected;  // what walking right is bound to
    const char* said;               // a part of the message, or null for none
  };
  const Case cases[] = {
      {"a word and a number no key has",
       u"\"abc\" \"99999\"",
       {205, 32},
       "\"abc\" of action 1 does not read"},
      {"a number no key has", u"\"99999\"", {205, 32}, "99999 of action 1 names no key"},
      {"a number with a tail", u"\"205x\"", {205, 32}, "\"205x\" of action 1 does not read"},
      {"a fraction", u"\"2.5\"", {205, 32}, "does not read"},
      {"sound keys", u"\" 37 \" \"38\"", {37, 38}, nullptr},
      {"a larger number stands for its low eight bits", u"\"300\"", {44}, nullptr},
      {"no keys at all", u"", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SteuerungListe list(nullptr);
    testing::internal::CaptureStderr();
    list.ReadKeyconfig(
        ParseBody(u"<HUMANSTEUERUNG> <NAME> \"DEFAULT\" <\\NAME>"
                  u"<TASTE> <STEUERUNG> \"1\" <\\STEUERUNG> <KEYS> " +
                      c.keys +
                      u" <\\KEYS> <\\TASTE>"
                      u"<TASTE> <STEUERUNG> \"0\" <\\STEUERUNG> <KEYS> \"75\" <\\KEYS> <\\TASTE>"
                      u"<TASTE> <STEUERUNG> \"abc\" <\\STEUERUNG> <KEYS> \"76\" <\\KEYS> <\\TASTE>"
                      u"<\\HUMANSTEUERUNG>",
                  u"Keyconfig")
            .get());
    const std::string said = testing::internal::GetCapturedStderr();
    const HumanSteuerung* h = Human(list, u"DEFAULT");
    EXPECT_EQ(h->Binding(Aktion::kRight).keys, c.expected);
    if (c.said) {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    // The other actions read on; a block whose action number does not read is no action 0.
    EXPECT_EQ(h->Binding(Aktion::kLeft).keys, (std::vector<uint8_t>{75}));
    EXPECT_NE(said.find("\"abc\" names no action"), std::string::npos) << said;
  }
}

TEST(SteuerungListe, AFileThatCannotBeWrittenKeepsTheOldOne) {
  UserFolder folder;
  APIContext context;
  context.title = u"Krumbolt";
  const std::filesystem::path target(platform::U16ToUtf8(context.UserFilePath(u"keyconfig.cfg")));
  // A folder where the file should be: no rename can replace it.
  std::filesystem::create_directories(target / "keep");
  SteuerungListe list(nullptr);
  Human(list, u"DEFAULT")->Binding(Aktion::kFire).keys = {29};
  EXPECT_FALSE(list.SaveKeyconfig(platform::Utf8ToU16(target.string())));
  EXPECT_TRUE(std::filesystem::is_directory(target / "keep"));
}

// The shipped defaults cut short in the archive: a fault in them is told under their own
// name, a fault in the player's file under its, and the player's file, which holds what
// differs from the defaults, is not written back against defaults that are not whole.
TEST(SteuerungListe, DamagedDefaultsAreNamedAndLeaveThePlayersFileAsItIs) {
  TempDir dir;
  const std::u16string gob = dir.File("keys.gob");
  const std::string defaults =
      "<>\n \t<\\>\n<Keyconfig><HUMANSTEUERUNG><NAME> \"DEFAULT\" <\\NAME>"
      "<TASTE><STEUERUNG> \"4\" <\\STEUERUNG><KEYS> \"99999\" <\\KEYS><\\TASTE>"
      "<TASTE><STEUERUNG> \"0\" <\\STEUERUNG><KEYS> \"30\"";
  ASSERT_TRUE(WriteDataArchive(gob, {{SteuerungListe::kDefaultFile, {defaults.begin(), defaults.end()}}}));
  auto archive = DataArchive::Open(gob);
  ASSERT_NE(archive, nullptr);
  Globals g;
  const std::string mine =
      "<>\n \t<\\>\n<Keyconfig><HUMANSTEUERUNG><NAME> \"DEFAULT\" <\\NAME>"
      "<TASTE><STEUERUNG> \"1\" <\\STEUERUNG><KEYS> \"abc\" <\\KEYS><\\TASTE>"
      "<TASTE><STEUERUNG> \"6\" <\\STEUERUNG><KEYS> \"57\" <\\KEYS><\\TASTE>"
      "<\\HUMANSTEUERUNG><\\Keyconfig>";
  g.WriteKeyConfig(mine);
  const std::u16string path = platform::Utf8ToU16(g.KeyConfig().string());
  testing::internal::CaptureStderr();
  SteuerungListe list(archive.get());
  list.LoadKeyconfig(path);
  Human(list, u"DEFAULT")->Binding(Aktion::kJump).keys = {28};
  EXPECT_FALSE(list.SaveKeyconfig(path));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("keyconfig_default.cfg could not be loaded: it ends inside an open node"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("keyconfig_default.cfg: KEYS value 99999 of action 4 names no key"), std::string::npos)
      << said;
  EXPECT_NE(said.find(g.KeyConfig().string() + ": KEYS value \"abc\" of action 1 does not read"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("keyconfig.cfg: KEYS value 99999"), std::string::npos) << said;
  std::ifstream in(g.KeyConfig(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), mine);
}

TEST(SteuerungListe, ShippedDefaultsBindEveryActionAndTheThreeOpponents) {
  auto archive = OpenShippedArchive();
  ASSERT_TRUE(archive) << "the content archive is built with the tests";
  auto document = LoadKVFromArchive(SteuerungListe::kDefaultFile, archive.get());
  ASSERT_NE(document, nullptr);
  const KVNode* human = document->GetChild(0, u"HUMANSTEUERUNG");
  ASSERT_NE(human, nullptr);
  EXPECT_EQ(human->CountChildren(u"TASTE"), 25u);
  EXPECT_EQ(document->CountChildren(u"CPUSTEUERUNG"), 3u);

  SteuerungListe list(archive.get());
  EXPECT_EQ(Names(list),
            (std::vector<std::u16string>{u"DEFAULT", u"CPU_LEICHT", u"CPU_MITTEL", u"CPU_SCHWER"}));
  // The keyboard and mouse bindings are the built-in ones; the gamepad is added.
  const HumanSteuerung* shipped = Human(list, u"DEFAULT");
  HumanSteuerung builtIn;
  for (int a = 0; a < Aktion::kCount; ++a) {
    SCOPED_TRACE(a);
    const KeyBinding& b = shipped->Binding(a);
    EXPECT_EQ(b.keys, builtIn.Binding(a).keys);
    EXPECT_EQ(b.mouseButtons, builtIn.Binding(a).mouseButtons);
    EXPECT_TRUE(b.mouseAxes.empty());
  }
  EXPECT_EQ(shipped->Binding(Aktion::kLeft).joyAxes, (std::vector<KeyBinding::JoyInput>{{0, 1}}));
  EXPECT_EQ(shipped->Binding(Aktion::kFire).joyButtons, (std::vector<KeyBinding::JoyInput>{{0, 0}}));
  // Each opponent steps its angles forward and pauses no longer than it may.
  for (const char16_t* name : {u"CPU_LEICHT", u"CPU_MITTEL", u"CPU_SCHWER"}) {
    const CPUSteuerung* cpu = Cpu(list, name);
    ASSERT_NE(cpu, nullptr);
    EXPECT_FALSE(cpu->weapons.empty());
    EXPECT_GT(cpu->angles[2], 0.0);
    EXPECT_LT(cpu->angles[0], cpu->angles[1]);
    EXPECT_GT(cpu->angles[0], -90.0);
    EXPECT_LE(cpu->pause[0], cpu->pause[1]);
  }
  EXPECT_GT(Cpu(list, u"CPU_LEICHT")->angles[2], Cpu(list, u"CPU_SCHWER")->angles[2]);
}
