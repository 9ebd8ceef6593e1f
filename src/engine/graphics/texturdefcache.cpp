// Whole images, parts and the cache that reads sprite-definition files.
#include "engine/graphics/texturdefcache.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "engine/data/contentlimits.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/textureload.h"
#include "platform/image.h"

namespace {

bool FolderMatches(const TexturRequest& request, const std::u16string& folder) {
  if (!request.searchPath) return folder.empty();
  return request.searchPath->Contains(folder);
}

// PART_RECT: four integers making a rectangle of at least one pixel. A missing, short,
// empty or inverted rectangle would give a part of no or negative size, which every user
// would then have to guard against; such parts are not made.
bool ReadPartRect(const KVNode* entry, Rect& rect) {
  const KVNode* node = entry->GetChild(0, u"PART_RECT");
  if (!node || node->GetValueCount() < 4) return false;
  rect = {node->GetValue(0)->AsInt(), node->GetValue(1)->AsInt(), node->GetValue(2)->AsInt(),
          node->GetValue(3)->AsInt()};
  return rect.right > rect.left && rect.bottom > rect.top;
}

}  // namespace

TexturPart::TexturPart(APIGraphics* graphics, const TexturRequest& request) : m_graphics(graphics) {
  if (request.file) m_textureFile = *request.file;
  if (!m_graphics) return;
  platform::TexturePtr loaded;
  // Decoded now, or made at the size the loader would make, clear until the cache defers its
  // pixels to their first need.
  auto load = [&](const std::u16string& path) {
    if (!request.deferDecode) return m_graphics->LoadTexture(&loaded, path, request.archive, kFormatA8R8G8B8);
    int32_t width = 0, height = 0;
    if (!ReadDefaultTextureSize(request.archive, path, width, height)) return false;
    loaded = std::make_shared<platform::Texture>(width, height, 0, 0);
    return true;
  };
  if (request.searchPath) {
    for (int i = 0; i < request.searchPath->GetCount(); ++i) {
      std::u16string folder = request.searchPath->GetFolder(i);
      if (load(JoinPath(folder, m_textureFile))) {
        m_folder = std::move(folder);
        break;
      }
      loaded.reset();
    }
  } else if (!load(JoinPath(std::u16string_view(), m_textureFile))) {
    loaded.reset();
  }
  if (!loaded) return;
  if (request.archive) m_archive = request.archive->Share();
  m_texture = std::move(loaded);
  texture = m_texture.get();
  m_width = m_texture->Width();
  m_height = m_texture->Height();
  rect = {0, 0, m_width, m_height};
  m_sourceRect = rect;
}

TexturPart::TexturPart(APIGraphics* graphics, const TexturPartDesc& desc)
    : m_graphics(graphics), m_isPart(true), m_cutOut(desc.cutOut) {
  if (desc.partName) m_nameId = *desc.partName;
  if (desc.textureFile) m_textureFile = *desc.textureFile;
  if (desc.folder) m_folder = *desc.folder;
  if (desc.definitionFile) m_definitionFile = *desc.definitionFile;
  if (!desc.source || !desc.sourceRect) return;
  const Rect& src = *desc.sourceRect;
  m_sourceRect = src;
  m_width = src.right - src.left;
  m_height = src.bottom - src.top;
  if (!m_cutOut) {
    m_texture = desc.source;
    texture = m_texture.get();
    rect = src;
    return;
  }

  // A texture of its own: the rectangle copied into the top-left corner of the smallest
  // power-of-two texture that holds it. Nothing is made for a rectangle that does not lie
  // wholly inside the image, so the part stays invalid.
  platform::Texture& source = *desc.source;
  if (m_width <= 0 || m_height <= 0 || src.left < 0 || src.top < 0 || src.right > source.Width() ||
      src.bottom > source.Height())
    return;
  auto own = std::make_shared<platform::Texture>(platform::NextPowerOfTwo(m_width),
                                                 platform::NextPowerOfTwo(m_height), 0,
                                                 platform::kUsageAutoGenMipmap);
  rect = {0, 0, m_width, m_height};
  int32_t pitch = 0;
  uint32_t* out = own->Lock(&rect, pitch);
  if (!out) return;
  // An image that gave its memory back is read again first; one the device holds is read for
  // the cut alone, which takes nothing of it later.
  if (source.IsReleased()) source.Refill();
  source.LookAtPixels([&](const uint32_t* pixels) {
    if (!pixels) return;
    for (int32_t y = 0; y < m_height; ++y) {
      const uint32_t* row = pixels + size_t(src.top + y) * size_t(source.Width()) + size_t(src.left);
      std::copy(row, row + m_width, out + size_t(y) * size_t(pitch));
    }
  });
  own->Unlock();
  m_texture = std::move(own);
  texture = m_texture.get();
}

TexturPart::~TexturPart() = default;

const TexturPart* TexturPart::Match(const TexturRequest& request) const {
  if (!request.file) return nullptr;
  if (!request.partName) {
    if (*request.file != m_textureFile) return nullptr;
    return FolderMatches(request, m_folder) ? this : nullptr;
  }
  if (!m_parts.empty()) {
    // Each part answers for the definition file it was read from. The image's own record
    // names only the last definition file that claimed the image, so two files sharing one
    // image would otherwise never find each other's parts and be read again on every lookup.
    for (const auto& part : m_parts)
      if (const TexturPart* found = part->Match(request)) return found;
    return nullptr;
  }
  if (*request.file != m_definitionFile || *request.partName != m_nameId) return nullptr;
  return FolderMatches(request, m_folder) ? this : nullptr;
}

const TexturPart* TexturPart::FindHeldPart(const std::u16string& definitionFile, const std::u16string& nameId,
                                           const Rect& sourceRect, bool cutOut) const {
  for (const auto& part : m_parts)
    if (part->m_definitionFile == definitionFile && part->m_nameId == nameId &&
        part->m_sourceRect == sourceRect && part->m_cutOut == cutOut)
      return part.get();
  return nullptr;
}

TexturDefCache::~TexturDefCache() {
  // A texture someone still holds cannot be read again once the cache is gone: it takes its
  // pixels back now if it gave them up. One held by the cache alone goes with it.
  std::unordered_map<const platform::Texture*, long> held;
  for (const auto& record : m_records) {
    if (record->m_texture) ++held[record->m_texture.get()];
    for (const auto& part : record->m_parts)
      if (part->m_texture) ++held[part->m_texture.get()];
  }
  for (const auto& record : m_records)
    if (!record->IsPart() && record->m_texture &&
        record->m_texture.use_count() > held[record->m_texture.get()])
      record->m_texture->SetRefill(nullptr);
}

const TexturPart* TexturDefCache::Get(const std::u16string& file, const SearchPath* searchPath,
                                      const std::u16string* partName, const DataArchive* archive) {
  return Get(TexturRequest{&file, searchPath, partName, archive});
}

const TexturPart* TexturDefCache::Get(const TexturRequest& request) {
  if (!request.file) return nullptr;
  if (!request.deferDecode && m_decodeWhenRead) {
    TexturRequest deferred = request;
    deferred.deferDecode = true;
    return Get(deferred);
  }
  for (const auto& record : m_records)
    if (const TexturPart* found = record->Match(request)) return found;
  if (request.partName) return LoadTexturDef(request);
  auto record = std::make_unique<TexturPart>(m_graphics, request);
  if (!record->IsValid()) return nullptr;
  // The picture can be read again as it was read now: the device may let its CPU copy go.
  // A deferred one is read that way the first time too.
  if (!request.deferDecode || !record->m_texture->DeferPixels(RefillFor(*record), RowRefillFor(*record)))
    record->m_texture->SetRefill(RefillFor(*record), RowRefillFor(*record));
  m_records.push_back(std::move(record));
  return m_records.back().get();
}

const TexturPart* TexturDefCache::LoadTexturDef(const TexturRequest& request) {
  std::unique_ptr<KVNode> document;
  if (request.searchPath) {
    for (int i = 0; i < request.searchPath->GetCount() && !document; ++i)
      document =
          LoadKVFromArchive(JoinPath(request.searchPath->GetFolder(i), *request.file), request.archive);
  } else {
    document = LoadKVFromArchive(*request.file, request.archive);
  }
  if (!document) return nullptr;

  const TexturPart* result = nullptr;
  for (unsigned i = 0; const KVNode* entry = document->GetChild(i, u"TEXTUR"); ++i) {
    SearchPath imagePath(entry->GetChild(0, u"SEARCHPATH"));
    std::u16string imageName, nameId;
    entry->Read(u"TEXTURNAME", imageName);
    entry->Read(u"NAME_ID", nameId);
    // The image's record: the one already cached for this name and folder, or a new one.
    const TexturPart* found =
        Get(TexturRequest{&imageName, &imagePath, nullptr, request.archive, request.deferDecode});
    if (!found) continue;
    auto it =
        std::find_if(m_records.begin(), m_records.end(), [&](const auto& r) { return r.get() == found; });
    if (it == m_records.end()) continue;
    TexturPart& record = **it;
    record.m_nameId = nameId;
    record.m_definitionFile = *request.file;
    if (const TexturPart* match = record.Match(request)) result = match;

    for (unsigned k = 0; const KVNode* partNode = entry->GetChild(k, u"TEX_PART"); ++k) {
      Rect partRect;
      if (!ReadPartRect(partNode, partRect)) continue;
      std::u16string partName;
      bool cutOut = false;
      partNode->Read(u"NAME_ID", partName);
      partNode->Read(u"CUT_OUT", cutOut);
      // Reading the file again after a miss finds the parts it made before; they are not
      // made and appended a second time (that would grow the cache on every miss).
      if (const TexturPart* held = record.FindHeldPart(*request.file, partName, partRect, cutOut)) {
        if (const TexturPart* match = held->Match(request)) result = match;
        continue;
      }
      TexturPartDesc desc{&partName, &imageName,       &record.m_folder, request.file,
                          cutOut,    record.m_texture, &partRect,        request.archive};
      auto part = std::make_unique<TexturPart>(m_graphics, desc);
      if (!part->IsValid()) continue;
      record.m_parts.push_back(std::move(part));
      if (const TexturPart* match = record.m_parts.back()->Match(request)) result = match;
    }
  }
  return result;
}

std::vector<const TextureRect*> TexturDefCache::OwnCopies(const std::vector<const TextureRect*>& parts) {
  std::vector<const TextureRect*> answers(parts.begin(), parts.end());
  // The image records and, for each, which of the asked parts are its shared parts.
  std::vector<std::pair<TexturPart*, std::vector<size_t>>> byImage;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i]) continue;
    for (const auto& record : m_records) {
      const auto found = std::find_if(record->m_parts.begin(), record->m_parts.end(), [&](const auto& part) {
        return static_cast<const TextureRect*>(part.get()) == parts[i] && !part->m_cutOut;
      });
      if (found == record->m_parts.end()) continue;
      auto group = std::find_if(byImage.begin(), byImage.end(),
                                [&](const auto& g) { return g.first == record.get(); });
      if (group == byImage.end()) group = byImage.insert(byImage.end(), {record.get(), {}});
      group->second.push_back(i);
      break;
    }
  }
  constexpr int32_t kBlock = 16;
  for (auto& group : byImage) {
    // Named, not bound: the lambda below captures the image, and not every compiler lets a
    // lambda capture a structured binding.
    auto* const image = group.first;
    const auto& asked = group.second;
    platform::Texture& sheet = *image->m_texture;
    const int32_t sheetW = sheet.Width(), sheetH = sheet.Height();
    // The smaller levels of other sizes are made by the driver's own filter, which the copy
    // would not match.
    if (!std::has_single_bit(uint32_t(sheetW)) || !std::has_single_bit(uint32_t(sheetH)) || sheetW < kBlock ||
        sheetH < kBlock)
      continue;
    // The copies made before answer again; the rest are made from one reading of the image.
    std::vector<std::pair<size_t, TexturPart*>> toMake;
    for (size_t i : asked) {
      const auto& part = *std::find_if(image->m_parts.begin(), image->m_parts.end(), [&](const auto& p) {
        return static_cast<const TextureRect*>(p.get()) == parts[i];
      });
      if (const TexturPart* held =
              image->FindHeldPart(part->m_definitionFile, part->m_nameId, part->m_sourceRect, true)) {
        answers[i] = held;
        continue;
      }
      toMake.push_back({i, part.get()});
    }
    if (toMake.empty()) continue;
    auto cut = [&](const uint32_t* pixels) {
      if (!pixels) return;
      for (auto& [i, part] : toMake) {
        const Rect& src = part->m_sourceRect;
        // Along each axis: from a whole block before the part to a whole block after it,
        // widened to a power of two; one that would run off the image ends at its edge
        // instead, where the filter then stops on both as it does on the image.
        auto span = [](int32_t from, int32_t to, int32_t size, int32_t& start) {
          start = std::max(0, from / kBlock * kBlock - kBlock);
          const int32_t length =
              std::min(size, platform::NextPowerOfTwo((to + kBlock - 1) / kBlock * kBlock + kBlock - start));
          start = std::min(start, size - length);
          return length;
        };
        Rect region;
        const int32_t width = span(src.left, src.right, sheetW, region.left);
        const int32_t height = span(src.top, src.bottom, sheetH, region.top);
        region.right = region.left + width;
        region.bottom = region.top + height;
        auto own = std::make_shared<platform::Texture>(width, height, 0, platform::kUsageAutoGenMipmap);
        int32_t pitch = 0;
        const Rect all{0, 0, width, height};
        uint32_t* out = own->Lock(&all, pitch);
        if (!out) continue;
        for (int32_t y = region.top; y < region.bottom; ++y) {
          const uint32_t* row = pixels + size_t(y) * size_t(sheetW) + size_t(region.left);
          std::copy(row, row + (region.right - region.left), out + size_t(y - region.top) * size_t(pitch));
        }
        own->Unlock();
        const TexturPartDesc desc{
            &part->m_nameId, &part->m_textureFile,  &part->m_folder, &part->m_definitionFile, true, nullptr,
            nullptr,         image->m_archive.get()};
        auto copy = std::make_unique<TexturPart>(m_graphics, desc);
        copy->m_sourceRect = src;
        copy->m_width = src.right - src.left;
        copy->m_height = src.bottom - src.top;
        copy->m_texture = std::move(own);
        copy->texture = copy->m_texture.get();
        copy->rect = {src.left - region.left, src.top - region.top, src.right - region.left,
                      src.bottom - region.top};
        image->m_parts.push_back(std::move(copy));
        answers[i] = image->m_parts.back().get();
      }
    };
    // An image not read yet, or given back, is read for the copies alone, into memory that
    // goes with them; one held (or held by the device) is looked at as it is.
    if (sheet.IsDeferred() || sheet.IsReleased()) {
      std::vector<uint32_t> read(size_t(sheetW) * size_t(sheetH));
      if (RefillFor(*image)(read.data())) cut(read.data());
    } else {
      sheet.LookAtPixels(cut);
    }
  }
  return answers;
}

TexturPart* TexturDefCache::ImageOf(const TextureRect* part) {
  if (!part || !part->texture) return nullptr;
  // Whole images own their textures and parts share them; a cut-out's own texture is no
  // image's.
  for (const auto& record : m_records)
    if (!record->IsPart() && record->m_texture.get() == part->texture) return record.get();
  return nullptr;
}

void TexturDefCache::Release(const TextureRect* part) {
  TexturPart* image = ImageOf(part);
  if (!image) return;
  platform::Texture& texture = *image->m_texture;
  if (!texture.ReleasePixels()) return;
  texture.SetRefill(RefillFor(*image), RowRefillFor(*image));
}

std::function<bool(uint32_t*)> TexturDefCache::RefillFor(const TexturPart& image) {
  // Read again as it was first read, by whoever needs the pixels next: the same file from
  // the same folder and archive, made the same size.
  std::u16string path = JoinPath(image.m_folder, image.m_textureFile);
  if (!path.empty() && path.front() == u'\\') path.erase(0, 1);
  return [path = std::move(path), archive = image.m_archive, width = image.m_texture->Width(),
          height = image.m_texture->Height()](uint32_t* pixels) {
    // A picture of the texture's own size is decoded straight into its pixels, as loading it
    // would give them; any other goes the loader's whole way (resampled, or reported).
    if (archive) {
      const std::optional<ArchiveEntry> entry = archive->Find(path);
      const auto bytes = entry ? archive->Read(*entry, content::kMaxMediaBytes) : std::nullopt;
      if (bytes && platform::DecodeImageInto(bytes->data(), bytes->size(), width, height, pixels))
        return true;
    }
    TextureLoadOptions options;
    options.format = kFormatA8R8G8B8;
    platform::TexturePtr loaded;
    const HResult result = archive ? CreateTextureFromArchive(archive.get(), nullptr, path, options, &loaded)
                                   : CreateTextureFromFile(nullptr, path, options, &loaded);
    // A file that changed size under the records cut from it is not their picture.
    if (Failed(result) || !loaded || loaded->Width() != width || loaded->Height() != height) return false;
    std::copy(loaded->Pixels(), loaded->Pixels() + size_t(width) * size_t(height), pixels);
    return true;
  };
}

platform::Texture::RowRefill TexturDefCache::RowRefillFor(const TexturPart& image) {
  if (!image.m_archive) return nullptr;
  std::u16string path = JoinPath(image.m_folder, image.m_textureFile);
  if (!path.empty() && path.front() == u'\\') path.erase(0, 1);
  // Only a picture of the texture's own size reads as the refill reads it; any other (which
  // the refill resamples) is read whole by the refill.
  return [path = std::move(path), archive = image.m_archive, width = image.m_texture->Width(),
          height = image.m_texture->Height()](uint32_t* pixels, int32_t firstRow, int32_t endRow) {
    const std::optional<ArchiveEntry> entry = archive->Find(path);
    const auto bytes = entry ? archive->Read(*entry, content::kMaxMediaBytes) : std::nullopt;
    return bytes && platform::DecodeImageRowsInto(bytes->data(), bytes->size(), width, height, firstRow,
                                                  endRow, pixels);
  };
}

bool TexturDefCache::ReadAhead(const TextureRect* part) {
  TexturPart* image = ImageOf(part);
  return image && image->m_texture->ReadAhead();
}

bool TexturDefCache::Restore(const TextureRect* part) {
  TexturPart* image = ImageOf(part);
  return image && image->m_texture->Refill();
}
