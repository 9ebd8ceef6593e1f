/*
 * Checks WaveFile, which parses RIFF/WAVE bytes from memory or from a data archive entry. The
 * bytes come from the wav support helpers. After a successful open, the format getters describe
 * the "fmt " chunk, and Read or TakeSamples consume the "data" chunk from a shared read position.
 * Close or TakeSamples ends the session, and any call made while nothing is open returns
 * kNotInitialized. A failed open leaves the object closed.
 */
#include "engine/sound/wavefile.h"

#include <gtest/gtest.h>

#include "engine/data/dataarchive.h"
#include "support/temp_dir.h"
#include "support/wav.h"

namespace {

using wav::Bytes;
using wav::Chunk;
using wav::FormatBody;
using wav::Riff;

// Sizes the buffer to what is left, reads once, then trims it to the count actually delivered.
// Failures are reported with EXPECT so the caller still gets a value to compare.
Bytes ReadAll(WaveFile& f) {
  Bytes out(f.Remaining());
  uint32_t n = 0;
  EXPECT_EQ(f.Read(out.data(), uint32_t(out.size()), &n), WaveFile::kOk);
  out.resize(n);
  return out;
}

}  // namespace

TEST(WaveFile, ReadsPcmFiles) {
  struct Case {
    uint16_t channels, bits;
    uint32_t rate;
  };
  // The cases cover mono and stereo, 8-bit and 16-bit samples, and three rates.
  for (Case c : {Case{1, 8, 11025}, Case{2, 16, 44100}, Case{1, 16, 22050}}) {
    Bytes samples = wav::Tone(101, c.channels, c.bits, c.rate);
    Bytes file = wav::Pcm(c.channels, c.rate, c.bits, samples);
    WaveFile f;
    ASSERT_EQ(f.OpenMemory(file.data(), file.size()), WaveFile::kOk);
    EXPECT_EQ(f.FormatTag(), 1);
    EXPECT_EQ(f.Channels(), c.channels);
    EXPECT_EQ(f.SamplesPerSec(), c.rate);
    EXPECT_EQ(f.BitsPerSample(), c.bits);
    // BlockAlign is the byte size of one frame. For example, the stereo 16-bit case gives 2 * 16 /
    // 8 = 4.
    EXPECT_EQ(f.BlockAlign(), c.channels * c.bits / 8);
    // PCM gets an extra-byte count of 0 after the 16-byte head.
    EXPECT_EQ(f.FormatBlock().size(), 18u);
    EXPECT_EQ(f.ExtraSize(), 0);
    EXPECT_EQ(f.DataSize(), samples.size());
    EXPECT_EQ(ReadAll(f), samples);
  }
}

TEST(WaveFile, FindsChunksInAnyOrderAndSkipsPadding) {
  Bytes samples = wav::Tone(30, 1, 16);
  // "data" before "fmt ", an odd-sized chunk (padded) in between, trailing bytes after the RIFF.
  Bytes file = Riff({Chunk("LIST", Bytes(7, 'x')), Chunk("data", samples), Chunk("junk", Bytes(3, 0)),
                     Chunk("fmt ", FormatBody(1, 1, 8000, 16))});
  // Bytes after the RIFF body must be ignored, not read as a chunk.
  file.insert(file.end(), {'t', 'a', 'i', 'l'});
  WaveFile f;
  ASSERT_EQ(f.OpenMemory(file.data(), file.size()), WaveFile::kOk);
  EXPECT_EQ(f.SamplesPerSec(), 8000u);
  EXPECT_EQ(ReadAll(f), samples);
}

TEST(WaveFile, KeepsExtraBytesOfOtherFormats) {
  Bytes extra = {1, 2, 3, 4};
  // Format tag 2 with four extra bytes.
  Bytes file = Riff({Chunk("fmt ", FormatBody(2, 1, 22050, 4, &extra)), Chunk("data", Bytes(10, 9))});
  WaveFile f;
  ASSERT_EQ(f.OpenMemory(file.data(), file.size()), WaveFile::kOk);
  EXPECT_EQ(f.FormatTag(), 2);
  EXPECT_EQ(f.ExtraSize(), 4);
  // 16 head bytes, 2 bytes of extra-size count and the 4 extra bytes make 22, so the extras start
  // at offset 18.
  ASSERT_EQ(f.FormatBlock().size(), 22u);
  EXPECT_EQ(Bytes(f.FormatBlock().begin() + 18, f.FormatBlock().end()), extra);

  // A non-PCM format chunk of only 16 bytes has no extra bytes, not the next chunk's header.
  Bytes shortFmt = Riff({Chunk("fmt ", FormatBody(3, 1, 22050, 32)), Chunk("data", Bytes(8, 1))});
  // Opening again on the same object replaces the earlier parse.
  ASSERT_EQ(f.OpenMemory(shortFmt.data(), shortFmt.size()), WaveFile::kOk);
  EXPECT_EQ(f.ExtraSize(), 0);
  EXPECT_EQ(f.FormatBlock().size(), 18u);
}

TEST(WaveFile, ReadsNoMoreThanTheRemainingData) {
  Bytes samples = {1, 2, 3, 4, 5, 6};
  Bytes file = wav::Pcm(1, 8000, 8, samples);
  WaveFile f;
  ASSERT_EQ(f.OpenMemory(file.data(), file.size()), WaveFile::kOk);
  uint8_t buf[16] = {};
  uint32_t n = 0;
  // Of the 6 bytes, the first read takes 4. The second read asks for 10 but gets only the
  // remaining 2, which are bytes 5 and 6. A third read returns kOk with a count of 0.
  ASSERT_EQ(f.Read(buf, 4, &n), WaveFile::kOk);
  EXPECT_EQ(n, 4u);
  ASSERT_EQ(f.Read(buf, 10, &n), WaveFile::kOk);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(buf[0], 5);
  EXPECT_EQ(buf[1], 6);
  ASSERT_EQ(f.Read(buf, 10, &n), WaveFile::kOk);
  EXPECT_EQ(n, 0u);
  // A null buffer or a null count pointer is rejected before any reading.
  EXPECT_EQ(f.Read(nullptr, 1, &n), WaveFile::kInvalidArg);
  EXPECT_EQ(f.Read(buf, 1, nullptr), WaveFile::kInvalidArg);
  EXPECT_EQ(f.Close(), WaveFile::kOk);
  // After Close, both Read and a second Close report that nothing is open.
  EXPECT_EQ(f.Read(buf, 1, &n), WaveFile::kNotInitialized);
  EXPECT_EQ(f.Close(), WaveFile::kNotInitialized);
}

TEST(WaveFile, HandsOverTheUnreadSamplesAndCloses) {
  const Bytes samples = wav::Tone(30, 1, 16);
  // The data chunk between others, before the format, with padding and bytes after the RIFF.
  Bytes file = Riff({Chunk("LIST", Bytes(7, 'x')), Chunk("data", samples), Chunk("junk", Bytes(3, 0)),
                     Chunk("fmt ", FormatBody(1, 1, 8000, 16))});
  file.insert(file.end(), {'t', 'a', 'i', 'l'});
  struct Case {
    uint32_t readFirst;
    size_t left;
  };
  // Handing over happens after reading none, some and all of the samples. In the middle case the 5
  // bytes already read are left out of what is handed over.
  for (Case c : {Case{0, samples.size()}, Case{5, samples.size() - 5}, Case{uint32_t(samples.size()), 0}}) {
    WaveFile f;
    ASSERT_EQ(f.OpenMemory(file.data(), file.size()), WaveFile::kOk);
    Bytes first(samples.size());
    uint32_t n = 0;
    ASSERT_EQ(f.Read(first.data(), c.readFirst, &n), WaveFile::kOk);
    const Bytes rest = f.TakeSamples();
    EXPECT_EQ(rest, Bytes(samples.begin() + std::ptrdiff_t(samples.size() - c.left), samples.end()))
        << "after " << c.readFirst << " bytes read";
    // TakeSamples also closes the file.
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.Close(), WaveFile::kNotInitialized);
    // Nothing open: nothing to hand over.
    EXPECT_TRUE(f.TakeSamples().empty());
  }
}

TEST(WaveFile, RejectsDamagedFiles) {
  Bytes fmt = Chunk("fmt ", FormatBody(1, 2, 22050, 16));
  Bytes data = Chunk("data", wav::Tone(64, 2, 16));
  Bytes good = Riff({fmt, data});
  Bytes extra = {1, 2};
  Bytes adpcm = FormatBody(2, 1, 22050, 4, &extra);
  // Byte 16 of the format body is the low byte of its extra-size count.
  adpcm[16] = 40;  // claims more extra bytes than the chunk holds

  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"shorter than the RIFF head", Bytes(good.begin(), good.begin() + 11)},
      {"not RIFF",
       [&] {
         Bytes b = good;
         b[3] = 'X';
         return b;
       }()},
      {"not WAVE",
       [&] {
         Bytes b = good;
         b[8] = 'A';
         return b;
       }()},
      {"truncated in the samples", Bytes(good.begin(), good.end() - 10)},
      {"truncated in the format head", Bytes(good.begin(), good.begin() + 20)},
      {"RIFF larger than the file", Riff({fmt, data}, int64_t(good.size()))},
      {"RIFF size below its form type", Riff({fmt, data}, 2)},
      {"no format chunk", Riff({data})},
      {"no data chunk", Riff({fmt})},
      {"format chunk under 16 bytes", Riff({Chunk("fmt ", Bytes(14, 1)), data})},
      {"data chunk larger than the file", Riff({fmt, Chunk("data", Bytes(8, 0), 0x10000)})},
      {"data size 0xFFFFFFFF", Riff({fmt, Chunk("data", Bytes(8, 0), 0xFFFFFFFFll)})},
      {"format chunk past the end", Riff({Chunk("fmt ", FormatBody(1, 1, 8000, 8), 4000)})},
      {"extra bytes past the format chunk", Riff({Chunk("fmt ", adpcm), data})},
      {"huge chunk hides the format", Riff({Chunk("LIST", Bytes(4, 0), 0x7FFFFFF0), fmt, data})},
  };
  // Every damaged input must give kFail, leave the object closed and make Read report
  // kNotInitialized.
  for (const Case& c : cases) {
    WaveFile f;
    EXPECT_EQ(f.OpenMemory(c.bytes.data(), c.bytes.size()), WaveFile::kFail) << c.what;
    EXPECT_FALSE(f.IsOpen()) << c.what;
    uint8_t buf[4];
    uint32_t n = 0;
    EXPECT_EQ(f.Read(buf, 4, &n), WaveFile::kNotInitialized) << c.what;
  }
}

TEST(WaveFile, OpensArchiveEntries) {
  TempDir dir;
  Bytes samples = wav::Tone(20, 1, 8);
  ASSERT_TRUE(WriteDataArchive(dir.File("s.gob"), {{u"sounds\\klick.wav", wav::Pcm(1, 8000, 8, samples)},
                                                   {u"sounds\\bad.wav", {'R', 'I', 'F', 'F'}}}));
  auto archive = DataArchive::Open(dir.File("s.gob"));
  ASSERT_TRUE(archive);
  WaveFile f;
  // The name differs in case from the stored one, so lookup ignores case.
  ASSERT_EQ(f.Open(archive.get(), u"SOUNDS\\Klick.wav"), WaveFile::kOk);
  EXPECT_EQ(ReadAll(f), samples);
  EXPECT_EQ(f.Open(archive.get(), u"sounds\\missing.wav"), WaveFile::kFail);
  // An entry holding only the RIFF tag fails parsing, like the damaged buffers above.
  EXPECT_EQ(f.Open(archive.get(), u"sounds\\bad.wav"), WaveFile::kFail);
  // A null name is an argument error, while a null archive is an ordinary open failure.
  EXPECT_EQ(f.Open(archive.get(), nullptr), WaveFile::kInvalidArg);
  EXPECT_EQ(f.Open(nullptr, u"sounds\\klick.wav"), WaveFile::kFail);
}
