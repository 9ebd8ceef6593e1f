// Texture loading from disk and from the archive.
#include "engine/graphics/textureload.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/contentlimits.h"
#include "engine/data/dataarchive.h"
#include "platform/files.h"
#include "platform/image.h"

// Decodes encoded picture bytes into a new texture, and the device argument is not used here. It
// fails when out is null or the bytes do not decode, and then leaves out untouched; srcInfo, when
// given, receives the picture's own size before any resizing.
HResult CreateTextureFromFileInMemory(platform::GraphicsDevice*, const uint8_t* data, size_t size,
                                      const TextureLoadOptions& options, platform::TexturePtr* out,
                                      ImageInfo* srcInfo) {
  if (!out) return kResultFail;
  auto image = platform::DecodeImage(data, size);
  if (!image) return kResultFail;
  if (srcInfo) *srcInfo = {uint32_t(image->width), uint32_t(image->height), 1, kFormatA8R8G8B8};
  // A zero key means no keying. Otherwise every pixel exactly equal to the key becomes 0 (fully
  // transparent) before resizing, so the resampler sees the cleared pixels.
  if (options.colorKey != 0)
    for (uint32_t& p : image->pixels)
      if (p == options.colorKey) p = 0;
  // A side left at the default or 0 is the picture's side passed through NextPowerOfTwo. An
  // explicit side is used as given up to 16384, so asking for 20000 gives 16384.
  auto side = [](uint32_t wanted, int32_t actual) {
    if (wanted == kTextureDefault || wanted == 0) return platform::NextPowerOfTwo(actual);
    return int32_t(std::min<uint32_t>(wanted, 16384));
  };
  int32_t width = side(options.width, image->width);
  int32_t height = side(options.height, image->height);
  // A picture already at the texture's size is taken as it is, not copied; either way the
  // decoded picture goes before the texture is made, so loading holds two copies, not three.
  platform::Image sized = width == image->width && height == image->height
                              ? std::move(*image)
                              : platform::Resample(*image, width, height);
  image.reset();
  // Forces every alpha byte to opaque after resizing, so under this format a colour-keyed pixel
  // ends as 0xFF000000, opaque black.
  if (options.format == kFormatX8R8G8B8)
    for (uint32_t& p : sized.pixels) p |= 0xFF000000u;
  // A default or 0 passes 0 levels to the texture, and explicit counts are capped at 32, so 40
  // becomes 32.
  int32_t levels = (options.mipLevels == kTextureDefault || options.mipLevels == 0)
                       ? 0
                       : int32_t(std::min<uint32_t>(options.mipLevels, 32));
  auto texture = std::make_shared<platform::Texture>(width, height, levels, options.usage);
  texture->Assign(sized.pixels.data());
  *out = std::move(texture);
  return kResultOk;
}

HResult CreateTextureFromFile(platform::GraphicsDevice* device, std::u16string_view path,
                              const TextureLoadOptions& options, platform::TexturePtr* out,
                              ImageInfo* srcInfo) {
  HResult result = kResultFail;
  // Up to two tries, the second only when the first read or decode failed; a missing file fails
  // both.
  for (int attempt = 0; attempt < 2 && Failed(result); ++attempt) {
    auto bytes = platform::ReadFile(path);
    result = bytes
                 ? CreateTextureFromFileInMemory(device, bytes->data(), bytes->size(), options, out, srcInfo)
                 : kResultFail;
  }
  return result;
}

HResult CreateTextureFromArchive(const DataArchive* archive, platform::GraphicsDevice* device,
                                 std::u16string_view name, const TextureLoadOptions& options,
                                 platform::TexturePtr* out, ImageInfo* srcInfo) {
  if (!archive) return kResultFail;
  auto entry = archive->Find(name);
  if (!entry) return kResultFail;
  auto bytes = archive->Read(*entry, content::kMaxMediaBytes);
  // A read that fails or comes back short is reported, and an entry over the media limit gets its
  // own message, apart from other read failures.
  if (!bytes || bytes->size() != entry->size) {
    content::ReportFault(name, entry->size > content::kMaxMediaBytes ? "the image is too large"
                                                                     : "the archive could not be read");
    return kResultFail;
  }
  HResult result = CreateTextureFromFileInMemory(device, bytes->data(), bytes->size(), options, out, srcInfo);
  // The same bytes are decoded a second time only when the first decode failed.
  if (Failed(result))
    result = CreateTextureFromFileInMemory(device, bytes->data(), bytes->size(), options, out, srcInfo);
  if (Failed(result)) content::ReportFault(name, "not an image that can be decoded");
  return result;
}

bool ReadDefaultTextureSize(const DataArchive* archive, std::u16string_view path, int32_t& width,
                            int32_t& height) {
  // A leading backslash is dropped, as LoadTexture drops it, so the same name finds the same file
  // or entry.
  if (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
  int32_t w = 0, h = 0;
  auto sized = [&](const std::optional<std::vector<uint8_t>>& bytes) {
    return bytes && platform::ReadImageSize(bytes->data(), bytes->size(), w, h);
  };
  bool found = false;
  if (!archive) {
    found = sized(platform::ReadFile(path));
  } else if (auto entry = archive->Find(path); entry && entry->size <= content::kMaxMediaBytes) {
    // A picture's size stands in its header: the head of the entry is read first, and the
    // whole entry only when the size is not found there (a format that gives it later).
    constexpr uint32_t kHeadBytes = 4096;
    // Entries of 4096 bytes or fewer skip the head read and are read whole at once.
    found = entry->size > kHeadBytes && sized(archive->Read(ArchiveEntry{entry->offset, kHeadBytes}));
    if (!found) found = sized(archive->Read(*entry, content::kMaxMediaBytes));
  }
  if (!found) return false;
  // Each side is rounded as a default-sized load rounds it, so a texture made at this size matches
  // the one a full load would make.
  width = platform::NextPowerOfTwo(w);
  height = platform::NextPowerOfTwo(h);
  return true;
}

bool APIGraphics::LoadTexture(platform::TexturePtr* out, std::u16string_view path, const DataArchive* archive,
                              uint32_t format) {
  if (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
  TextureLoadOptions options;
  options.format = format;
  if (!archive) return Succeeded(CreateTextureFromFile(m_device.get(), path, options, out));
  return Succeeded(CreateTextureFromArchive(archive, m_device.get(), path, options, out));
}
