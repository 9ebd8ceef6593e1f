// The catalogue's texture references.
#include "world/setting/catalogueassets.h"

#include "engine/data/kvnode.h"

// A key the node lacks leaves its default: hasFile and hasPart stay false. PRT_NAME is read
// without a flag, so a PRT_NAME without NAME_ID is kept but never looked up.
SettingTextureRef SettingTextureRef::Read(const KVNode& node) {
  SettingTextureRef ref;
  ref.searchPath = SearchPath(node.GetChild(0, u"SEARCHPATH"));
  ref.hasFile = node.Read(u"TEXTUR_DIREKT", ref.file);
  if (const KVNode* indirect = node.GetChild(0, u"TEXTUR_INDIREKT")) {
    indirect->Read(u"PRT_NAME", ref.prtName);
    ref.hasPart = indirect->Read(u"NAME_ID", ref.partName);
  }
  return ref;
}

const TextureRect* SettingTextureRef::Resolve(CatalogueAssets* assets) const {
  if (!assets) return nullptr;
  const TextureRect* texture = nullptr;
  if (hasFile) texture = assets->GetTexture(file, searchPath, nullptr);
  if (hasPart) texture = assets->GetTexture(prtName, searchPath, &partName);
  return texture;
}
