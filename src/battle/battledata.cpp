// Loading the battle's data files.
#include "battle/battledata.h"

#include <cstdio>

#include "battle/weapons/waffenset.h"
#include "engine/animation/animationmanager.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/contentlimits.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "objects/bonus/bonussettings.h"
#include "objects/events/eventhost.h"
#include "objects/events/eventtable.h"
#include "objects/events/explosiontable.h"
#include "objects/fields/kraftfeldliste.h"
#include "objects/fields/teleporterliste.h"
#include "objects/particles/partikelinfo.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/namen.h"
#include "objects/persons/wormmanager.h"
#include "posteffects/posteffectlibrary.h"
#include "world/elements/wassermanager.h"
#include "world/elements/wind.h"
#include "world/setting/catalogueassets.h"
#include "world/setting/ebeneneigenschaft.h"
#include "world/setting/renderextra.h"
#include "world/setting/settingkatalog.h"

void LoadBattleData(MyGlobals& globals, APIContext& context, const BattleDataOptions& options) {
  const DataArchive* archive = globals.GetArchive();
  auto step = [&] {
    if (options.step) options.step();
  };
  // Each file is handed to its loader even when it is missing (a null document loads
  // nothing). The document lives, and messages about its values name it, until the end of
  // the statement that hands it to its loader. After a stop, what is left loads nothing.
  auto load = [&](const char16_t* name) {
    const bool stopped = options.stop && options.stop();
    std::unique_ptr<KVNode> document = stopped ? nullptr : LoadKVFromArchive(name, archive);
    // Every one of these files is shipped: one the archive lacks is damaged content too.
    if (!stopped && !document) content::ReportMissing(name);
    return content::ScopedDocument(name, std::move(document));
  };
  AnimationManager* animations = globals.GetAnimationManager();
  animations->LoadFile(load(u"animationen.ani").get(), archive);
  step();
  animations->LoadFile(load(u"ebenen_animationen.ani").get(), archive);
  step();
  // The particle types name their animations, so they come after them.
  PartikelInfo::LoadAll(load(u"partikel.prt").get(), *globals.GetPartikelListe(), animations);
  step();
  // The explosions' blasts and the events name particle types too; the events also name
  // sounds and animations.
  globals.GetExplosionTable()->Load(load(u"explosionen.exp").get(), globals.GetPartikelListe());
  step();
  globals.GetEventTable()->Load(load(u"events.evt").get(), *globals.GetEventHost());
  step();
  globals.GetEbenenEigenschaften()->Load(load(u"eigenschaften.egs").get());
  step();
  globals.GetNamen()->Load(load(u"namen.nam").get());
  step();
  // The roster's person sets and templates (the car and the walking bomb weapons send out),
  // then the player's own teams and worms through the same reader.
  bool templates = false;
  {
    constexpr const char16_t* kDefaults = u"worms_default.wrm";
    const bool stopped = options.stop && options.stop();
    KVParseStatus status;
    std::unique_ptr<KVNode> document = stopped ? nullptr : LoadKVFromArchive(kDefaults, archive, &status);
    if (!stopped && !document) content::ReportMissing(kDefaults);
    const content::ScopedDocument defaults(kDefaults, std::move(document));
    globals.GetWormManager()->Load(defaults.get());
    // A damaged file (cut short, or without its template worm) is as good as none.
    if (defaults.get() && !globals.GetWormManager()->GetDefaultWorm())
      content::ReportFault(kDefaults, "it holds no template worm (DEFAULT_WORM)");
    templates =
        defaults.get() && status.Whole() && !status.strayEnd && globals.GetWormManager()->GetDefaultWorm();
  }
  // Without whole templates (a quit stopped the loading, or the shipped file is missing or
  // damaged) the player's worms could not all be built: the roster would read as damaged and
  // be written back without them. It is then left unread, and so kept as it is, for a start
  // with whole content to read.
  if (options.playerRoster && templates)
    globals.GetWormManager()->LoadRoster(context.UserFilePath(u"teams.man"));
  else if (options.playerRoster && !(options.stop && options.stop()))
    std::fprintf(stderr, "Krumbolt: the team roster is not read this run, and its file is kept as it is\n");
  step();
  // Water and winds go to the game-wide managers, where every world and battle finds them.
  globals.GetWasserManager()->Load(load(u"wasser.was").get());
  step();
  if (WindManager* wind = globals.GetWindManager()) wind->Load(load(u"wind.wnd").get());
  step();
  globals.GetRenderExtraListe()->Load(load(u"RenderExtra.ree").get());
  step();
  // Gates are particles of named types, with animations and sounds of their own.
  const LoadSources sources{globals.GetPartikelListe(), animations, context.sound, archive};
  globals.GetTeleporterListe()->Load(load(u"Teleporter.tpt").get(), sources);
  step();
  globals.GetKraftfeldListe()->Create(load(u"kraftfelder.kft").get(), sources);
  step();
  globals.GetBonusSettings()->LoadFile(load(u"Boni.bon").get());
  step();
  if (PostEffectLibrary* effects = globals.GetPostEffects())
    effects->Load(load(u"PostEffects.efx").get(), archive);
  // The weapons name particle types, animations, sounds, persons, gate and field types and
  // effect instances, so they come after all of those.
  globals.GetWaffenSet()->Load(load(u"waffen.waf").get());
  step();
  APIGraphics* graphics = context.graphics;
  GameCatalogueAssets assets(graphics ? graphics->GetTexturDefCache() : nullptr, animations, archive);
  // The catalogue comes last: its backdrops copy the moving animations.
  globals.GetSettingKatalog()->Load(load(u"WorldSetting.wst").get(), &assets, graphics);
  step();
  // With every particle type and event in, the types whose particles are only looked at are
  // known.
  globals.GetEventTable()->MarkLookOnlyTypes(*globals.GetPartikelListe());
}
