#include "platform/image.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <string>
#include <utility>

namespace {

std::vector<uint8_t> EncodePng(int w, int h, int channels, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* bytes, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
      },
      &out, w, h, channels, data.data(), w * channels);
  return out;
}

uint32_t Crc32(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A chunk put in right after the header chunk (signature 8 bytes, header chunk 25).
void InsertChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> chunk;
  for (int shift : {24, 16, 8, 0}) chunk.push_back(uint8_t(body.size() >> shift));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  const uint32_t crc = Crc32(chunk.data() + 4, chunk.size() - 4);
  for (int shift : {24, 16, 8, 0}) chunk.push_back(uint8_t(crc >> shift));
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());
}

// What stb_image itself reads from the file, as 0xAARRGGBB words.
std::vector<uint32_t> StbWords(const std::vector<uint8_t>& file) {
  int w = 0, h = 0, channels = 0;
  unsigned char* rgba = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 4);
  std::vector<uint32_t> words;
  for (int i = 0; rgba && i < w * h; ++i) {
    const unsigned char* p = rgba + i * 4;
    words.push_back(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
  }
  stbi_image_free(rgba);
  return words;
}

}  // namespace

TEST(Image, EveryPngReadsAsStbImageReadsIt) {
  // Our tools' plain RGB and RGBA files take a faster way than the rest; every file must come
  // out the same either way, to the bit.
  const int w = 37, h = 23;
  std::vector<uint8_t> noise;
  uint32_t v = 2463534242u;
  for (int i = 0; i < w * h * 4; ++i) {
    v ^= v << 13, v ^= v >> 17, v ^= v << 5;
    noise.push_back(uint8_t(v >> 7));
  }
  struct Case {
    std::string name;
    std::vector<uint8_t> png;
  };
  std::vector<Case> cases;
  for (int channels : {4, 3, 2, 1})
    cases.push_back({std::to_string(channels) + " channels", EncodePng(w, h, channels, noise)});
  // An RGB file with a transparent colour: the first pixel's.
  cases.push_back({"rgb with a transparent colour", EncodePng(w, h, 3, noise)});
  InsertChunk(cases.back().png, "tRNS", {0, noise[0], 0, noise[1], 0, noise[2]});
  // A damaged checksum of the picture data, which stb_image does not check.
  cases.push_back({"damaged checksum", EncodePng(w, h, 4, noise)});
  std::vector<uint8_t>& damaged = cases.back().png;
  damaged[damaged.size() - 12 - 1] ^= 0x5A;  // the last byte of the data chunk's CRC, before IEND
  // A damaged checksum of the compressed stream inside a data chunk whose CRC is right.
  cases.push_back({"damaged stream checksum", EncodePng(w, h, 4, noise)});
  std::vector<uint8_t>& stream = cases.back().png;
  const size_t crcAt = stream.size() - 12 - 4;  // the data chunk's CRC, before IEND
  stream[crcAt - 1] ^= 0x5A;                    // the stream's last byte: its checksum's
  size_t chunkAt = 8;
  while (chunkAt + 8 <= stream.size() && std::string(stream.begin() + ptrdiff_t(chunkAt) + 4,
                                                     stream.begin() + ptrdiff_t(chunkAt) + 8) != "IDAT") {
    const size_t length = size_t(stream[chunkAt]) << 24 | size_t(stream[chunkAt + 1]) << 16 |
                          size_t(stream[chunkAt + 2]) << 8 | stream[chunkAt + 3];
    chunkAt += 12 + length;
  }
  ASSERT_EQ(chunkAt + 8 +
                (size_t(stream[chunkAt]) << 24 | size_t(stream[chunkAt + 1]) << 16 |
                 size_t(stream[chunkAt + 2]) << 8 | stream[chunkAt + 3]),
            crcAt)
      << "the fixture has one data chunk, last";
  const uint32_t crc = Crc32(stream.data() + chunkAt + 4, crcAt - chunkAt - 4);
  for (int k = 0; k < 4; ++k) stream[crcAt + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
  for (const Case& c : cases) {
    const std::vector<uint32_t> expected = StbWords(c.png);
    ASSERT_EQ(expected.size(), size_t(w * h)) << c.name;
    if (c.name == "rgb with a transparent colour") {
      EXPECT_EQ(expected[0] >> 24, 0u) << "the fixture is keyed";
    }
    auto image = platform::DecodeImage(c.png.data(), c.png.size());
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->pixels, expected) << c.name;
    std::vector<uint32_t> into(size_t(w * h), 0x12345678u);
    ASSERT_TRUE(platform::DecodeImageInto(c.png.data(), c.png.size(), w, h, into.data())) << c.name;
    EXPECT_EQ(into, expected) << c.name;
    EXPECT_FALSE(platform::DecodeImageInto(c.png.data(), c.png.size(), w + 1, h, into.data())) << c.name;
    // A band of rows lands where the whole picture has it, and nothing else is written.
    for (const auto& [first, end] :
         {std::pair{0, 5}, std::pair{9, 17}, std::pair{20, h}, std::pair{-3, 99}}) {
      std::vector<uint32_t> band(size_t(w * h), 0x12345678u);
      ASSERT_TRUE(platform::DecodeImageRowsInto(c.png.data(), c.png.size(), w, h, first, end, band.data()))
          << c.name << " " << first;
      for (int y = 0; y < h; ++y) {
        const bool inside = y >= first && y < end;
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(band[size_t(y * w + x)], inside ? expected[size_t(y * w + x)] : 0x12345678u)
              << c.name << " rows " << first << ".." << end << " at " << x << "," << y;
      }
    }
  }
}

TEST(Image, DecodesToArgbWithOpaqueAlphaWhenThereIsNone) {
  // RGB without alpha.
  std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
  auto png = EncodePng(2, 2, 3, rgb);
  auto image = platform::DecodeImage(png.data(), png.size());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->pixels, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0A141E}));
  // Straight alpha is kept as it is.
  std::vector<uint8_t> rgba = {200, 100, 50, 0, 1, 2, 3, 128};
  png = EncodePng(2, 1, 4, rgba);
  image = platform::DecodeImage(png.data(), png.size());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels, (std::vector<uint32_t>{0x00C86432, 0x80010203}));
}

TEST(Image, RefusesWhatIsNoImage) {
  std::string error;
  const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  EXPECT_FALSE(platform::DecodeImage(junk, sizeof(junk), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(platform::DecodeImage(nullptr, 0));
  auto png = EncodePng(2, 2, 3, std::vector<uint8_t>(12, 7));
  png.resize(png.size() / 2);  // truncated
  EXPECT_FALSE(platform::DecodeImage(png.data(), png.size()));
}

TEST(Image, ResamplingKeepsFlatColoursAndEdges) {
  platform::Image flat{3, 5, std::vector<uint32_t>(15, 0x80402010)};
  platform::Image up = platform::Resample(flat, 4, 8);
  EXPECT_EQ(up.width, 4);
  EXPECT_EQ(up.height, 8);
  for (uint32_t p : up.pixels) EXPECT_EQ(p, 0x80402010u);
  // A black-to-white ramp stays monotonic with black and white ends.
  platform::Image ramp{3, 1, {0xFF000000, 0xFF808080, 0xFFFFFFFF}};
  platform::Image wide = platform::Resample(ramp, 4, 1);
  EXPECT_EQ(wide.pixels.front(), 0xFF000000u);
  EXPECT_EQ(wide.pixels.back(), 0xFFFFFFFFu);
  for (size_t i = 1; i < wide.pixels.size(); ++i) EXPECT_GE(wide.pixels[i] & 0xFF, wide.pixels[i - 1] & 0xFF);
}
