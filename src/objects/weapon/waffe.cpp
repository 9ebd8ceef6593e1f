// The weapon base: its shared keys, the team records, the fire path, the shot position, the
// shot sounds and the description box.
#include "objects/weapon/waffe.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/animation/animationmanager.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/data/searchpath.h"
#include "engine/data/sprache.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/sound/apisound.h"
#include "engine/sound/soundset.h"
#include "objects/base/battlelinks.h"
#include "objects/persons/wormmanager.h"
#include "objects/weapon/waffenteams.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/text.h"

namespace {

// The fallback team source for a weapon without a worm manager: no worm has a team, every team
// colour is opaque white and the round stays 0.
struct NoTeams final : WaffenTeams {
  Mannschaft* TeamOf(const Objekt&) const override { return nullptr; }
  Argb TeamColour(const Mannschaft*) const override { return 0xFFFFFFFF; }
  int32_t RoundNumber() const override { return 0; }
};

// Multiplies each of the four 8-bit channels, alpha included, scaled back to 0..255 with rounding.
// For example, 0x80 times 0x80 gives (16384 + 127) / 255 = 64. A white tint leaves any colour
// unchanged.
Argb MultiplyColours(Argb a, Argb b) {
  Argb out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= ((ca * cb + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

// The function-local static is built on the first call and lives for the run, so the reference
// that Teams() returns never dangles.
const WaffenTeams& WaffenTeams::None() {
  static const NoTeams none;
  return none;
}

// The record starts from the weapon's stock, start round and text id as they stand now. Its
// context stays null until AddTeamRecord sets it, and AddAmmo shows no message without it.
WaffenTeamRecord::WaffenTeamRecord(Mannschaft* team_, const Waffe& weapon_)
    : team(team_),
      context(nullptr),
      weapon(&weapon_),
      ammunition(weapon_.GetAmmunition()),
      startRound(weapon_.GetStartRound()),
      textId(weapon_.GetTextId()) {}

// The checks run in order: the override first, then the stock (-1 passes as unlimited), then the
// round. With the default start round of -1, a stocked weapon is usable from round 0.
bool WaffenTeamRecord::CanUse() const {
  if (availabilityOverride > 0) return true;
  if (availabilityOverride < 0) return false;
  if (ammunition != -1 && ammunition < 1) return false;
  // For example, START_RUNDE 2 makes the weapon usable once the teams' round number reaches 2.
  return startRound <= weapon->Teams().RoundNumber();
}

void WaffenTeamRecord::AddAmmo(int32_t delta, bool message) {
  // An unlimited stock stays unlimited, and a message of more of it would tell of a gain
  // that did not happen.
  if (ammunition < 0) return;
  ammunition += delta;
  if (!message || !context || !context->language) return;
  // Only a delta of exactly 1 takes the singular key; every other delta, negatives included, takes
  // the plural one.
  const std::u16string key = textId + (delta == 1 ? u"_CHANGE_ANZAHL1" : u"_CHANGE_ANZAHL");
  const std::u16string* format = context->language->GetText(key);
  if (!format) return;
  // The language file's text is data, filled by the safe formatter, never a printf format.
  const std::u16string text = platform::FormatText(*format, delta);
  // The colour comes from the weapon's team source, so without a worm manager the message is
  // white.
  const Argb colour = weapon->Teams().TeamColour(team);
  if (TurnLinks* turn = weapon ? weapon->Turn() : nullptr) turn->ShowMessage(text, colour, 0.75, 5.0);
}

// The context falls back to the globals' context. The worm manager serves as the team source
// because it is a WaffenTeams; without one, Teams() answers with None().
Waffe::Waffe(const KVNode* block, MyGlobals* globals, APIContext* context)
    : m_globals(globals),
      m_context(context ? context : (globals ? globals->GetContext() : nullptr)),
      m_teams(globals ? globals->GetWormManager() : nullptr) {
  // A null block leaves every member at its default.
  if (!block) return;
  // The block's first value is the name unless a NAME key later replaces it.
  if (const KVValue* first = block->GetValue(0)) m_name = first->Text();

  // The table stays sorted by angle; an entry goes before the first with a greater angle,
  // so equal angles keep their order in the file.
  for (unsigned i = 0, n = block->CountChildren(u"SHOTPOS_CENTER"); i < n; ++i) {
    const KVNode* node = block->GetChild(i, u"SHOTPOS_CENTER");
    ShotPosEntry entry;
    node->Read(u"CENTER", entry.centre.x, 0);
    node->Read(u"CENTER", entry.centre.y, 1);
    node->Read(u"SHOT_POS", entry.shotPos.x, 0);
    node->Read(u"SHOT_POS", entry.shotPos.y, 1);
    node->Read(u"WINKEL", entry.winkel);
    auto at = std::find_if(m_shotPositions.begin(), m_shotPositions.end(),
                           [&](const ShotPosEntry& e) { return e.winkel > entry.winkel; });
    m_shotPositions.insert(at, entry);
  }
  // The flag is scratch for the boolean reads. Each assignment happens only when Read finds the
  // key, so an absent key keeps the member's default.
  bool flag = true;
  if (block->Read(u"CAMERATARGET", flag)) m_cameraTarget = flag ? 1 : 0;

  const AnimationManager* animations = globals ? globals->GetAnimationManager() : nullptr;
  // Index 0 is the held animation and index 1 the firing one, matching GetAnimationId's held ? 0 :
  // 1.
  const char16_t* animationKeys[2] = {u"WAFFENANIMATION_GEW\u00C4HLT", u"WAFFENANIMATION_FEUER"};
  for (int pair = 0; pair < 2; ++pair) {
    const KVNode* node = block->GetChild(0, animationKeys[pair]);
    if (!node) continue;
    // Only the first two values are read; any further ones are ignored.
    for (unsigned variant = 0; variant < 2 && variant < node->GetValueCount(); ++variant) {
      const std::u16string& name = node->GetValue(variant)->Text();
      const Animation* animation = animations ? animations->FindAnimation(name) : nullptr;
      // A name is reported missing only when an animation manager exists. Without one, the slots
      // stay null and the weapon stays usable.
      if (!animation && animations) ReportMissing("animation", name);
      m_animations[pair][variant] = animation;
    }
  }
  if (const KVNode* node = block->GetChild(0, u"PLAY_WAFFENANIMATION")) {
    // A single value sets both the held and the firing flag; a second value then overrides the
    // firing one.
    if (const KVValue* v = node->GetValue(0)) m_playAnimation[0] = m_playAnimation[1] = v->AsBool() ? 1 : 0;
    if (const KVValue* v = node->GetValue(1)) m_playAnimation[1] = v->AsBool() ? 1 : 0;
  }
  if (block->Read(u"WAFFENANIMATION_FEUER_BIS_ENDE", flag)) m_fireAnimationToEnd = flag ? 1 : 0;
  // Explicit angles win. Otherwise the sorted table's first and last angles bound the animation;
  // with neither, the -90 and 90 defaults stay.
  if (block->GetChild(0, u"WAFFENANIMATION_WINKEL")) {
    block->Read(u"WAFFENANIMATION_WINKEL", m_animationAngles[0], 0);
    block->Read(u"WAFFENANIMATION_WINKEL", m_animationAngles[1], 1);
  } else if (!m_shotPositions.empty()) {
    m_animationAngles[0] = m_shotPositions.front().winkel;
    m_animationAngles[1] = m_shotPositions.back().winkel;
  }
  block->Read(u"WAFFEN_WINKEL", m_aimAngles[0], 0);
  block->Read(u"WAFFEN_WINKEL", m_aimAngles[1], 1);

  block->Read(u"NAME", m_name);
  block->Read(u"TEXT_ID", m_textId);
  block->Read(u"STEUERUNGSTYP", m_controlType);
  block->Read(u"USES_PER_ROUND", m_usesPerTurn);
  block->Read(u"WORM_AUSNAHME_TIME", m_wormGraceTime);
  block->Read(u"USES_PER_GAME", m_ammunition);
  block->Read(u"START_RUNDE", m_startRound);
  // Out of range: no use per turn is the least, -1 (unlimited) the lowest stock, and a shell
  // cannot ignore its shooter for a negative time.
  m_usesPerTurn = std::max(m_usesPerTurn, 0);
  m_ammunition = std::max(m_ammunition, -1);
  m_wormGraceTime = std::max(m_wormGraceTime, 0.0);

  const DataArchive* archive = globals ? globals->GetArchive() : nullptr;
  if (const KVNode* node = block->GetChild(0, u"VORSCHAU_BILDCHEN")) {
    TexturDefCache* cache =
        m_context && m_context->graphics ? m_context->graphics->GetTexturDefCache() : nullptr;
    const KVValue* file = node->GetValue(0);
    if (cache && file) {
      // The icon looks up its file with the SEARCHPATH of the VORSCHAU_BILDCHEN node itself. The
      // shot sounds use the SEARCHPATH of the weapon's block.
      const SearchPath path(node->GetChild(0, u"SEARCHPATH"));
      const KVValue* part = node->GetValue(1);
      // The icons show in a battle (the weapon panel, the store, the marker over the worm),
      // never on the menus the game starts to: their sheet is decoded where first drawn.
      m_preview =
          cache->Get(TexturRequest{&file->Text(), &path, part ? &part->Text() : nullptr, archive, true});
      // A missing icon is only logged: unlike a missing sound or animation, it does not make the
      // weapon unusable.
      if (!m_preview)
        std::fprintf(stderr, "waffen.waf: %s: no picture %s\n", platform::U16ToUtf8(m_name).c_str(),
                     platform::U16ToUtf8(file->Text()).c_str());
    }
  }

  block->Read(u"SHOT_SOUND_VERH", m_shotSoundPeriod);
  // A period below 1 would play no sound or divide by zero: every shot sounds.
  m_shotSoundPeriod = std::max(m_shotSoundPeriod, 1);
  APISound* sound = m_context ? m_context->sound : nullptr;
  if (const KVNode* node = block->GetChild(0, u"ON_SHOT_SOUNDS"); node && sound) {
    const SearchPath path(block->GetChild(0, u"SEARCHPATH"));
    for (unsigned i = 0; i < node->GetValueCount(); ++i) {
      const std::u16string& name = node->GetValue(i)->Text();
      SoundSet* set = sound->Cache().FindOrCreate({&name, &path, archive});
      // An empty sound set counts as missing only when a sound device exists. A skipped sound
      // takes no slot, so the later ON_SHOT_SOUND_PROP weights pair with the kept sounds by
      // position.
      if (sound->HasDevice() && set && set->UsableCount() == 0) {
        ReportMissing("sound", name);
        continue;
      }
      m_shotSounds.push_back(set);
    }
  }
  // One cumulative weight per kept sound, so PlayShotSound can index both vectors alike.
  m_shotSoundWeights = CumulativeWeights(block->GetChild(0, u"ON_SHOT_SOUND_PROP"), m_shotSounds.size());
}

// For example, three sounds with the single weight 2 give w = 2, 1, 1, sum 4, and so the
// cumulative values 0.5, 0.75, 1.0.
std::vector<double> Waffe::CumulativeWeights(const KVNode* weights, size_t count) {
  // Missing weights count 1, negative ones 0, and when every weight is 0 each choice is as
  // likely as the others.
  std::vector<double> w(count, 1.0);
  for (size_t i = 0; weights && i < w.size() && i < weights->GetValueCount(); ++i)
    w[i] = std::max(weights->GetValue(unsigned(i))->AsDouble(), 0.0);
  double sum = 0.0;
  for (double v : w) sum += v;
  if (sum <= 0.0) {
    std::fill(w.begin(), w.end(), 1.0);
    sum = double(w.size());
  }
  std::vector<double> out;
  double running = 0.0;
  for (double v : w) {
    running += v / sum;
    out.push_back(running);
  }
  // Pinned to exactly 1 so that floating rounding cannot leave a random fraction above every
  // entry.
  if (!out.empty()) out.back() = 1.0;
  return out;
}

Waffe::~Waffe() = default;

// Clearing m_usable makes HasAmmoFor fail from now on, so Fire refuses the weapon.
void Waffe::ReportMissing(const char* what, const std::u16string& name) {
  m_usable = false;
  std::fprintf(stderr, "waffen.waf: %s cannot be fired: no %s \"%s\"\n", platform::U16ToUtf8(m_name).c_str(),
               what, platform::U16ToUtf8(name).c_str());
}

std::u16string Waffe::Text(std::u16string_view key) const {
  const std::u16string* text = m_context && m_context->language ? m_context->language->GetText(key) : nullptr;
  return text ? *text : std::u16string();
}

// A whole value of 1 takes SEKUNDE; every other whole value, 0 included, takes SEKUNDEN.
std::u16string Waffe::SecondsText(double seconds) const {
  const int32_t whole = platform::TruncToInt(seconds);
  return platform::FormatW(u"%d", whole) + u" " + Text(whole == 1 ? u"SEKUNDE" : u"SEKUNDEN");
}

// The base ignores the value: any Arm sets the state byte to 1, which stays until ResetStateByte.
void Waffe::Arm(double /*value*/) { m_stateFlag = 1; }

void Waffe::DrawDescription(const TextBoxStyle& style) {
  // A nonzero style flag asks for the details; a weapon with no text draws nothing.
  if (const auto text = DescriptionText(style.flag != 0))
    DrawTextBox(m_context, m_globals, *text, nullptr, style);
}

// After the checks, the worm's team record is remembered as an index, so that NewTurn charges that
// team one unit.
int32_t Waffe::Fire(Objekt& worm, const Vector2& shotPosition, const Vector2& direction, double strength,
                    const Vector2& target) {
  if (!CanFire(worm) || !HasAmmoFor(worm)) return 0;
  const Mannschaft* team = Teams().TeamOf(worm);
  // Reset first, so a search that finds nothing leaves no stale record of an earlier turn.
  m_currentRecord = -1;
  for (size_t i = 0; i < m_teamRecords.size(); ++i)
    if (m_teamRecords[i].team == team) {
      m_currentRecord = int32_t(i);
      break;
    }
  return FireImpl(worm, shotPosition, direction, strength, target);
}

// Both a team and a record of it are required; a worm without a team can never fire.
bool Waffe::HasAmmoFor(const Objekt& worm) const {
  // A weapon whose block named something missing is shown greyed, as if it were spent.
  if (!m_usable) return false;
  const Mannschaft* team = Teams().TeamOf(worm);
  const WaffenTeamRecord* record = team ? FindTeamRecord(team) : nullptr;
  return record && record->CanUse();
}

// Searched from the back, though AddTeamRecord never adds a second record for a team.
const WaffenTeamRecord* Waffe::FindTeamRecord(const Mannschaft* team) const {
  for (auto it = m_teamRecords.rbegin(); it != m_teamRecords.rend(); ++it)
    if (it->team == team) return &*it;
  return nullptr;
}

WaffenTeamRecord* Waffe::FindTeamRecord(const Mannschaft* team) {
  // The non-const lookup reuses the const search, and the record it finds belongs to this
  // non-const weapon.
  return const_cast<WaffenTeamRecord*>(static_cast<const Waffe*>(this)->FindTeamRecord(team));
}

TurnLinks* Waffe::Turn() const { return m_globals ? m_globals->GetTurnLinks() : nullptr; }

int32_t Waffe::GetAmmoForTeam(const Mannschaft* team) const {
  const WaffenTeamRecord* record = FindTeamRecord(team);
  // A team without a record has 0; an unlimited stock comes back as -1.
  return record ? record->ammunition : 0;
}

// This mirrors CanUse. For example, start round 2 while the round number is 0 gives 3, the third
// round as players count.
int32_t Waffe::FirstRoundFor(const Mannschaft* team) const {
  const WaffenTeamRecord* record = FindTeamRecord(team);
  if (!record || record->availabilityOverride != 0) return 0;
  if (record->ammunition != -1 && record->ammunition < 1) return 0;
  if (record->startRound <= Teams().RoundNumber()) return 0;
  return record->startRound + 1;
}

// A second record for the same team is ignored. The context set here lets AddAmmo show its
// messages.
void Waffe::AddTeamRecord(Mannschaft* team) {
  if (FindTeamRecord(team)) return;
  WaffenTeamRecord record(team, *this);
  record.context = m_context;
  m_teamRecords.push_back(std::move(record));
}

// The current record is cleared with the records, so NewTurn charges no team afterwards.
void Waffe::ClearTeamRecords() {
  m_teamRecords.clear();
  m_currentRecord = -1;
}

void Waffe::NewTurn() {
  // Cancel runs before the counts are reset, so the weapon's own cancel still sees this turn's
  // counts.
  Cancel();
  m_usesThisTurn = 0;
  m_turnTimer = 0.0;
  m_shotCounter = 0;
  m_active = 0;
  // One unit per turn in which the team fired it, however many shots the turn allowed.
  if (m_currentRecord >= 0 && size_t(m_currentRecord) < m_teamRecords.size()) {
    WaffenTeamRecord& record = m_teamRecords[size_t(m_currentRecord)];
    // Only a positive stock is charged: an unlimited or empty stock is left as it is, and no
    // message is shown.
    if (record.ammunition > 0) record.AddAmmo(-1, false);
  }
  m_currentRecord = -1;
}

// Finds the first entry whose angle is not below the clamped aim, pairs it with the one before it
// and interpolates. For example, with angles -45, 0, 45 and an aim of 20, the pair is 0 and 45 and
// t = 20/45.
Vector2 ShotPositionAt(const std::vector<ShotPosEntry>& table, const Vector2& base, const Vector2& wormSize,
                       bool mirrored, double aimAngle, bool useCentre) {
  const float w = wormSize.x, h = wormSize.y;
  // With no table, the point is half the worm's height off its feet.
  if (table.empty()) return base + Vector2(0.0f, -h / 2.0f);
  const double a = std::clamp(aimAngle, table.front().winkel, table.back().winkel);
  size_t hi = 0;
  while (hi + 1 < table.size() && table[hi].winkel < a) ++hi;
  size_t lo = hi;
  // When the aim sits at or below the first angle, entries 0 and 1 form the pair and t comes out
  // 0.
  if (hi > 0)
    lo = hi - 1;
  else if (table.size() > 1)
    hi = 1;
  const ShotPosEntry& l = table[lo];
  const ShotPosEntry& u = table[hi];
  // Equal angles (one entry, or several at the same angle) take the lower entry's point.
  const double span = u.winkel - l.winkel;
  const double t = span != 0.0 ? (a - l.winkel) / span : 0.0;
  const Vector2& p0 = useCentre ? l.centre : l.shotPos;
  const Vector2& p1 = useCentre ? u.centre : u.shotPos;
  const Vector2 p(float(p0.x + (p1.x - p0.x) * t), float(p0.y + (p1.y - p0.y) * t));
  // p.y 0 lies one height off the feet and 1 at the feet. p.x 0 lies at +w/2 unmirrored and at
  // -w/2 mirrored.
  const float y = -h + p.y * h;
  const float x = mirrored ? -w / 2.0f + p.x * w : w / 2.0f - p.x * w;
  return base + Vector2(x, y);
}

Vector2 Waffe::GetShotPosition(const Vector2& base, const Vector2& wormSize, bool mirrored, double aimAngle,
                               bool useCentre) const {
  return ShotPositionAt(m_shotPositions, base, wormSize, mirrored, aimAngle, useCentre);
}

void Waffe::PlayShotSound() {
  // A sound is chosen only when the counter is at 0, and the counter wraps at the period. With
  // period 3, shots 1, 4 and 7 of a turn sound, since NewTurn resets the counter.
  if (m_shotCounter == 0 && !m_shotSounds.empty()) {
    const double r = platform::RandFraction();
    for (size_t i = 0; i < m_shotSounds.size(); ++i)
      if (m_shotSoundWeights[i] >= r) {
        if (m_context && m_context->sound && m_shotSounds[i])
          m_context->sound->Play(m_shotSounds[i], APISound::kDefaultVolume);
        break;
      }
  }
  m_shotCounter = (m_shotCounter + 1) % m_shotSoundPeriod;
}

const Animation* Waffe::GetAnimationId(bool held, bool secondVariant) const {
  return m_animations[held ? 0 : 1][secondVariant ? 1 : 0];
}

void Waffe::GetAnimationAngles(double& low, double& high) const {
  low = m_animationAngles[0];
  high = m_animationAngles[1];
}

// An empty name never matches, and the search runs from the back, so a later weapon of the same
// name wins.
Waffe* Waffe::FindByName(const std::vector<Waffe*>& list, const std::u16string& name) {
  if (name.empty()) return nullptr;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it && (*it)->GetName() == name) return *it;
  return nullptr;
}

// For example, on a screen 800 wide, a box from 750 to 850 moves to 700 to 800. A box wider than
// the screen ends with its left edge at 0.
Rect KeepOnScreen(Rect box, int32_t screenWidth, int32_t screenHeight) {
  auto shift = [](int32_t& low, int32_t& high, int32_t limit) {
    if (high > limit) {
      low -= high - limit;
      high = limit;
    }
    if (low < 0) {
      high -= low;
      low = 0;
    }
  };
  shift(box.left, box.right, screenWidth);
  shift(box.top, box.bottom, screenHeight);
  return box;
}

void DrawTextBox(APIContext* context, MyGlobals* globals, const std::u16string& text, const Rect* rect,
                 const TextBoxStyle& style) {
  APIGraphics* graphics = context ? context->graphics : nullptr;
  FontManager* fonts = graphics ? graphics->GetFontManager() : nullptr;
  // Nothing is drawn without graphics; without fonts the framed box is still drawn, just without
  // text.
  if (!graphics) return;
  Rect box;
  if (rect) {
    box = *rect;
  } else {
    box = {int32_t(style.position.x), int32_t(style.position.y), int32_t(style.position.x),
           int32_t(style.position.y)};
    if (fonts) fonts->MeasureText(style.font, text.c_str(), &box, kDtCalcRect, 0);
    // The measured text size is grown by the border on both sides.
    box.right += 2 * style.border;
    box.bottom += 2 * style.border;
  }
  box = KeepOnScreen(box, int32_t(graphics->GetScreenWidth()), int32_t(graphics->GetScreenHeight()));
  const Argb tint = style.tint;
  if (globals)
    globals->DrawRectBox(
        box.left, box.top, box.right, box.bottom, style.border, MultiplyColours(style.boxColours[1], tint),
        MultiplyColours(style.boxColours[0], tint), MultiplyColours(style.boxColours[2], tint), 0, 0, 0, 0);
  if (!fonts) return;
  // Centred both ways without clipping. The halo goes first so that the text lies over it, and
  // both are tinted like the box.
  const uint32_t format = kDtCenter | kDtVCenter | kDtNoClip;
  fonts->DrawTextHalo(style.font, &text, &box, style.effectValue, style.effectParams[0],
                      style.effectParams[1], format, MultiplyColours(style.effectColour, tint));
  fonts->DrawText(style.font, &text, &box, format, MultiplyColours(style.textColour, tint));
}
