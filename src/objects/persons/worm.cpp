// Worm: construction, copies, the team file's entry, the reactions to explosions, poison,
// healing and death, the statistics, the reset and the animation choice. Drawing is in
// worm_draw.cpp.
#include "objects/persons/worm.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation.h"
#include "engine/animation/animationmanager.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/data/sprache.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/services/camerajob.h"
#include "engine/services/camerajoblist.h"
#include "objects/base/battlelinks.h"
#include "objects/base/distanceramp.h"
#include "objects/base/steuerung.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/wormmanager.h"
#include "objects/weapon/waffe.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/text.h"
#include "posteffects/posteffectinstance.h"
#include "posteffects/posteffectlibrary.h"

namespace {

// Both helpers give null without the game-wide object, which is how a standalone worm gets no
// manager and no animations.
WormManager* ManagerOf(MyGlobals* globals) { return globals ? globals->GetWormManager() : nullptr; }
const AnimationManager* AnimationsOf(MyGlobals* globals) {
  return globals ? globals->GetAnimationManager() : nullptr;
}

// The ramp's value at distance d when d lies within it (ends included), clamped between
// its two values or not.
bool RampAt(const DistanceRamp& ramp, double d, bool clamp, double& value) {
  // Written as a negated range test, so a NaN distance also fails; a ramp whose near distance
  // exceeds its far distance never applies. On false, value is left as it was.
  if (!(ramp.nearDistance <= d && d <= ramp.farDistance)) return false;
  value = clamp ? *ramp.At(d) : ramp.Interpolate(d);
  return true;
}

// Any negative count means no limit, for example -1 gives kUnlimited while 3 stays 3.
uint32_t Rounds(int32_t rounds) { return rounds < 0 ? Person::EffectEntry::kUnlimited : uint32_t(rounds); }

}  // namespace

Worm::Worm(const PartikelInfo* type, const KVNode* block, MyGlobals* globals)
    : Person(type, block, ManagerOf(globals), AnimationsOf(globals)), m_globals(globals) {
  WormManager* manager = Manager();
  if (manager) m_eigenschaften = manager->GetDefaultPreset();
  // Read after the person is built from its type, so Reset can undo the slower top speed and air
  // friction that entering water sets.
  m_startMaxSpeed = GetMaxSpeed();
  m_startAirFriction = GetAirFriction();
  const AnimationManager* animations = AnimationsOf(m_globals);
  if (animations) {
    // animations is non-null only when m_globals is, so m_globals may be used here.
    if (TexturDefCache* cache = animations->GetTexturDefCache())
      m_chargeTexture = cache->Get(kChargeTexture, nullptr, nullptr, m_globals->GetArchive());
    // The default arrows; PFEIL_ANIMATION and SWITCHPFEIL_ANIMATION below replace them.
    m_arrow = animations->CreateAnimation(kArrowAnimation);
    m_switchArrow = animations->CreateAnimation(kSwitchArrowAnimation);
  }
  if (m_globals && m_globals->GetSteuerungListeLookup())
    m_control = m_globals->GetSteuerungListeLookup()->GetActive();

  if (block) {
    int32_t teamId = 0;
    // An unknown team id leaves the worm without a team, with no message.
    if (manager && block->Read(u"MANNSCHAFTS_ID", teamId))
      if (Mannschaft* team = manager->FindTeamById(teamId)) SetTeam(team);
    std::u16string preset;
    if (manager && block->Read(u"WORM_EIGENSCHAFTEN", preset)) {
      // A named preset replaces the default preset and also the person's movement properties and
      // size.
      m_eigenschaften = manager->FindPreset(&preset);
      m_properties = m_eigenschaften;
      Size() = m_eigenschaften.size;
    }
    std::u16string arrow;
    if (block->Read(u"PFEIL_ANIMATION", arrow))
      m_arrow = animations ? animations->CreateAnimation(arrow) : nullptr;
    if (block->Read(u"SWITCHPFEIL_ANIMATION", arrow))
      m_switchArrow = animations ? animations->CreateAnimation(arrow) : nullptr;
  }
  // Health comes from whichever preset ended in m_eigenschaften: the default one, or the named
  // one.
  SetHealth(m_eigenschaften.startHealth);
  m_pendingDamage = 0.0;
  // Clearing the current pair makes the first UpdateAnimation choose an animation, since a null
  // m_current forces a choice.
  m_current = nullptr;
  m_current2 = nullptr;
}

// Members not listed here, such as the firing and latch flags, the poses, the effects, the idle
// timer and the death flags, start from their initialisers.
Worm::Worm(const Worm& other)
    : Person(other),
      m_globals(other.m_globals),
      m_isCurrent(other.m_isCurrent),
      m_aimAngle(other.m_aimAngle),
      m_control(other.m_control),
      m_eigenschaften(other.m_eigenschaften),
      m_weapon(other.m_weapon),
      m_fireThreshold(other.m_fireThreshold),
      m_strength(other.m_strength),
      m_targetReady(other.m_targetReady),
      m_fireRequested(other.m_fireRequested),
      m_chargeTexture(other.m_chargeTexture),
      m_pendingDamage(other.m_pendingDamage),
      m_team(other.m_team),
      m_startMaxSpeed(other.m_startMaxSpeed),
      m_startAirFriction(other.m_startAirFriction) {
  // The arrows are cloned so that the copy plays them with its own state instead of sharing the
  // original's.
  if (other.m_arrow) m_arrow = other.m_arrow->Clone();
  if (other.m_switchArrow) m_switchArrow = other.m_switchArrow->Clone();
  // The copied team is joined directly rather than through SetTeam, so the copy keeps the copied
  // control instead of taking the team's.
  if (m_team) m_team->AddWorm(this);
}

Worm::~Worm() {
  m_effects.clear();
  m_arrow.reset();
  m_switchArrow.reset();
  m_current = nullptr;
  m_current2 = nullptr;
}

WormManager* Worm::Manager() const { return ManagerOf(m_globals); }

TurnLinks& Worm::Turn() const {
  TurnLinks* battle = m_globals ? m_globals->GetTurnLinks() : nullptr;
  // Turn is const, so the worm's own turn is a mutable member.
  return battle ? *battle : m_loneTurn;
}

void Worm::Read(const KVNode* entry) {
  if (!entry) return;
  std::u16string name;
  if (entry->Read(u"NAME", name)) SetName(name);
  int32_t teamId = 0;
  if (WormManager* manager = Manager(); manager && entry->Read(u"MANNSCHAFTS_ID", teamId))
    if (Mannschaft* team = manager->FindTeamById(teamId)) SetTeam(team);
  if (const KVNode* block = entry->GetChild(0, u"PERSONEN_EIGENSCHAFTEN")) {
    // The block's properties replace the worm's, the person's movement properties and the size;
    // without the block the worm keeps what it had.
    const WormEigenschaften read(block);
    m_eigenschaften = read;
    m_properties = read;
    Size() = read.size;
  }
  // Health is reset even when the entry has no properties block.
  SetHealth(m_eigenschaften.startHealth);
}

void Worm::ApplyEigenschaften() {
  m_properties = m_eigenschaften;
  Size() = m_eigenschaften.size;
}

void Worm::Write(KVNode* entry) const {
  if (!entry) return;
  entry->AddChildWith(u"NAME", GetName());
  // MANNSCHAFTS_ID is written only with a team, so a worm without a team reads back without one.
  if (m_team) entry->AddChildWith(u"MANNSCHAFTS_ID", int(m_team->GetId()));
  m_eigenschaften.Write(entry->AddChild(u"PERSONEN_EIGENSCHAFTEN"));
}

void Worm::SetTeam(Mannschaft* team) {
  // Leaving the old list first keeps a team from listing a worm that has moved to another.
  if (m_team) m_team->RemoveWorm(this);
  m_team = team;
  // With a null team the control stays as it was.
  if (!team) return;
  team->AddWorm(this);
  SetControlByName(team->GetSteuerung());
}

void Worm::SetName(const std::u16string& name) {
  Objekt::SetName(name);
  // The label is cached until its text changes, so it must be measured again with the new name.
  m_labelText.clear();
}

void Worm::SetControlByName(const std::u16string& name) {
  SteuerungListeLookup* controls = m_globals ? m_globals->GetSteuerungListeLookup() : nullptr;
  if (!controls) return;
  Steuerung* control = controls->FindByName(name);
  // An unknown name falls back to the active control, which may itself be null.
  m_control = control ? control : controls->GetActive();
}

// For example 120 becomes 90 and -100 becomes -90.
void Worm::SetAimAngle(double degrees) { m_aimAngle = std::clamp(degrees, -90.0, 90.0); }

void Worm::SetTarget(const Vector2& point) {
  m_target = point;
  m_targetReady = true;
  Turn().SetSwitchOpen(false);
}

bool Worm::ContainsPoint(const Vector2& point) const {
  // Partikel::GetPosition is not const, hence the cast; the centre is the position plus the centre
  // offset, so position (100, 200) with offset (0, -25) gives (100, 175).
  const Vector2 centre = *const_cast<Worm*>(this)->Partikel::GetPosition() + m_properties.centre;
  const Vector2 d = centre - point;
  const double r = m_eigenschaften.radius;
  // Squared distances save the root; the test is strict, so a point exactly on the rim is outside.
  return double(d.x) * d.x + double(d.y) * d.y < r * r;
}

double Worm::RimDistance(const Vector2& point) const {
  const Vector2 centre = *const_cast<Worm*>(this)->Partikel::GetPosition() + m_properties.centre;
  // A point 25 from a centre with radius 10 is 15 away; one 4 away gives -6, returned as 0.
  const float d = (centre - point).Length() - float(m_eigenschaften.radius);
  return d < 0.0f ? 0.0 : double(d);
}

double Worm::DistanceFalloff(const Vector2& point, const DistanceRamp* ramp) const {
  double value = 0.0;
  // Outside the ramp the falloff is 0, not the value at the ramp's nearer end.
  if (!ramp || !RampAt(*ramp, RimDistance(point), false, value)) return 0.0;
  return value;
}

void Worm::SetWeapon(Waffe* weapon) {
  // A target chosen for another weapon is not this one's.
  if (weapon != m_weapon) m_targetReady = false;
  m_weapon = weapon;
  // Any weapon change, even to the same one, stops firing.
  m_firing = false;
}

bool Worm::CanAct() const { return !m_weapon || m_weapon->NotUsedThisTurn(); }

bool Worm::CanFireWeapon() const {
  // The weapon is tested before CanFire and HasAmmoFor are called on it.
  return m_isCurrent && GetMoveState() == kStanding && m_weapon && m_weapon->CanFire(*this) &&
         m_weapon->HasAmmoFor(*this);
}

void Worm::ClearDeathFlags() {
  m_diedThisRound = false;
  m_deathStarted = false;
  m_deathAnimationRunning = false;
}

void Worm::EndRoundStatistics() {
  m_eigenschaften.AddRoundIntoGame();
  m_isCurrent = false;
  // The control lets the worm go, so it steers no worm until one is current again.
  if (m_control) m_control->TakeOver(nullptr);
}

void Worm::EndGameStatistics() {
  m_eigenschaften.AddRoundIntoGame();
  m_eigenschaften.AddGameIntoTotal();
  m_isCurrent = false;
  if (m_control) m_control->TakeOver(nullptr);
}

namespace {

void ClearAfflictions(Person& person) {
  // Also shows the worm again, undoing the hiding at the end of a death animation.
  person.SetVisible(true);
  person.poison.clear();
  person.poisonGiven = false;
  person.poisonPerRound = 0.0;
  person.healing.clear();
  person.healingGiven = false;
  person.healingPerRound = 0.0;
}

}  // namespace

void Worm::ResetRound() {
  ClearAfflictions(*this);
  // Only the round layer; the game layer lasts until ResetGame.
  m_eigenschaften.ClearLayer(WormEigenschaften::kRound);
}

void Worm::ResetGame() {
  ClearAfflictions(*this);
  m_eigenschaften.ClearLayer(WormEigenschaften::kRound);
  m_eigenschaften.ClearLayer(WormEigenschaften::kGame);
}

void Worm::AddCameraJob() const {
  if (!m_globals || !m_globals->GetCameraTaker()) return;
  m_globals->GetCameraTaker()->AddJob(CameraJob(m_globals, GetId(), CameraJob::kTimed, 2.0, 0.0, false, 4.0),
                                      false);
}

void Worm::ApplyExplosion(const Vector2* centre, const DistanceRamp* impulse, const DistanceRamp* damage) {
  if (!centre) return;
  // Measured from the rim, so a blast inside the worm counts as distance 0 and gets the ramp's
  // nearest value.
  const double d = RimDistance(*centre);
  double v = 0.0;
  if (impulse && RampAt(*impulse, d, true, v)) {
    const Vector2 away = (Pos() + m_properties.centre) - *centre;
    // Outside the worm d + radius equals the length of away, making push away scaled to length v:
    // worm centre 30 right of the blast with radius 10 gives d 20, reach 30 and push (v, 0).
    const float reach = float(d + m_eigenschaften.radius);
    // A worm right at the centre has no direction away from it: it goes straight up.
    Vector2 push(0.0f, float(-v));
    if (reach > 0.0f && (away.x != 0.0f || away.y != 0.0f)) push = away / reach * float(v);
    // Weaker pushes are computed but not applied; the camera job is still added.
    if (v > kThrowImpulse) {
      CommandParam param;
      param.vector = push;
      Command(kThrown, &param);
    }
    AddCameraJob();
  }
  if (damage && RampAt(*damage, d, true, v)) {
    // Damage is only booked here and taken from health at the next round.
    m_pendingDamage += v;
    m_eigenschaften.damageTaken[WormEigenschaften::kRound] += v;
    // The kill is the shooter's when the victim actually dies (OnKilled), not here, where a
    // healing before the round's end may still save it.
    if (WormManager* manager = Manager())
      if (Worm* shooter = manager->GetCurrentWorm())
        shooter->m_eigenschaften.damageDealt[WormEigenschaften::kRound] += v;
    AddCameraJob();
  }
}

void Worm::ApplyPoison(const Vector2& centre, const DistanceRamp* ramp, int32_t rounds) {
  // One poison per round: later ones are ignored until poisonGiven is cleared, as ResetRound and
  // Reset do.
  if (poisonGiven || !ramp) return;
  double v = 0.0;
  if (!RampAt(*ramp, RimDistance(centre), true, v)) return;
  poison.push_back({v, Rounds(rounds), false});
  poisonGiven = true;
}

void Worm::Heal(double amount, bool curesPoison, int32_t rounds, bool immediate) {
  // A dead worm takes no healing, neither delayed nor immediate.
  if (IsDead()) return;
  if (!immediate) {
    // A delayed healing is booked at most once until healingGiven is cleared; the amount then
    // works over the rounds.
    if (healingGiven) return;
    healingGiven = true;
    healing.push_back({amount, Rounds(rounds), curesPoison});
    return;
  }
  // Poison is cured before health rises, and the message shows the amount cut to a whole number.
  if (curesPoison) poison.clear();
  SetHealth(GetHealth() + amount);
  ShowMessage(u"WORM_HEAL", platform::TruncToInt(amount));
}

void Worm::AddWalked(const Vector2& step) {
  // Adds the step's length, so the statistic counts distance travelled, not net displacement.
  m_eigenschaften.walked[WormEigenschaften::kRound] += step.Length();
}

void Worm::AddDamage(double amount) {
  m_eigenschaften.damageTaken[WormEigenschaften::kRound] += amount;
  m_pendingDamage += amount;
}

void Worm::OnKilled() {
  m_eigenschaften.died[WormEigenschaften::kRound] += 1;
  // A worm that kills itself is not credited with a kill.
  if (WormManager* manager = Manager())
    if (Worm* shooter = manager->GetCurrentWorm(); shooter && shooter != this)
      shooter->m_eigenschaften.enemiesKilled[WormEigenschaften::kRound] += 1;
}

// Without a team the worm draws in plain white, the colour -1 of the drawing functions.
Argb Worm::GetColour() const { return m_team ? m_team->GetColour() : 0xFFFFFFFF; }

void Worm::Reset() {
  ResetMovement();
  SetHealth(m_eigenschaften.startHealth);
  SetMaxSpeed(m_startMaxSpeed);
  SetAirFriction(m_startAirFriction);
  m_pendingDamage = 0.0;
  poison.clear();
  poisonGiven = false;
  poisonPerRound = 0.0;
  healing.clear();
  healingGiven = false;
  healingPerRound = 0.0;
  // Only a worm without a weapon gets kFirstWeapon, which stays null when the set lookup does not
  // find it.
  if (!m_weapon && m_globals && m_globals->GetWaffenSetLookup())
    m_weapon = m_globals->GetWaffenSetLookup()->FindByName(kFirstWeapon);
}

void Worm::ApplyPostEffectRamp(const Vector2& centre, const std::vector<std::u16string>& names,
                               const DistanceRamp& ramp) {
  double v = 0.0;
  // Unclamped, and nothing happens outside the ramp or when the value is not positive.
  if (!RampAt(ramp, RimDistance(centre), false, v) || v <= 0.0) return;
  for (const std::u16string& name : names) {
    PostEffectInstance* found = nullptr;
    // When several instances share a name, the last one is used.
    for (const auto& effect : m_effects)
      if (effect->GetName() == name) found = effect.get();
    if (found) {
      // An existing instance is re-armed and its strength grows, so repeated blasts add up; a new
      // one starts at the value.
      found->Arm();
      found->AddStrength(&v);
      continue;
    }
    PostEffectLibrary* library = m_globals ? m_globals->GetPostEffects() : nullptr;
    std::unique_ptr<PostEffectInstance> effect = library ? library->CreateInstance(name) : nullptr;
    // An unknown name or a missing library skips that name only; the remaining names are still
    // handled.
    if (!effect) continue;
    effect->Bind();
    effect->Arm();
    effect->SetStrength(&v);
    m_effects.push_back(std::move(effect));
  }
}

// Each placeholder is filled once: with name "Red" and number 12, "%s lost %d" gives "Red lost
// 12", while "%s and %s" gives "Red and %s".
std::u16string Worm::FillText(const std::u16string& text, const std::u16string& name, int32_t number) {
  std::u16string out;
  bool nameDone = false, numberDone = false;
  for (size_t i = 0; i < text.size(); ++i) {
    // A % at the very end has no letter after it and is copied as it stands.
    if (text[i] == u'%' && i + 1 < text.size()) {
      const char16_t c = text[i + 1];
      if (c == u's' && !nameDone) {
        out += name;
        nameDone = true;
        ++i;
        continue;
      }
      if ((c == u'd' || c == u'i') && !numberDone) {
        out += platform::FormatW(u"%d", number);
        numberDone = true;
        ++i;
        continue;
      }
      // "%%" becomes one % even after both placeholders are filled.
      if (c == u'%') {
        out += u'%';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

void Worm::ShowMessage(const char16_t* key, int32_t number) const {
  APIContext* context = m_globals ? m_globals->GetContext() : nullptr;
  const Sprache* language = context ? context->language.get() : nullptr;
  const std::u16string* text = language ? language->GetText(key) : nullptr;
  // A missing context, language or key shows nothing.
  if (!text) return;
  const std::u16string line = FillText(*text, GetName(), number);
  Turn().ShowMessage(line, GetColour(), 0.75, 10.0);
}

void Worm::SetAnimation(int32_t i) {
  // Indices outside the tables are ignored.
  if (i < 0 || i >= kAnimationCount) return;
  MakeCurrent(i);
  if (m_current) m_current->Restart(-1);
  if (m_current2) m_current2->Restart(-1);
}

void Worm::UpdateAnimation() {
  const bool dead = GetDeathKind() != kAlive;
  // A new animation is chosen when the state changed, the worm is dead, none plays, or the current
  // one finished; dead makes this true on every frame.
  bool choose = m_state != m_previousState || dead || !m_current || m_current->IsFinished();
  bool stillPair = false;
  if (choose && dead && m_deathAnimationRunning && status != 3) {
    bool any = false, playing = false;
    // The nine death animations follow kAnimTot; any tells whether the worm has one, playing
    // whether one is current.
    for (int i = kAnimTot; i < kAnimTot + 9; ++i) {
      any = any || m_animations[i];
      playing = playing || (m_current && m_current == m_animations[i].get());
    }
    // Without any death animation the death ends at once.
    if (!any) {
      m_deathAnimationRunning = false;
    } else {
      // While a death animation runs, the state switch below chooses nothing.
      choose = false;
      if (!playing) {
        int32_t i;
        // The loop ends because at least one entry exists; it picks a random present death
        // animation.
        do i = kAnimTot + platform::Rand() % 9;
        while (!m_animations[i]);
        SetAnimation(i);
        if (m_globals) {
          const CameraJob job(m_globals, GetId(), CameraJob::kTimed, 2.0, 0.0, false, 4.0);
          if (m_globals->GetCameraTaker()) m_globals->GetCameraTaker()->AddJob(job, true);
          if (m_globals->GetCameraJobs()) m_globals->GetCameraJobs()->Add(job);
        }
      } else if (m_current->IsFinished() && IsVisible()) {
        SetVisible(false);
        StampCorpse();
        m_deathAnimationRunning = false;
      }
    }
  } else if (choose && status != 3) {
    m_deathAnimationRunning = false;
  }
  if (choose) {
    switch (m_state) {
      case kJetpack:
        SetAnimation(kAnimJetpack);
        break;
      case kStanding:
        ChooseStandAnimation();
        break;
      case kWalking:
        SetAnimation(kAnimLaufen);
        break;
      case kRunning:
        SetAnimation(kAnimRennen);
        break;
      case kJumping:
        SetAnimation(kAnimSpringen);
        break;
      case kFalling:
      case kThrown:
        SetAnimation(kAnimFallen);
        break;
      case kClimbing:
        SetAnimation(kAnimKlettern);
        break;
      case kInWater:
        // Started only when not already playing, since dead worms reach here on every frame and
        // would restart it each time.
        if (!m_current || m_current != m_animations[kAnimErsoffen].get()) SetAnimation(kAnimErsoffen);
        break;
      default:
        break;  // the backward jump keeps what plays
    }
  }
  // A living standing worm is handled on every frame, so the idle timer counts and the aim pose
  // follows the aim.
  if (m_state == kStanding && !dead) ChooseStandAnimation();
  // A weapon pose that the aim positions stands still.
  if (m_current && m_weapon && m_current == m_pose[0].get()) stillPair = !m_weapon->GetFlagByDir(!IsFiring());
  const double step = Step();
  if (!stillPair) {
    if (m_current) m_current->Update(step);
    if (m_current2) m_current2->Update(step);
  }
  // The crosshair runs on even while a weapon pose stands still.
  if (m_animations[kAnimFadenkreuz]) m_animations[kAnimFadenkreuz]->Update(step);
  if (m_animations2[kAnimFadenkreuz]) m_animations2[kAnimFadenkreuz]->Update(step);
  // Kept for the change test at the next call.
  m_previousState = m_state;
}

void Worm::ChooseStandAnimation() {
  const bool alive = GetDeathKind() == kAlive;
  const bool poisoned = poisonPerRound > 0.0;
  // A poisoned worm without its own stand stands as a healthy one.
  const int32_t base = poisoned && m_animations[kAnimKrank] ? kAnimKrank : kAnimStehen;
  auto is = [this](int32_t i) { return m_current && m_current == m_animations[i].get(); };
  auto isIn = [&](int32_t first) {
    for (int32_t i = first; i < first + 9; ++i)
      if (is(i)) return true;
    return false;
  };

  if (!IsCurrent()) {
    // Fidgets, death and sick animations may play on; anything else gives way to the base stand.
    if (!(is(kAnimStehen) || isIn(kAnimDaddel) || isIn(kAnimTot) || isIn(kAnimKrank))) SetAnimation(base);
    if (is(kAnimStehen) || is(base)) {
      // The idle timer runs only while a stand plays; starting at -1, a living worm fidgets at its
      // first chance.
      m_idleTimer -= Step();
      if (!is(base)) SetAnimation(base);
      if (m_idleTimer <= 0.0 && alive) {
        // Only fidgets the worm has: a worm without any waits again instead of searching.
        const int32_t first = poisoned ? kAnimKrank + 1 : kAnimDaddel;
        // Sick fidgets are the eight entries after kAnimKrank, ordinary ones the nine from
        // kAnimDaddel.
        const int32_t count = poisoned ? 8 : 9;
        bool any = false;
        for (int32_t i = first; i < first + count; ++i) any = any || m_animations[i];
        if (any) {
          int32_t i;
          do i = first + platform::Rand() % count;
          while (!m_animations[i]);
          SetAnimation(i);
        } else {
          // For example Rand() of 16383 gives a wait of about 4.0.
          m_idleTimer = platform::Rand() / 32767.0 * 2.0 + 3.0;
        }
      }
    } else if (m_current && m_current->IsFinished() && alive) {
      SetAnimation(base);
      m_idleTimer = platform::Rand() / 32767.0 * 2.0 + 3.0;
    }
    return;
  }

  const Animation* main = nullptr;
  const Animation* second = nullptr;
  bool held = true;
  if (m_weapon) {
    // The aiming pose while the worm may fire, the firing pose while it fires; otherwise main
    // stays null and the worm stands.
    if (CanFireWeapon() && !IsFiring()) {
      main = m_weapon->GetAnimationId(true, false);
      second = m_weapon->GetAnimationId(true, true);
    } else if (IsFiring()) {
      held = false;
      main = m_weapon->GetAnimationId(false, false);
      second = m_weapon->GetAnimationId(false, true);
    }
  }
  if (!main) {
    if (!(is(kAnimStehen) || is(base))) SetAnimation(base);
    return;
  }
  // The poses are cloned again only when the weapon's templates change, so the worm's copies keep
  // their playback state.
  if (m_poseSource[0] != main || m_poseSource[1] != second) {
    m_pose[0] = main->Clone();
    m_pose[1] = second ? second->Clone() : nullptr;
    m_poseSource[0] = main;
    m_poseSource[1] = second;
  }
  // Switching to the pose restarts it once, not on every frame.
  if (m_current != m_pose[0].get()) {
    m_current = m_pose[0].get();
    m_current2 = m_pose[1].get();
    m_current->Restart(-1);
    if (m_current2) m_current2->Restart(-1);
  }
  // The pose follows the aim: high gives 0, 0 gives 0.5 and low gives 1; with limits -90 and 90,
  // an aim of 45 gives 0.25 and -45 gives 0.75.
  if (!m_weapon->GetFlagByDir(held)) {
    double low = -90.0, high = 90.0;
    m_weapon->GetAnimationAngles(low, high);
    // Taking min and max lets limits given in either order still clamp.
    const double a = std::clamp(m_aimAngle, std::min(low, high), std::max(low, high));
    double t =
        a >= 0.0 ? (high != 0.0 ? (1.0 - a / high) * 0.5 : 0.5) : (low != 0.0 ? a / low * 0.5 + 0.5 : 0.5);
    t = std::clamp(t, 0.0, 1.0);
    m_current->SetPosition(t);
    if (m_current2) m_current2->SetPosition(t);
  }
}
