/*
 * Builds the pieces a setting is made of from key-value nodes. Each constructor returns at once on
 * a null node, which keeps the member defaults. Textures work the same way everywhere: the
 * reference is read from the node first, then resolved through the assets. A background object
 * runs the plain object's reading first and then adds its edges and its air flag. ReadFilledFour
 * fills a four-slot array, where each value also covers every slot after it.
 */
#include "world/setting/settingobjekt.h"

#include "engine/data/kvnode.h"

namespace {

// Two values into a vector; a missing value keeps its default.
void ReadPair(const KVNode& node, std::u16string_view key, Vector2& out) {
  // The third argument picks which value of the key is read: 0 for x, 1 for y.
  node.Read(key, out.x, 0);
  node.Read(key, out.y, 1);
}

template <class T, class Convert>
bool ReadFilled(const KVNode& node, std::u16string_view key, std::array<T, 4>& out, Convert convert) {
  const KVNode* values = node.GetChild(0, key);
  if (!values) return false;
  // Values past the fourth are ignored. A key with no values still returns true and leaves out as
  // it was.
  for (unsigned k = 0; k < 4 && k < values->GetValueCount(); ++k) {
    T v = convert(*values->GetValue(k));
    // Each value overwrites its own slot and every later one, so "1", "0", "1" goes (1,1,1,1),
    // then (1,0,0,0), then (1,0,1,1).
    for (unsigned j = k; j < 4; ++j) out[j] = v;
  }
  return true;
}

}  // namespace

bool ReadFilledFour(const KVNode& node, std::u16string_view key, std::array<float, 4>& out) {
  return ReadFilled(node, key, out, [](const KVValue& v) { return float(v.AsDouble()); });
}

bool ReadFilledFour(const KVNode& node, std::u16string_view key, std::array<bool, 4>& out) {
  return ReadFilled(node, key, out, [](const KVValue& v) { return v.AsBool(); });
}

SettingMuster::SettingMuster(const KVNode* node, CatalogueAssets* assets) {
  if (!node) return;
  node->Read(u"NAME", name);
  textureRef = SettingTextureRef::Read(*node);
  texture = textureRef.Resolve(assets);
  ReadPair(*node, u"MIN_SIZE", minSize);
  ReadPair(*node, u"MAX_SIZE", maxSize);
}

SettingObjekt::SettingObjekt(const KVNode* node, CatalogueAssets* assets) {
  if (!node) return;
  node->Read(u"NAME", name);
  textureRef = SettingTextureRef::Read(*node);
  texture = textureRef.Resolve(assets);
  // Read again when a world build stamps it: a run builds few of the catalogue's settings.
  if (assets && texture) assets->ReleaseUntilUsed(texture);
  ReadPair(*node, u"ROT_CENTER", rotationCentre);
  // The first value of ROTATION sets the minimum and the second sets the maximum.
  node->Read(u"ROTATION", rotationMin, 0);
  node->Read(u"ROTATION", rotationMax, 1);
  ReadPair(*node, u"MIN_SIZE", minSize);
  ReadPair(*node, u"MAX_SIZE", maxSize);
  node->Read(u"SCALE_SYMETRIC", scaleSymmetric);
  ReadPair(*node, u"CENTER", anchor);
  node->Read(u"TAKE_WORLD_NORMAL", takeWorldNormal);
  node->Read(u"SOLID", solid);
}

HintergrundObjekt::HintergrundObjekt(const KVNode* node, CatalogueAssets* assets)
    : SettingObjekt(node, assets) {
  if (!node) return;
  // The default edges (bottom only) are replaced only when POSITIONS is present; a single "1"
  // turns on all four edges.
  ReadFilledFour(*node, u"POSITIONS", edges);
  node->Read(u"PLACE_IN_AIR", placeInAir);
}

SettingPostEffect::SettingPostEffect(const KVNode* node) {
  if (!node) return;
  // The node's own first value gives the name, and a NAME key, when present, replaces it.
  if (const KVValue* own = node->GetValue(0)) effectName = own->Text();
  node->Read(u"NAME", effectName);
  // A key marks its parameter as set even without a value, which then reads as 0.
  hasF1 = node->GetChild(0, u"F1") != nullptr;
  hasF2 = node->GetChild(0, u"F2") != nullptr;
  node->Read(u"F1", f1);
  node->Read(u"F2", f2);
  // The flag is true when the key is present, even with no values; v1 then keeps its zeros.
  hasV1 = ReadFilledFour(*node, u"V1", v1);
  hasV2 = ReadFilledFour(*node, u"V2", v2);
}
