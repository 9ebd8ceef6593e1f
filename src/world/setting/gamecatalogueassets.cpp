// The game's answers to the catalogue's requests: the texture cache and the animations.
#include "engine/animation/animationmanager.h"
#include "engine/graphics/texturdefcache.h"
#include "world/setting/catalogueassets.h"

const TextureRect* GameCatalogueAssets::GetTexture(const std::u16string& file, const SearchPath& searchPath,
                                                   const std::u16string* partName) {
  // A run shows or stamps few of the catalogue's pictures: each is sized from its file's
  // header now and decoded where it is first drawn, stamped or read.
  return m_cache ? m_cache->Get(TexturRequest{&file, &searchPath, partName, m_archive, true}) : nullptr;
}

std::unique_ptr<BewegteAnimation> GameCatalogueAssets::CreateBewegteAnimation(std::u16string_view name) {
  return m_animations ? m_animations->CreateBewegteAnimation(name) : nullptr;
}

void GameCatalogueAssets::ReleaseUntilUsed(const TextureRect* picture) {
  if (m_cache) m_cache->Release(picture);
}
