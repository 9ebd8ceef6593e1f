// Loading textures from the archive and from disk.
#include "engine/graphics/textureload.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <fstream>

#include "engine/core/apicontext.h"
#include "engine/data/dataarchive.h"
#include "engine/graphics/apigraphics.h"
#include "platform/text.h"
#include "support/null_engine.h"
#include "support/temp_dir.h"

namespace {

// Builds an in-memory PNG of a w by h image filled with one ARGB colour. The shift order 16, 8, 0,
// 24 writes each pixel as R, G, B, A, so 0x80C08040 becomes the bytes C0 80 40 80.
std::vector<uint8_t> Png(int w, int h, uint32_t argb) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < w * h; ++i)
    for (int shift : {16, 8, 0, 24}) rgba.push_back(uint8_t(argb >> shift));
  std::vector<uint8_t> out;
  // stb calls the lambda once or more with encoded pieces, and each piece is appended to out
  // through the context pointer.
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// Each test gets a fresh temporary archive and a graphics device that Create has already accepted.
class Loading : public ::testing::Test {
 protected:
  void SetUp() override {
    // The entries are a 3x5 half-transparent image, an 8x4 opaque one whose sides are already
    // powers of two, and bytes that are not an image.
    ASSERT_TRUE(WriteDataArchive(dir.File("t.gob"), {{u"tex\\ball.png", Png(3, 5, 0x80C08040)},
                                                     {u"square.png", Png(8, 4, 0xFF00FF00)},
                                                     {u"junk.png", {'n', 'o', 'p', 'e'}}}));
    archive = DataArchive::Open(dir.File("t.gob"));
    ASSERT_NE(archive, nullptr);
    graphics = MakeNullGraphics(context);
    ASSERT_EQ(graphics->Create(), kResultOk);
  }

  TempDir dir;
  std::unique_ptr<DataArchive> archive;
  APIContext context;
  std::unique_ptr<APIGraphics> graphics;
};

}  // namespace

TEST_F(Loading, ArchiveImagesGrowToPowersOfTwoWithAFullMipChain) {
  platform::TexturePtr texture;
  // A leading backslash is dropped before the lookup.
  ASSERT_TRUE(graphics->LoadTexture(&texture, u"\\TEX\\ball.png", archive.get()));
  ASSERT_NE(texture, nullptr);
  // Each side rounds up to the next power of two: 3 becomes 4 and 5 becomes 8.
  EXPECT_EQ(texture->Width(), 4);
  EXPECT_EQ(texture->Height(), 8);
  // The chain halves down to 1x1: 4x8, 2x4, 1x2, 1x1, so four levels.
  EXPECT_EQ(texture->Levels(), 4);
  // A flat colour stays that colour through the resampling, alpha as it was.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(texture->PixelAt(x, y), 0x80C08040u);

  ImageInfo info;
  TextureLoadOptions options;
  options.format = kFormatX8R8G8B8;
  // The name here is lower case while the first load used "TEX", so archive lookup ignores case.
  // info reports the source size, not the padded one.
  ASSERT_EQ(CreateTextureFromArchive(archive.get(), nullptr, u"tex\\ball.png", options, &texture, &info),
            kResultOk);
  EXPECT_EQ(info.width, 3u);
  EXPECT_EQ(info.height, 5u);
  EXPECT_EQ(texture->PixelAt(0, 0), 0xFFC08040u);  // no alpha in this format

  // An image whose sides are already powers of two keeps its size.
  ASSERT_TRUE(graphics->LoadTexture(&texture, u"square.png", archive.get()));
  EXPECT_EQ(texture->Width(), 8);
  EXPECT_EQ(texture->Height(), 4);
  EXPECT_EQ(texture->PixelAt(7, 3), 0xFF00FF00u);
}

TEST_F(Loading, MissingOrBrokenEntriesFailAndLeaveTheOutputAlone) {
  platform::TexturePtr texture;
  ASSERT_TRUE(graphics->LoadTexture(&texture, u"square.png", archive.get()));
  // The raw pointer is kept so the failed loads below can be shown not to replace or reset the
  // texture.
  platform::Texture* before = texture.get();
  EXPECT_FALSE(graphics->LoadTexture(&texture, u"missing.png", archive.get()));
  EXPECT_FALSE(graphics->LoadTexture(&texture, u"junk.png", archive.get()));
  EXPECT_FALSE(graphics->LoadTexture(&texture, u"\\\\square.png", archive.get()));  // only one backslash goes
  EXPECT_EQ(texture.get(), before);
  // Without an archive, an archive name cannot be resolved and the call fails.
  EXPECT_EQ(CreateTextureFromArchive(nullptr, nullptr, u"square.png", {}, &texture), kResultFail);
}

TEST_F(Loading, DiskFilesLoadWithoutAnArchive) {
  auto png = Png(16, 16, 0xFF123456);
  std::ofstream(dir.Path() / "disk.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), long(png.size()));
  platform::TexturePtr texture;
  ASSERT_TRUE(graphics->LoadTexture(&texture, dir.File("disk.png"), nullptr));
  EXPECT_EQ(texture->Width(), 16);
  // 16x16 halves to 8, 4, 2 and 1, which makes five levels.
  EXPECT_EQ(texture->Levels(), 5);
  EXPECT_EQ(texture->PixelAt(15, 15), 0xFF123456u);
  // A missing disk file fails like a missing archive entry.
  EXPECT_FALSE(graphics->LoadTexture(&texture, dir.File("absent.png"), nullptr));
  // Explicit sizes resample to them; a colour key clears matching pixels.
  TextureLoadOptions options;
  options.width = 4;
  options.height = 2;
  options.mipLevels = 1;
  // The key matches the file's only colour, so every pixel is cleared to 0, alpha included.
  options.colorKey = 0xFF123456;
  ASSERT_EQ(CreateTextureFromFile(nullptr, dir.File("disk.png"), options, &texture), kResultOk);
  EXPECT_EQ(texture->Width(), 4);
  EXPECT_EQ(texture->Levels(), 1);
  EXPECT_EQ(texture->PixelAt(0, 0), 0u);
}

TEST(DefaultTextureSize, IsReadFromTheHeaderWhereverItStands) {
  // A picture too large to read whole for its size (its head is enough), and a JPEG whose
  // size comes after a comment longer than that head: found in the whole entry.
  std::vector<uint8_t> noisy;
  // The shift steps scramble the state so the pixels look like noise and the PNG compresses
  // poorly, which the size check below relies on.
  uint32_t v = 2463534242u;
  for (int i = 0; i < 96 * 80; ++i) {
    v ^= v << 13, v ^= v >> 17, v ^= v << 5;
    for (int shift : {0, 8, 16, 24}) noisy.push_back(uint8_t(v >> shift));
  }
  std::vector<uint8_t> png;
  auto append = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  stbi_write_png_to_func(append, &png, 96, 80, 4, noisy.data(), 96 * 4);
  // The file must be larger than 8192 bytes for the head-only path to be the one tested.
  ASSERT_GT(png.size(), 8192u);
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(stbi_write_jpg_to_func(append, &jpeg, 40, 20, 4, noisy.data(), 90));
  // After the start marker: a comment segment of 6000 bytes.
  std::vector<uint8_t> comment{0xFF, 0xFE, uint8_t(6002 >> 8), uint8_t(6002 & 0xFF)};
  comment.resize(comment.size() + 6000, 'k');
  // Offset 2 places the segment right after the JPEG start marker, so the size-bearing segments
  // come after it.
  jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());

  TempDir dir;
  ASSERT_TRUE(
      WriteDataArchive(dir.File("t.gob"), {{u"big.png", png}, {u"late.jpg", jpeg}, {u"junk.png", {}}}));
  auto archive = DataArchive::Open(dir.File("t.gob"));
  ASSERT_NE(archive, nullptr);
  struct Case {
    const char16_t* name;
    bool found;
    int32_t width, height;
  };
  // Sizes round up per side: 96x80 becomes 128x128 and 40x20 becomes 64x32. An empty or absent
  // entry returns false and leaves the outputs at 0.
  for (const Case& c : {Case{u"big.png", true, 128, 128}, Case{u"late.jpg", true, 64, 32},
                        Case{u"junk.png", false, 0, 0}, Case{u"missing.png", false, 0, 0}}) {
    int32_t width = 0, height = 0;
    EXPECT_EQ(ReadDefaultTextureSize(archive.get(), c.name, width, height), c.found)
        << platform::U16ToUtf8(c.name);
    EXPECT_EQ(width, c.width) << platform::U16ToUtf8(c.name);
    EXPECT_EQ(height, c.height) << platform::U16ToUtf8(c.name);
  }
}
