// Weapons per frame: a mine field of 200 armed mines watched against 30 worms (each mine
// finds its particle by id and measures its distance to every worm), against the baseline
// of the particle list's own step of the same 200 mines lying still; and the shot position
// looked up by aim angle in a table of five entries.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/weapons/waffen_geschosse.h"
#include "battle/weapons/waffenset.h"
#include "engine/core/apicontext.h"
#include "engine/core/frametimer.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "objects/particles/partikel.h"
#include "objects/particles/partikelinfo.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/wormmanager.h"
#include "objects/weapon/waffenteams.h"
#include "platform/random.h"
#include "world/battleworld/welt.h"
#include "world/terrain/landschaft.h"

namespace {

// 200 mines fired at x = 10 + 10·i reach x = 2000 for the last one, inside the 2048-pixel land. 30
// worms at x = 30 + 65·i run from 30 to 1915.
constexpr int kMines = 200;
constexpr int kWorms = 30;

// Adds one child per pair, in the order given. At each call site the returned node is a temporary,
// destroyed at the end of the full expression, after the constructor it was passed to has
// returned.
std::unique_ptr<KVNode> Block(const std::u16string& root,
                              const std::vector<std::pair<std::u16string, std::u16string>>& keys) {
  auto node = std::make_unique<KVNode>(root);
  for (const auto& [key, value] : keys) node->AddChildWith(key, value.c_str());
  return node;
}

// A Partikel at a given point with the zero vector kStill, white colour and a null first argument.
// It is used both for the worms and for the layer that fires the mines.
struct StandIn : Partikel {
  explicit StandIn(Vector2 at) : Partikel(nullptr, &at, &kStill, 0xFFFFFFFF, 0) {}
  static constexpr Vector2 kStill{0.0f, 0.0f};
};

// Every mine is its team's: the range hands out ammunition freely.
struct AnyTeam final : WaffenTeams {
  // Every object maps to the same pointer value 1, the value the Range also registers with
  // AddTeamRecord, so every mine resolves to that one recorded team.
  Mannschaft* TeamOf(const Objekt&) const override { return reinterpret_cast<Mannschaft*>(1); }
  Argb TeamColour(const Mannschaft*) const override { return 0xFFFFFFFF; }
  int32_t RoundNumber() const override { return 0; }
};

// Members are declared so that context exists before globals, which receives its address. The
// constructor must run in this order: settings, world, particle info, worms, weapon, then the 200
// shots.
struct Range {
  APIContext context;
  std::unique_ptr<MyGlobals> globals;
  std::unique_ptr<Waffe> mine;
  AnyTeam teams;

  Range() {
    // The final 0 leaves an already set XDG_DATA_HOME in place; only an unset one is pointed at
    // the /tmp directory.
    setenv("XDG_DATA_HOME", "/tmp/krumbolt-waffen-bench", 0);
    context.title = u"Krumbolt";
    context.configuration = std::make_unique<KVNode>(u"Config");
    context.timer = std::make_unique<FrameTimer>();
    // A step of 0.01 matches the 0.01 that BM_MineFieldWatch passes to Update.
    context.timer->gameStep = context.timer->realStep = 0.01;
    globals = std::make_unique<MyGlobals>(&context);
    globals->LoadSettings();
    // The land is 2048 by 1024. The loop below fills rows 800 to 1023 over the full width, a
    // ground strip 224 rows deep.
    const Rect rect{0, 0, 2048, 1024};
    auto land = std::make_unique<Landschaft>(rect);
    land->SetGraphics(nullptr);
    land->CreateTiles();
    for (int32_t x = 0; x < 2048; ++x)
      for (int32_t y = 800; y < 1024; ++y) *land->LockedPixel(x, y) = 0xFF8B5A2B;
    // The pixel writes above go through LockedPixel, so the tiles are unlocked once after all of
    // them.
    land->UnlockAll();
    auto world = std::make_unique<Welt>(&rect);
    world->SetGameLayers(std::move(land), 0, 0.0f, 0.0f, 0xFFFFFFFF);
    globals->SetWelt(std::move(world));
    // The name MINE is the one the weapon's PARTIKELINFO entry names below, so the particle info
    // must be added before the weapon is created.
    globals->GetPartikelListe()->AddInfo(std::make_unique<PartikelInfo>(
        Block(u"PARTIKEL_INFO",
              {{u"NAME", u"MINE"}, {u"COLLISION_EBENE", u"1"}, {u"REIBUNG_COLLISION", u"1"}})
            .get()));
    // The worms stand far above the mines: every mine measures, none goes off.
    for (int i = 0; i < kWorms; ++i)
      globals->GetWormManager()->AddWorm(std::make_unique<StandIn>(Vector2(float(30 + 65 * i), 100.0f)));
    // AUFSCHALT_DIST is 60. The worms stand at y 100 and the mines at y 799, about 699 pixels
    // apart.
    mine = WaffenSet::Create(u"MINE",
                             Block(u"MINE", {{u"PARTIKELINFO", u"MINE"},
                                             {u"AUFSCHALT_TIME", u"0"},
                                             {u"AUFSCHALT_DIST", u"60"},
                                             {u"USES_PER_GAME", u"-1"}})
                                 .get(),
                             globals.get(), &context);
    // The teams object must be set before AddTeamRecord. The recorded pointer 1 is the same value
    // TeamOf returns.
    mine->SetTeams(&teams);
    mine->AddTeamRecord(reinterpret_cast<Mannschaft*>(1));
    // It fires every shot. Only its reference is passed, and it lives until the constructor ends.
    StandIn layer({0.0f, 0.0f});
    for (int i = 0; i < kMines; ++i) {
      // NewTurn comes before every Fire, so each of the 200 shots is made in a turn of its own.
      mine->NewTurn();
      // y 799 is one row above the ground that starts at row 800. x runs from 10 for i = 0 to 2000
      // for i = 199.
      mine->Fire(layer, Vector2(float(10 + 10 * i), 799.0f), {1.0f, 0.0f}, 1.0, {0.0f, 0.0f});
    }
  }
  // The weapon is released first and the particle list cleared next, while globals still exists.
  // The remaining members then go in reverse order: teams, globals, context.
  ~Range() {
    mine.reset();
    globals->GetPartikelListe()->Clear();
  }
};

void BM_MineFieldWatch(benchmark::State& state) {
  {
    // The same seed before each Range gives both mine benchmarks the same field.
    platform::SRand(3);
    Range range;
    for (auto _ : state) range.mine->Update(0.01);
    // Read after the loop, from the last state. dynamic_cast on a reference throws std::bad_cast
    // if the weapon is not a Mine.
    state.counters["mines"] = double(dynamic_cast<Mine&>(*range.mine).GetMines().size());
  }
}

void BM_MineFieldParticleStep(benchmark::State& state) {
  {
    platform::SRand(3);
    Range range;
    for (auto _ : state) range.globals->GetPartikelListe()->Update();
    state.counters["particles"] = double(range.globals->GetPartikelListe()->GetCount());
  }
}

void BM_ShotPosition(benchmark::State& state) {
  auto block = std::make_unique<KVNode>(u"BAZOOKA");
  for (const char16_t* angle : {u"-90", u"-45", u"0", u"45", u"90"}) {
    KVNode* entry = block->AddChild(u"SHOTPOS_CENTER");
    entry->AddChildWith(u"SHOT_POS", u"0.3", u"0.5");
    entry->AddChildWith(u"WINKEL", angle);
  }
  // Built with null second and third arguments; only the block is given.
  Bazooka weapon(block.get(), nullptr, nullptr);
  double angle = -90.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        weapon.GetShotPosition({100.0f, 200.0f}, {20.0f, 30.0f}, angle > 0.0, angle, false));
    // The angle climbs by 0.7 from -90: after 257 steps it is 89.9, the next step gives 90.6, and
    // the step after that wraps back to -90. The third argument is true only for angles above
    // zero.
    angle = angle >= 90.0 ? -90.0 : angle + 0.7;
  }
}

}  // namespace

// No Unit is set here, so these three report in the library's default nanoseconds.
BENCHMARK(BM_MineFieldWatch);
BENCHMARK(BM_MineFieldParticleStep);
BENCHMARK(BM_ShotPosition);
