// World data loaded from the archive for tools and benchmarks.
#include "world/level/worlddata.h"

#include "engine/data/contentlimits.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"

// The animation manager's address goes to assets, and animations is declared before assets, so it
// is built first; the catalogue-assets constructor takes a manager that already exists.
WorldData::WorldData(APIGraphics& graphics_, const DataArchive* archive_)
    : graphics(graphics_),
      archive(archive_),
      animations(&graphics_),
      assets(graphics_.GetTexturDefCache(), &animations, archive_) {
  // The animations are loaded before the catalogue, because the catalogue loads through assets,
  // and assets answers requests for moving-animation copies from this manager.
  for (const char16_t* file : {u"animationen.ani", u"ebenen_animationen.ani"}) {
    content::FileScope scope(file);
    animations.LoadFile(LoadKVFromArchive(file, archive).get(), archive);
  }
  // This scope lives until the constructor returns, so it is still open while the property and
  // water files are read.
  content::FileScope scope(u"WorldSetting.wst");
  katalog.Load(LoadKVFromArchive(u"WorldSetting.wst", archive).get(), &assets, nullptr);
  properties.Load(LoadKVFromArchive(u"eigenschaften.egs", archive).get());
  // The bodies of water alone, without their types and pictures: the build needs their heights.
  waters = std::make_unique<LevelWasserList>(LoadKVFromArchive(u"wasser.was", archive).get());
}

// Each call builds a new description and hands it the addresses of this object's property sets and
// catalogue, with the archive.
std::unique_ptr<LevelInfo> WorldData::Level(const KVNode* document) const {
  return std::make_unique<LevelInfo>(document, LevelSources{&properties, &katalog, archive});
}

// Fields not set here keep the defaults of WorldBuildServices.
WorldBuildServices WorldData::Services(APIContext* context) const {
  WorldBuildServices services;
  services.context = context;
  services.animations = &animations;
  services.textures = graphics.GetTexturDefCache();
  services.archive = archive;
  services.waters = waters.get();
  return services;
}
