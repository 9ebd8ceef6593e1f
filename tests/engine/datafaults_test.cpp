// Data files that fail to load say so once on stderr, with the file and the reason; entries
// above the size limit of their kind are refused instead of read whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/data/contentlimits.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/textureload.h"
#include "engine/sound/wavefile.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(DataFaults, EachFailingFileIsNamedOnceWithItsReason) {
  TempDir dir;
  const std::u16string path = dir.File("faults.gob");
  std::vector<uint8_t> huge = Bytes("<>\n \t<\\>\n<ROOT> <\\ROOT>");
  huge.resize(content::kMaxDocumentBytes + 1, ' ');
  ASSERT_TRUE(WriteDataArchive(path, {{u"fine.ani", Bytes("<>\n \t<\\>\n<ROOT> <\\ROOT>")},
                                      {u"headless.ani", Bytes("\x13\x9a\xfe garbage")},
                                      {u"huge.wst", huge},
                                      {u"noise.png", Bytes("\x89PNG not really")},
                                      {u"noise.wav", Bytes("RIFF....WAVEjunk")}}));
  auto archive = DataArchive::Open(path);
  ASSERT_NE(archive, nullptr);

  testing::internal::CaptureStderr();
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_NE(LoadKVFromArchive(u"fine.ani", archive.get()), nullptr);
    // A missing name is an answer for callers that try several, not a fault.
    EXPECT_EQ(LoadKVFromArchive(u"absent.ani", archive.get()), nullptr);
    LoadKVFromArchive(u"headless.ani", archive.get());
    EXPECT_EQ(LoadKVFromArchive(u"huge.wst", archive.get()), nullptr);
    platform::TexturePtr texture;
    EXPECT_TRUE(Failed(CreateTextureFromArchive(archive.get(), nullptr, u"noise.png", {}, &texture)));
    WaveFile wave;
    EXPECT_LT(wave.Open(archive.get(), u"noise.wav"), 0);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Occurrences(said, "fine.ani"), 0u) << said;
  EXPECT_EQ(Occurrences(said, "absent.ani"), 0u) << said;
  EXPECT_EQ(Occurrences(said, "headless.ani could not be loaded: no key/value header"), 1u) << said;
  EXPECT_EQ(Occurrences(said, "huge.wst could not be loaded: the entry is larger than"), 1u) << said;
  EXPECT_EQ(Occurrences(said, "noise.png could not be loaded"), 1u) << said;
  EXPECT_EQ(Occurrences(said, "noise.wav could not be loaded"), 1u) << said;
}

// A document that is not whole is named once with what is wrong, and what could be read of it
// is still given; a shipped file the archive lacks is named as well, and the player is shown
// every file named, in the order they were first named.
TEST(DataFaults, DocumentsThatAreNotWholeAndMissingShippedFilesAreNamedOnce) {
  TempDir dir;
  const std::u16string path = dir.File("docs.gob");
  ASSERT_TRUE(WriteDataArchive(
      path,
      {{u"cut.ani", Bytes("<>\n \t<\\>\n<ROOT> <A> \"x\" <\\A> <B> \"y")},
       {u"stray.ani", Bytes("<>\n \t<\\>\n<ROOT> <A> \"x\" <\\Q> <\\ROOT>")},
       {u"whole.ani", Bytes("<>\n \t<\\>\nA note before the root.\n<ROOT> <A> \"x\" <\\A> <\\ROOT>")}}));
  auto archive = DataArchive::Open(path);
  ASSERT_NE(archive, nullptr);
  testing::internal::CaptureStderr();
  for (int twice = 0; twice < 2; ++twice) {
    KVParseStatus status;
    auto cut = LoadKVFromArchive(u"cut.ani", archive.get(), &status);
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(status.cutShort);
    ASSERT_NE(cut->Find(u"A"), nullptr);
    EXPECT_EQ(cut->Find(u"A")->Text(), u"x");
    KVParseStatus strayStatus;
    EXPECT_NE(LoadKVFromArchive(u"stray.ani", archive.get(), &strayStatus), nullptr);
    EXPECT_TRUE(strayStatus.strayEnd);
    KVParseStatus wholeStatus;
    EXPECT_NE(LoadKVFromArchive(u"whole.ani", archive.get(), &wholeStatus), nullptr);
    EXPECT_TRUE(wholeStatus.Whole() && !wholeStatus.strayEnd);
    content::ReportMissing(u"sprache.lng");
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Occurrences(said, "cut.ani could not be loaded: it ends inside an open node"), 1u) << said;
  EXPECT_EQ(Occurrences(said, "stray.ani could not be loaded: an end tag names another node"), 1u) << said;
  EXPECT_EQ(Occurrences(said, "sprache.lng could not be loaded: the archive has no such entry"), 1u) << said;
  EXPECT_EQ(Occurrences(said, "whole.ani"), 0u) << said;
  // What other loads of this process named goes before.
  std::vector<std::u16string> named = content::ReportedFaults();
  ASSERT_GE(named.size(), 3u);
  named.erase(named.begin(), named.end() - 3);
  EXPECT_EQ(named, (std::vector<std::u16string>{u"cut.ani", u"stray.ani", u"sprache.lng"}));
}

TEST(DataFaults, ArchiveEntriesAboveTheirLimitAreRefused) {
  TempDir dir;
  const std::u16string path = dir.File("sizes.gob");
  ASSERT_TRUE(WriteDataArchive(path, {{u"a", std::vector<uint8_t>(1000, 7)}}));
  auto archive = DataArchive::Open(path);
  ASSERT_NE(archive, nullptr);
  EXPECT_FALSE(archive->ReadEntry(u"a", 999));
  auto whole = archive->ReadEntry(u"a", 1000);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 1000u);
}

TEST(DataFaults, LanguageFilesFromTheConfigurationAreReadOnlyWhenRegularAndSmall) {
  // "Loaded_Files" names paths on disk: a device that never ends and a FIFO nobody writes
  // to give nothing at once.
  TempDir dir;
  const std::string fifo = (dir.Path() / "fifo.lng").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& p : {std::string("/dev/zero"), fifo})
    EXPECT_EQ(LoadKVFile(platform::Utf8ToU16(p)), nullptr);
}
