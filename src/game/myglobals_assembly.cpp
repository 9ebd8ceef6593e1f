// The game-wide object's assembly: every manager of every layer is made, loaded, wired to
// the others and torn down here, the one place that knows them all. The engine's side of
// the object (its settings, the nine-part box, the fonts and the music volume) reads none of
// them.
#include <algorithm>
#include <utility>

#include "battle/camera/cameramanager.h"
#include "battle/control/steuerungliste.h"
#include "battle/weapons/waffenset.h"
#include "engine/animation/animationmanager.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/input/apiinput.h"
#include "engine/services/camerajoblist.h"
#include "game/gamebonushost.h"
#include "game/gameeventhost.h"
#include "objects/base/battlelinks.h"
#include "objects/base/objekt.h"
#include "objects/base/simservices.h"
#include "objects/bonus/bonussettings.h"
#include "objects/events/eventtable.h"
#include "objects/fields/kraftfeldliste.h"
#include "objects/fields/teleporterliste.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/namen.h"
#include "objects/persons/person.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "posteffects/posteffectlibrary.h"
#include "world/battleworld/welt.h"
#include "world/elements/wassermanager.h"
#include "world/elements/wind.h"
#include "world/setting/ebeneneigenschaft.h"
#include "world/setting/renderextra.h"
#include "world/setting/settingkatalog.h"

MyGlobals::MyGlobals(APIContext* context)
    : m_context(context ? context : APIContext::Get()),
      m_textStyles{{0xFFF6E7B8, 0x99000000, 2.0f, 15.0f, 1.0f, false, true, {2.0f, 2.0f}},
                   {0xFFDDDDDD, 0x20292929, 0.0f, 0.0f, 0.0f, true, false, {2.0f, 2.0f}},
                   {0xFFFFFFFF, 0x66000000, 1.0f, 10.0f, 1.0f, false, true, {2.0f, 2.0f}},
                   {0xFF50AE1E, 0x66000000, 1.0f, 10.0f, 1.0f, false, true, {2.0f, 2.0f}}},
      m_simServices(std::make_unique<SimServices>()) {
  m_unlockPath = m_context->UserFilePath(u"data.lck");
  m_unlocks.Load(m_unlockPath);
  m_keyConfigPath = m_context->UserFilePath(u"keyconfig.cfg");

  m_namen = std::make_unique<Namen>();
  // The graphics manager does not exist yet; the animations take it with the device.
  m_animations = std::make_unique<AnimationManager>(m_context->graphics);
  m_wormManager = std::make_unique<WormManager>();
  m_wormManager->SetGlobals(this);
  m_layerProperties = std::make_unique<EbenenEigenschaften>();
  m_particles = std::make_unique<PartikelListe>();
  m_welt = std::make_unique<Welt>();
  m_events = std::make_unique<EventTable>();
  m_explosions = std::make_unique<ExplosionTable>();
  m_eventHost = std::make_unique<GameEventHost>(m_context, this);
  m_weapons = std::make_unique<WaffenSet>(this, m_context);
  m_wasserManager = std::make_unique<WasserManager>(m_context);
  m_forceFields = std::make_unique<KraftfeldListe>();
  m_renderExtras = std::make_unique<RenderExtraListe>();
  // The layers, the water and the moving animations ask this list for their colours.
  m_animations->SetRenderExtras(m_renderExtras.get());
  m_welt->SetRenderExtras(m_renderExtras.get());
  m_teleporters = std::make_unique<TeleporterListe>();
  m_katalog = std::make_unique<SettingKatalog>();
  m_bonus = std::make_unique<BonusSettings>();
  m_bonus->SetHost(std::make_unique<GameBonusDropHost>(this));
  m_wasserManager->SetSources({m_animations.get(), m_renderExtras.get(), m_welt.get()});
  m_particles->SetSettings(&m_earthStep, &m_particleMaximum);
  m_simServices->timerHolder = &m_context->timer;
  m_simServices->graphicsHolder = &m_context->graphics;
  m_simServices->world = m_welt.get();
  m_simServices->water = m_wasserManager.get();
  m_simServices->particles = m_particles.get();
  m_simServices->renderExtras = m_renderExtras.get();
  m_simServices->animations = m_animations.get();
  m_simServices->teleporters = m_teleporters.get();
  m_simServices->forceFields = m_forceFields.get();
  m_simServices->objects = this;
  m_simServices->events = m_events.get();
  m_simServices->worms = m_eventHost.get();
  // Every particle type of the game, and so every particle, reaches these services.
  m_particles->SetServices(m_simServices.get());
  m_wormManager->SetSources(m_particles.get(), m_animations.get());

  std::u16string path = DataArchive::Locate();
  if (!path.empty()) m_archive = DataArchive::Open(path);
  m_fontFaces[0] = m_fontFaces[1] = u"Arial";
  m_musikPlayer = std::make_unique<MusikPlayer>();
  std::copy(std::begin(kTeamColours), std::end(kTeamColours), m_teamColours);
}

MyGlobals::~MyGlobals() {
  m_musikPlayer.reset();
  m_wormManager.reset();
  m_layerProperties.reset();
  // The key configuration is written when what it holds would change (see SteuerungListe).
  if (m_controls) m_controls->SaveKeyconfig(m_keyConfigPath);
  m_controls.reset();
  m_welt.reset();
  m_simServices->events = nullptr;
  m_simServices->worms = nullptr;
  m_events.reset();
  m_cameraJobs.reset();
  m_explosions.reset();
  m_eventHost.reset();
  m_weapons.reset();
  m_camera.reset();
  m_postEffects.reset();
  m_wasserManager.reset();
  m_windManager.reset();
  m_forceFields.reset();
  m_simServices->forceFields = nullptr;
  m_teleporters.reset();
  m_simServices->teleporters = nullptr;
  m_particles.reset();
  m_renderExtras.reset();
  m_animations.reset();
  m_katalog.reset();
  m_namen.reset();
  m_bonus.reset();
  m_unlocks.Save(m_unlockPath);
}

void MyGlobals::SaveKeysAndProgress() {
  if (m_controls) m_controls->SaveKeyconfig(m_keyConfigPath);
  m_unlocks.Save(m_unlockPath);
}

void MyGlobals::LoadSettings() {
  KVNode* config = m_context->GetConfig();
  if (KVNode* section = config ? config->GetChild(0, u"ANWENDUNG") : nullptr) {
    section->Read(u"INTRO", m_intro, 0);
    // A key with one value sets only the first setting.
    section->Read(u"PARTIKEL", m_earthStep, 0);
    section->Read(u"PARTIKEL", m_particleMaximum, 1);
    // A hand-edited value out of range is taken as its nearest end.
    int volume = m_musicVolume;
    section->Read(u"MUSIC_VOLUME", volume, 0);
    m_musicVolume = std::clamp(volume, 0, 100);
  }
  m_controls = std::make_unique<SteuerungListe>(m_archive.get(), m_context);
  // The player's own configuration over the defaults; without one the defaults stand.
  m_controls->LoadKeyconfig(m_keyConfigPath);
  m_cameraJobs = std::make_unique<CameraJobList>(m_context);
  m_cameraJobs->SetBusyClock(m_turnLinks);
}

void MyGlobals::SavePlayerFiles() {
  if (m_context && m_wormManager) m_wormManager->SaveRoster(m_context->UserFilePath(u"teams.man"));
}

void MyGlobals::CreateDeviceObjects() {
  APIGraphics* graphics = m_context->graphics;
  m_postEffects = std::make_unique<PostEffectLibrary>(m_context);
  m_postEffects->SetRenderExtraListe(m_renderExtras.get());
  // Made once: a second device creation keeps the winds already loaded.
  if (!m_windManager) {
    m_windManager = std::make_unique<WindManager>();
    m_windManager->SetSources({m_particles.get(), m_welt.get()});
    m_simServices->wind = m_windManager.get();
  }
  // Made once, like the winds: a second device creation keeps the view and jobs of the level.
  if (!m_camera) m_camera = std::make_unique<CameraManager>(m_context, this);
  // The camera switches the level's effects on through the library made just now.
  m_camera->SetEffects(m_postEffects.get());
  m_animations->SetGraphics(graphics);
  if (TexturDefCache* cache = graphics ? graphics->GetTexturDefCache() : nullptr) {
    const std::u16string file = u"misc.prt", part = u"RECTS";
    // Only drawn, and only by some screens: decoded where first drawn.
    m_boxTexture = cache->Get(TexturRequest{&file, nullptr, &part, m_archive.get(), true});
  }
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      m_boxCells[3 * row + column] = {30 * column, 30 * row, 30 * column + 30, 30 * row + 30};
  if (graphics && m_context->input)
    m_context->input->SetMousePosition(int32_t(graphics->GetScreenWidth() / 2),
                                       int32_t(graphics->GetScreenHeight() / 2));
}

void MyGlobals::SetWelt(std::unique_ptr<Welt> welt) {
  m_welt = welt ? std::move(welt) : std::make_unique<Welt>();
  m_welt->SetRenderExtras(m_renderExtras.get());
  m_simServices->world = m_welt.get();
  // The teams' worms live in the current world: none may keep pointing into the one gone.
  if (m_wormManager)
    for (const auto& team : m_wormManager->Teams())
      for (Worm* worm : team->Worms())
        if (worm) worm->SetWorld(m_welt.get());
  // The water and the wind fill and blow across the new world.
  WasserSources water = m_wasserManager->GetSources();
  water.world = m_welt.get();
  m_wasserManager->SetSources(water);
  if (m_windManager) m_windManager->SetSources({m_windManager->GetSources().particles, m_welt.get()});
}

Objekt* MyGlobals::FindObject(uint32_t id) const {
  if (Objekt* particle = m_particles->FindById(id)) return particle;
  if (Objekt* worm = m_wormManager->FindWormById(id)) return worm;
  if (Objekt* person = m_wormManager->FindPersonById(id)) return person;
  return m_weapons ? m_weapons->FindOwnedObject(id) : nullptr;
}

void MyGlobals::CollectObjects(std::vector<Objekt*>& out) const {
  m_particles->CollectAll(out);
  m_wormManager->CollectWorms(out);
}

Vector2* MyGlobals::FindObjectPosition(uint32_t id) const {
  Objekt* object = FindObject(id);
  return object ? object->GetPosition() : nullptr;
}

EventHost* MyGlobals::GetEventHost() const { return m_eventHost.get(); }

CameraJobTaker* MyGlobals::GetCameraTaker() const { return m_camera.get(); }

WaffenSetLookup* MyGlobals::GetWaffenSetLookup() const { return m_weapons.get(); }

SteuerungListeLookup* MyGlobals::GetSteuerungListeLookup() const { return m_controls.get(); }

void MyGlobals::SetTurnLinks(TurnLinks* links) {
  m_turnLinks = links;
  // The camera jobs keep the battle busy while they run.
  if (m_cameraJobs) m_cameraJobs->SetBusyClock(links);
}
