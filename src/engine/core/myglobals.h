// The game-wide object: opens the data archive, owns for the whole run every game-wide
// manager and type table of the game (names, animations, worms and teams, layer
// properties, particles, the world of the running battle, events, explosions, weapons, the
// camera, water, wind, bonus crates, force fields, render extras, teleporters, post effects, the setting
// catalogue, the controls and the unlock store), the music player, the text styles, the
// font face names and the team colours. It reads and writes the configuration section
// "ANWENDUNG", and offers the object lookup by id, the collection of all objects and the
// camera job list. Its settings are private, read through getters. This header names the
// managers by forward declaration only; game/myglobals_assembly.cpp makes, wires and tears
// them down and hands each the narrow services it needs (the particle services to the
// particle list, the render extras to the world, the animations and the post effects, the
// busy clock to the camera job list). The running turn is the battle's level's, which hands
// itself in (SetTurnLinks); the object only passes it on. Which layers may name this class
// is said in the README ("Layout").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/apiglobals.h"
#include "engine/data/dataarchive.h"
#include "engine/data/unlockliste.h"
#include "engine/graphics/gfxtypes.h"
#include "engine/graphics/rectboxdrawer.h"
#include "engine/graphics/textstyle.h"
#include "engine/services/objectfinder.h"
#include "engine/sound/musikplayer.h"

class APIContext;
class AnimationManager;
class BonusSettings;
class CameraJobList;
class CameraJobTaker;
class CameraManager;
class SteuerungListeLookup;
class EbenenEigenschaften;
class EventTable;
class ExplosionTable;
class EventHost;
class GameEventHost;
class KraftfeldListe;
class Namen;
class Objekt;
class PartikelListe;
class PostEffectLibrary;
class RenderExtraListe;
class SettingKatalog;
struct SimServices;
class SteuerungListe;
class TeleporterListe;
class TurnLinks;
class WaffenSet;
class WasserManager;
class WaffenSetLookup;
class Welt;
class WindManager;
class WormManager;
struct TextureRect;

class MyGlobals : public APIGlobals, public ObjectFinder, public RectBoxDrawer {
 public:
  static constexpr int kDefaultMusicVolume = 100;
  static constexpr int32_t kDefaultEarthStep = 10;
  static constexpr int32_t kDefaultParticleMaximum = 2000;
  static constexpr int kTeamColourCount = 10;
  // Ten saturated colours of a middle lightness, far apart from each other, so that every team
  // reads on light skies and on dark ground alike and no two teams are taken for one.
  static constexpr Argb kTeamColours[kTeamColourCount] = {0xFF6926A6, 0xFF0330F3, 0xFF0098DE, 0xFFD0B200,
                                                          0xFFFF6C00, 0xFFE90016, 0xFFFF4DE4, 0xFF00C8B4,
                                                          0xFFE07088, 0xFF39A626};

  // Reads the campaign progress, makes every manager empty, opens the archive (see
  // DataArchive::Locate; a missing archive leaves it null) and makes the music player.
  // Without a context the process-wide one is used.
  explicit MyGlobals(APIContext* context = nullptr);
  // Deletes the managers in a fixed order and writes the campaign progress back.
  ~MyGlobals() override;
  MyGlobals(const MyGlobals&) = delete;
  MyGlobals& operator=(const MyGlobals&) = delete;

  // "ANWENDUNG" ("INTRO", "PARTIKEL", "MUSIC_VOLUME"; a missing key keeps its default),
  // then the controls and the camera job list.
  void LoadSettings() override;
  // Appends "ANWENDUNG" with "INTRO", "PARTIKEL" and "MUSIC_VOLUME".
  void SaveSettings(KVNode* root) override;
  // The team roster ("teams.man"), when it was read this run.
  void SavePlayerFiles() override;
  // The post effects, the wind, the camera and the box texture; the animation manager draws with
  // the device's graphics manager from now on; the mouse goes to the centre of the display.
  void CreateDeviceObjects() override;
  // Writes the key configuration and the campaign progress (as the destructor does), for an
  // end that cannot go through the destructor.
  void SaveKeysAndProgress();
  // Installs the game's three font files from the archive with the font manager.
  void RegisterFonts();

  APIContext* GetContext() const { return m_context; }
  const DataArchive* GetArchive() const { return m_archive.get(); }
  MusikPlayer* GetMusikPlayer() const { return m_musikPlayer.get(); }
  Namen* GetNamen() const { return m_namen.get(); }
  AnimationManager* GetAnimationManager() const { return m_animations.get(); }
  WormManager* GetWormManager() const { return m_wormManager.get(); }
  EbenenEigenschaften* GetEbenenEigenschaften() const { return m_layerProperties.get(); }
  // Null until the settings are loaded.
  SteuerungListe* GetSteuerungListe() const { return m_controls.get(); }
  PartikelListe* GetPartikelListe() const { return m_particles.get(); }
  // The world of the running battle: an empty one until a level is built.
  Welt* GetWelt() const { return m_welt.get(); }
  // The world build's new world replaces (and deletes) the one there was.
  void SetWelt(std::unique_ptr<Welt> welt);
  EventTable* GetEventTable() const { return m_events.get(); }
  ExplosionTable* GetExplosionTable() const { return m_explosions.get(); }
  // What events reach of the game.
  EventHost* GetEventHost() const;
  WaffenSet* GetWaffenSet() const { return m_weapons.get(); }
  // Null until the device objects are made.
  CameraManager* GetCamera() const { return m_camera.get(); }
  WasserManager* GetWasserManager() const { return m_wasserManager.get(); }
  // Null until the device objects are made.
  WindManager* GetWindManager() const { return m_windManager.get(); }
  BonusSettings* GetBonusSettings() const { return m_bonus.get(); }
  KraftfeldListe* GetKraftfeldListe() const { return m_forceFields.get(); }
  RenderExtraListe* GetRenderExtraListe() const { return m_renderExtras.get(); }
  TeleporterListe* GetTeleporterListe() const { return m_teleporters.get(); }
  // Null until the device objects are made.
  PostEffectLibrary* GetPostEffects() const { return m_postEffects.get(); }
  SettingKatalog* GetSettingKatalog() const { return m_katalog.get(); }
  UnlockListe& GetUnlockListe() { return m_unlocks; }
  // What particles reach: installed for the whole life of the game-wide object.
  SimServices& GetSimServices() { return *m_simServices; }
  // Null until the settings are loaded.
  CameraJobList* GetCameraJobs() const { return m_cameraJobs.get(); }
  // What the things on the field reach of the battle: the camera (null until the device
  // objects are made), the weapon set and the controls (null until the settings are loaded).
  CameraJobTaker* GetCameraTaker() const;
  WaffenSetLookup* GetWaffenSetLookup() const;
  SteuerungListeLookup* GetSteuerungListeLookup() const;
  // The running turn: the battle's level while one exists, else null. The level hands itself
  // in when it is made and takes itself back when it goes.
  TurnLinks* GetTurnLinks() const { return m_turnLinks; }
  void SetTurnLinks(TurnLinks* links);

  // The object with that id: a particle first, then a worm, then another person of the
  // worm and team manager, then an object a weapon keeps; null when none has it.
  Objekt* FindObject(uint32_t id) const override;
  // Where that object stands now; null when there is no such object.
  Vector2* FindObjectPosition(uint32_t id) const override;
  // Appends every particle, then every worm in the game.
  void CollectObjects(std::vector<Objekt*>& out) const;

  int GetMusicVolume() const { return m_musicVolume; }
  // Stores the volume limited to 0 ... 100 and gives it to the music player: 2000 log10 of
  // the fraction in hundredths of a decibel, silence for 0.
  void SetMusicVolume(int volume);
  // The music player's level for a music volume of 0 ... 100.
  static int32_t MusicAttenuation(int volume);

  // The nine-part box (see RectBoxDrawer), drawn from the box texture.
  void DrawRectBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t border, Argb colour1,
                   Argb colour3, Argb colour2, int32_t skinRow, int32_t column1, int32_t column3,
                   int32_t column2) override;
  // The part "RECTS" of "misc.prt"; null before the device exists or when it is missing.
  const TextureRect* GetBoxTexture() const { return m_boxTexture; }
  const Rect& GetBoxCell(int index) const { return m_boxCells[index]; }

  // Play the intro video at start-up (key "INTRO").
  bool GetIntro() const { return m_intro; }
  void SetIntro(bool intro) { m_intro = intro; }
  // Menu and battle text: the title (0), plain (1), highlighted (2) and green (3) styles.
  const TextStyle& GetTextStyle(int index) const { return m_textStyles[index]; }
  // The faces of the menu and battle fonts.
  const std::u16string& GetFontFace(int index) const { return m_fontFaces[index]; }
  // "PARTIKEL": every earthStep-th pixel an explosion removes becomes an earth particle;
  // at most particleMaximum particles fly at once.
  int32_t GetEarthStep() const { return m_earthStep; }
  void SetEarthStep(int32_t step) { m_earthStep = step; }
  int32_t GetParticleMaximum() const { return m_particleMaximum; }
  void SetParticleMaximum(int32_t maximum) { m_particleMaximum = maximum; }
  // How far from its worm the crosshair is drawn.
  double GetCrosshairDistance() const { return m_crosshairDistance; }
  void SetCrosshairDistance(double distance) { m_crosshairDistance = distance; }
  // How many worms a new team fields.
  int32_t GetNewTeamWormCount() const { return m_newTeamWormCount; }
  void SetNewTeamWormCount(int32_t count) { m_newTeamWormCount = count; }
  // Set once and never changed: while set, menu fades jump to their end value.
  bool IsInstantTransitions() const { return m_instantTransitions != 0; }
  // The kTeamColourCount colours new teams take.
  const Argb* GetTeamColours() const { return m_teamColours; }

 private:
  APIContext* m_context;
  TurnLinks* m_turnLinks = nullptr;
  bool m_intro = true;
  TextStyle m_textStyles[4];
  std::u16string m_fontFaces[2];
  int32_t m_earthStep = kDefaultEarthStep;
  int32_t m_particleMaximum = kDefaultParticleMaximum;
  double m_crosshairDistance = 150.0;
  int32_t m_newTeamWormCount = 6;
  int32_t m_instantTransitions = 1;
  Argb m_teamColours[kTeamColourCount];
  std::unique_ptr<SimServices> m_simServices;
  UnlockListe m_unlocks;
  std::u16string m_unlockPath;
  std::u16string m_keyConfigPath;
  std::unique_ptr<Namen> m_namen;
  std::unique_ptr<AnimationManager> m_animations;
  std::unique_ptr<WormManager> m_wormManager;
  std::unique_ptr<EbenenEigenschaften> m_layerProperties;
  std::unique_ptr<SteuerungListe> m_controls;
  std::unique_ptr<PartikelListe> m_particles;
  std::unique_ptr<Welt> m_welt;
  std::unique_ptr<EventTable> m_events;
  std::unique_ptr<ExplosionTable> m_explosions;
  std::unique_ptr<GameEventHost> m_eventHost;
  std::unique_ptr<WaffenSet> m_weapons;
  std::unique_ptr<CameraManager> m_camera;
  std::unique_ptr<WasserManager> m_wasserManager;
  std::unique_ptr<WindManager> m_windManager;
  std::unique_ptr<BonusSettings> m_bonus;
  std::unique_ptr<KraftfeldListe> m_forceFields;
  std::unique_ptr<RenderExtraListe> m_renderExtras;
  std::unique_ptr<TeleporterListe> m_teleporters;
  std::unique_ptr<PostEffectLibrary> m_postEffects;
  std::unique_ptr<SettingKatalog> m_katalog;
  std::unique_ptr<CameraJobList> m_cameraJobs;
  std::unique_ptr<DataArchive> m_archive;
  std::unique_ptr<MusikPlayer> m_musikPlayer;
  int m_musicVolume = kDefaultMusicVolume;
  const TextureRect* m_boxTexture = nullptr;
  Rect m_boxCells[9];
  // The cells of the skin being drawn.
  Rect m_skinCells[9];
};
