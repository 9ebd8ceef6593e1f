// Image decoding through stb_image and tent-filter resampling.
#include "platform/image.h"

#include <png.h>
#include <stb_image.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr int32_t kMaxSide = 16384;

// PNG files of 8-bit RGB or RGBA rows, not interlaced (what our tools write): libpng
// decodes their rows straight into the words, where stb_image would build the whole
// inflated file and then the whole picture in buffers of its own first. Anything else (other
// PNGs, a fault libpng stops at, a big-endian machine) is left to stb_image: false, the
// words then unfinished.
struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t at;
};

void ReadPngBytes(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->at) png_error(png, "cut short");
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

[[noreturn]] void StopPng(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnorePngWarning(png_structp, png_const_charp) {}

bool DecodePlainPng(const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t firstRow,
                    int32_t endRow, uint32_t* out) {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, StopPng, IgnorePngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  PngSource source{data, size, 0};
  // Made before the jump point: a jump back from libpng skips no destructor.
  std::vector<uint32_t> passed(firstRow > 0 ? size_t(width) : 0);
  // Set after the jump point and read after a jump back to it.
  volatile bool done = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &source, ReadPngBytes);
    // Damaged checksums are let through, as the general reader below (which never checks
    // them) lets them through anyway: checking costs a pass over every byte and a damaged
    // file would only be decoded a second time, slower, to the same pixels.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    const int colour = png_get_color_type(png, info);
    const bool plain = png_get_bit_depth(png, info) == 8 &&
                       png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
                       (colour == PNG_COLOR_TYPE_RGBA ||
                        (colour == PNG_COLOR_TYPE_RGB && !png_get_valid(png, info, PNG_INFO_tRNS))) &&
                       png_get_image_width(png, info) == png_uint_32(width) &&
                       png_get_image_height(png, info) == png_uint_32(height);
    if (plain) {
      // Bytes blue, green, red, alpha: the words 0xAARRGGBB; opaque without an alpha channel.
      png_set_bgr(png);
      if (colour == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      png_read_update_info(png, info);
      // The rows above the first wanted one are decoded (each row is filtered against the
      // one before it) into a row of their own; decoding stops after the last wanted row.
      for (int32_t y = 0; y < endRow; ++y)
        png_read_row(
            png, reinterpret_cast<png_bytep>(y < firstRow ? passed.data() : out + size_t(y) * size_t(width)),
            nullptr);
      done = true;
    }
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return done;
}

// The picture decoded by stb_image as RGBA bytes (free with stbi_image_free), or null with the
// reason in error.
unsigned char* DecodeRgba(const uint8_t* data, size_t size, int& w, int& h, std::string* error) {
  if (!data || size == 0 || size > size_t(INT32_MAX)) {
    if (error) *error = "no image data";
    return nullptr;
  }
  int channels = 0;
  if (!stbi_info_from_memory(data, int(size), &w, &h, &channels) || w <= 0 || h <= 0 || w > kMaxSide ||
      h > kMaxSide) {
    if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "unknown image format";
    return nullptr;
  }
  // stbi fills alpha with 255 for images without an alpha channel.
  unsigned char* rgba = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
  if (!rgba && error) *error = stbi_failure_reason() ? stbi_failure_reason() : "image cannot be decoded";
  return rgba;
}

void ToArgb(const unsigned char* rgba, size_t count, uint32_t* out) {
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* p = rgba + i * 4;
    out[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
  }
}

}  // namespace

std::optional<Image> DecodeImage(const uint8_t* data, size_t size, std::string* error) {
  int32_t pw = 0, ph = 0;
  if (ReadImageSize(data, size, pw, ph)) {
    Image image(pw, ph);
    if (DecodePlainPng(data, size, pw, ph, 0, ph, image.pixels.data())) return image;
  }
  int w = 0, h = 0;
  unsigned char* rgba = DecodeRgba(data, size, w, h, error);
  if (!rgba) return std::nullopt;
  Image image;
  image.width = w;
  image.height = h;
  image.pixels.resize(size_t(w) * size_t(h));
  ToArgb(rgba, image.pixels.size(), image.pixels.data());
  stbi_image_free(rgba);
  return image;
}

bool DecodeImageInto(const uint8_t* data, size_t size, int32_t width, int32_t height, uint32_t* out) {
  return DecodeImageRowsInto(data, size, width, height, 0, height, out);
}

bool DecodeImageRowsInto(const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t firstRow,
                         int32_t endRow, uint32_t* out) {
  int32_t w = 0, h = 0;
  if (!out || !ReadImageSize(data, size, w, h) || w != width || h != height) return false;
  endRow = std::clamp(endRow, 0, height);
  firstRow = std::clamp(firstRow, 0, endRow);
  if (DecodePlainPng(data, size, width, height, firstRow, endRow, out)) return true;
  int dw = 0, dh = 0;
  unsigned char* rgba = DecodeRgba(data, size, dw, dh, nullptr);
  if (!rgba) return false;
  const bool fits = dw == width && dh == height;
  const size_t first = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width);
  if (fits) ToArgb(rgba + first * 4, end - first, out + first);
  stbi_image_free(rgba);
  return fits;
}

bool ReadImageSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height) {
  if (!data || size == 0 || size > size_t(INT32_MAX)) return false;
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, int(size), &w, &h, &channels) || w <= 0 || h <= 0 || w > kMaxSide ||
      h > kMaxSide)
    return false;
  width = w;
  height = h;
  return true;
}

int32_t NextPowerOfTwo(int32_t n) {
  int32_t p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

namespace {

struct Tap {
  int32_t index;
  float weight;
};

// For each destination sample, the source samples under a tent as wide as the larger of
// one source and one destination step, normalised to sum 1.
std::vector<std::vector<Tap>> Taps(int32_t srcSize, int32_t dstSize) {
  std::vector<std::vector<Tap>> taps;
  taps.resize(size_t(dstSize));
  double scale = double(srcSize) / double(dstSize);
  double radius = std::max(1.0, scale);
  for (int32_t d = 0; d < dstSize; ++d) {
    double centre = (d + 0.5) * scale - 0.5;
    int32_t first = int32_t(std::floor(centre - radius)) + 1;
    int32_t last = int32_t(std::ceil(centre + radius)) - 1;
    double sum = 0.0;
    for (int32_t s = first; s <= last; ++s) {
      double w = 1.0 - std::abs(s - centre) / radius;
      if (w <= 0.0) continue;
      int32_t clamped = std::clamp(s, 0, srcSize - 1);
      taps[size_t(d)].push_back({clamped, float(w)});
      sum += w;
    }
    if (taps[size_t(d)].empty()) {
      taps[size_t(d)].push_back({std::clamp(int32_t(std::lround(centre)), 0, srcSize - 1), 1.0f});
      sum = 1.0;
    }
    for (Tap& t : taps[size_t(d)]) t.weight = float(t.weight / sum);
  }
  return taps;
}

}  // namespace

Image Resample(const Image& image, int32_t width, int32_t height) {
  if (width == image.width && height == image.height) return image;
  auto tapsX = Taps(image.width, width);
  auto tapsY = Taps(image.height, height);
  // Horizontal pass into floats, then vertical pass into bytes.
  std::vector<float> mid(size_t(width) * size_t(image.height) * 4);
  for (int32_t y = 0; y < image.height; ++y) {
    const uint32_t* row = image.pixels.data() + size_t(y) * size_t(image.width);
    for (int32_t x = 0; x < width; ++x) {
      float acc[4] = {};
      for (const Tap& t : tapsX[size_t(x)]) {
        uint32_t p = row[t.index];
        for (int c = 0; c < 4; ++c) acc[c] += float((p >> (8 * c)) & 0xFF) * t.weight;
      }
      float* out = &mid[(size_t(y) * size_t(width) + size_t(x)) * 4];
      for (int c = 0; c < 4; ++c) out[c] = acc[c];
    }
  }
  Image result;
  result.width = width;
  result.height = height;
  result.pixels.resize(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      float acc[4] = {};
      for (const Tap& t : tapsY[size_t(y)]) {
        const float* in = &mid[(size_t(t.index) * size_t(width) + size_t(x)) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += in[c] * t.weight;
      }
      uint32_t p = 0;
      for (int c = 0; c < 4; ++c) p |= uint32_t(std::clamp(std::lround(acc[c]), 0L, 255L)) << (8 * c);
      result.pixels[size_t(y) * size_t(width) + size_t(x)] = p;
    }
  }
  return result;
}

}  // namespace platform
