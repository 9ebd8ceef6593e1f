#include "engine/data/dataarchive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/data/kvnode.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace {

using Entries = std::vector<std::pair<std::u16string, std::vector<uint8_t>>>;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string Text(const std::optional<std::vector<uint8_t>>& b) {
  return b ? std::string(b->begin(), b->end()) : "<none>";
}

void WriteRaw(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

TEST(DataArchive, FindsEntriesIgnoringLetterCase) {
  TempDir dir;
  Entries entries = {{u"menu.prt", Bytes("menu")},
                     {u"kampagne\\kampagne.kam", Bytes("campaign")},
                     {u"MENU.PRT", Bytes("shadowed")},
                     {u"\u00E4rger.txt", Bytes("umlaut")},
                     {u"empty", {}}};
  ASSERT_TRUE(WriteDataArchive(dir.File("a.gob"), entries));
  auto archive = DataArchive::Open(dir.File("a.gob"));
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->EntryCount(), 5u);
  // The first of two equal names wins; only A-Z ignore case.
  EXPECT_EQ(Text(archive->ReadEntry(u"MENU.prt")), "menu");
  EXPECT_EQ(Text(archive->ReadEntry(u"KAMPAGNE\\Kampagne.KAM")), "campaign");
  EXPECT_EQ(Text(archive->ReadEntry(u"\u00E4rger.txt")), "umlaut");
  EXPECT_EQ(Text(archive->ReadEntry(u"\u00C4rger.txt")), "<none>");
  EXPECT_EQ(Text(archive->ReadEntry(u"missing")), "<none>");
  EXPECT_EQ(Text(archive->ReadEntry(u"")), "<none>");
  // An absent name leaves the archive usable.
  EXPECT_EQ(Text(archive->ReadEntry(u"menu.prt")), "menu");
  EXPECT_EQ(Text(archive->ReadEntry(u"empty")), "");
  EXPECT_EQ(archive->Find(u"empty")->size, 0u);
}

TEST(DataArchive, RefusesForeignOrBrokenFiles) {
  TempDir dir;
  std::vector<uint8_t> zeroCount = {'G', 'O', 'B', 0, 0, 0, 0, 0};
  WriteRaw(dir.Path() / "zero.gob", zeroCount);
  EXPECT_EQ(DataArchive::Open(dir.File("zero.gob")), nullptr);
  WriteRaw(dir.Path() / "foreign.gob", Bytes("PK\x03\x04xxxxxxxxxxxx"));
  EXPECT_EQ(DataArchive::Open(dir.File("foreign.gob")), nullptr);
  WriteRaw(dir.Path() / "short.gob", Bytes("GOB"));
  EXPECT_EQ(DataArchive::Open(dir.File("short.gob")), nullptr);
  EXPECT_EQ(DataArchive::Open(dir.File("absent.gob")), nullptr);
}

// An archive with nothing that can be found in it is refused as a count of 0 is: only the
// header, or entries that all lie past the end or lack their name's end.
TEST(DataArchive, RefusesADirectoryWithNoUsableEntry) {
  TempDir dir;
  std::vector<uint8_t> headerOnly = {'G', 'O', 'B', 0, 5, 0, 0, 0};
  WriteRaw(dir.Path() / "header.gob", headerOnly);
  EXPECT_EQ(DataArchive::Open(dir.File("header.gob")), nullptr);
  ASSERT_TRUE(WriteDataArchive(dir.File("a.gob"), {{u"past", Bytes("xx")}, {u"noname", Bytes("n")}}));
  auto bytes = *platform::ReadFile(dir.File("a.gob"));
  PutU32(bytes, 8 + 4, 0xFFFFFF00);
  std::memset(bytes.data() + 8 + 268 + 8, 'n', 260);
  WriteRaw(dir.Path() / "broken.gob", bytes);
  EXPECT_EQ(DataArchive::Open(dir.File("broken.gob")), nullptr);
}

// A FIFO (or any other file that is not a regular one) in the archive's place is refused at
// once: opening it for reading would wait for a writer that never comes.
TEST(DataArchive, RefusesAFifoWithoutWaitingForAWriter) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir.Path() / "fifo.gob").c_str(), 0600), 0);
  EXPECT_EQ(DataArchive::Open(dir.File("fifo.gob")), nullptr);
  EXPECT_EQ(DataArchive::Open(platform::Utf8ToU16(dir.Path().string())), nullptr) << "a folder";
}

TEST(DataArchive, SurvivesLyingDirectories) {
  TempDir dir;
  ASSERT_TRUE(WriteDataArchive(dir.File("a.gob"),
                               {{u"good", Bytes("ok")}, {u"huge", Bytes("xx")}, {u"noname", Bytes("n")}}));
  auto bytes = *platform::ReadFile(dir.File("a.gob"));
  // A count far beyond the file, an entry whose data lies past the end, a name without a zero.
  PutU32(bytes, 4, 0x7FFFFFFF);
  PutU32(bytes, 8 + 268 + 4, 0xFFFFFF00);
  std::memset(bytes.data() + 8 + 2 * 268 + 8, 'n', 260);
  WriteRaw(dir.Path() / "b.gob", bytes);
  auto archive = DataArchive::Open(dir.File("b.gob"));
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->EntryCount(), 3u);
  EXPECT_EQ(Text(archive->ReadEntry(u"good")), "ok");
  EXPECT_EQ(Text(archive->ReadEntry(u"huge")), "<none>");
  EXPECT_EQ(Text(archive->ReadEntry(std::u16string(260, u'n'))), "<none>");
  EXPECT_EQ(Text(archive->ReadEntry(std::u16string(259, u'n'))), "<none>");
}

// A whole archive lacks nothing; one cut short names the entries that lie past its end (the
// program refuses it with them), and one whose header claims more entries than its directory
// holds says how many are missing.
TEST(DataArchive, ACutArchiveNamesWhatItLacks) {
  TempDir dir;
  ASSERT_TRUE(WriteDataArchive(
      dir.File("a.gob"), {{u"first", Bytes("1111")}, {u"second", Bytes("2222")}, {u"third", Bytes("3333")}}));
  auto whole = DataArchive::Open(dir.File("a.gob"));
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(whole->IsWhole());
  EXPECT_TRUE(whole->DamagedEntries().empty());

  auto bytes = *platform::ReadFile(dir.File("a.gob"));
  // Cut in the second entry's data: the first is still there, the other two are not.
  WriteRaw(dir.Path() / "cut.gob", std::vector<uint8_t>(bytes.begin(), bytes.end() - 6));
  auto cut = DataArchive::Open(dir.File("cut.gob"));
  ASSERT_NE(cut, nullptr);
  EXPECT_FALSE(cut->IsWhole());
  EXPECT_EQ(cut->DamagedEntries(), (std::vector<std::u16string>{u"second", u"third"}));
  EXPECT_EQ(Text(cut->ReadEntry(u"first")), "1111");

  // A header that claims more entries than the directory holds: the rest were cut off.
  PutU32(bytes, 4, 5);
  WriteRaw(dir.Path() / "claims.gob", bytes);
  auto claims = DataArchive::Open(dir.File("claims.gob"));
  ASSERT_NE(claims, nullptr);
  EXPECT_FALSE(claims->IsWhole());
  EXPECT_EQ(claims->EntriesCutOff(), 2u);
  EXPECT_TRUE(claims->DamagedEntries().empty());
}

TEST(DataArchive, LoadsKeyValueTextFromEntries) {
  TempDir dir;
  // Archive text is taken byte for byte: no CR LF translation for single-byte text.
  std::vector<uint8_t> ansi = Bytes("<>\n \t<\\>\n<R><A> \"x\"\r <\\A><\\R>");
  KVNode root(u"R");
  root.AddChildWith(u"B", u"\u044F");
  auto utf16 = platform::U16ToUtf16LE(WriteKVText(root), true);
  ASSERT_TRUE(WriteDataArchive(dir.File("a.gob"), {{u"ansi.txt", ansi}, {u"wide.txt", utf16}}));
  auto archive = DataArchive::Open(dir.File("a.gob"));
  ASSERT_NE(archive, nullptr);
  auto a = LoadKVFromArchive(u"ANSI.TXT", archive.get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Find(u"A")->Text(), u"x\r");
  auto w = LoadKVFromArchive(u"wide.txt", archive.get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Find(u"B")->Text(), u"\u044F");
  EXPECT_EQ(LoadKVFromArchive(u"absent.txt", archive.get()), nullptr);
  // Without an archive the name is a path on disk.
  WriteRaw(dir.Path() / "disk.txt", ansi);
  auto d = LoadKVFromArchive(dir.File("disk.txt"), nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Find(u"A")->Text(), u"x\r");
}

// The intro and the songs lie where the archive lies: the folder $KRUMBOLT_GOB names comes
// first, then the places the archive itself is looked for; the first place holding the file
// wins, and a name with a folder in it is taken as it is.
TEST(DataArchive, FindsTheFilesPlayedFromDiskWhereTheArchiveLies) {
  TempDir dir;
  const char* saved = std::getenv("KRUMBOLT_GOB");
  const std::string kept = saved ? saved : "";
  const std::u16string exe = platform::ExecutableFolder();
  const std::u16string folder = platform::Utf8ToU16(dir.Path().string());
  struct Case {
    const char* what;
    const char* env;  // null: unset
    std::u16string name;
    std::vector<std::u16string> places;
  };
  const std::string inDir = (dir.Path() / "krumbolt.gob").string();
  const Case cases[] = {
      {"unset",
       nullptr,
       u"intro.wmv",
       {u"intro.wmv", exe + u"/intro.wmv", exe + u"/../share/krumbolt/intro.wmv"}},
      {"empty", "", u"intro.wmv", {u"intro.wmv", exe + u"/intro.wmv", exe + u"/../share/krumbolt/intro.wmv"}},
      {"an archive in a folder",
       inDir.c_str(),
       u"Titlesong1.mp3",
       {folder + u"/Titlesong1.mp3", u"Titlesong1.mp3", exe + u"/Titlesong1.mp3",
        exe + u"/../share/krumbolt/Titlesong1.mp3"}},
      // Named alone, the archive lies in the working directory, which is looked in anyway.
      {"an archive without a folder",
       "mine.gob",
       u"intro.wmv",
       {u"intro.wmv", exe + u"/intro.wmv", exe + u"/../share/krumbolt/intro.wmv"}},
      {"a path", inDir.c_str(), u"/x/y/intro.wmv", {u"/x/y/intro.wmv"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.env) {
      setenv("KRUMBOLT_GOB", c.env, 1);
    } else {
      unsetenv("KRUMBOLT_GOB");
    }
    EXPECT_EQ(DataArchive::FilePlaces(c.name), c.places);
  }

  // Only the archive's folder holds the song: it is found there; nowhere: nothing is.
  setenv("KRUMBOLT_GOB", inDir.c_str(), 1);
  EXPECT_EQ(DataArchive::LocateFile(u"nowhere-song.mp3"), u"");
  WriteRaw(dir.Path() / "nowhere-song.mp3", Bytes("ID3"));
  EXPECT_EQ(DataArchive::LocateFile(u"nowhere-song.mp3"), folder + u"/nowhere-song.mp3");
  if (saved) {
    setenv("KRUMBOLT_GOB", kept.c_str(), 1);
  } else {
    unsetenv("KRUMBOLT_GOB");
  }
}
