// The object base: ids from the run-wide counter, names, the common keys and copies.
#include "objects/base/objekt.h"

#include <gtest/gtest.h>

#include "engine/data/kvnode.h"
#include "support/kv_fixture.h"

namespace {

// The minimal concrete Objekt, whose three vector overrides return plain members so that objects
// can be built and copied here.
struct Thing final : Objekt {
  using Objekt::Objekt;
  Vector2 position, size, speed;
  Vector2* GetPosition() override { return &position; }
  Vector2* GetSize() override { return &size; }
  Vector2* GetSpeed() override { return &speed; }
};

}  // namespace

TEST(Objekt, IdsComeFromOneCounterAndNameTheUnnamed) {
  // The id counter is shared by the whole run, so each test sets it first to make the ids it
  // expects predictable.
  Objekt::SetNextId(0);
  Thing first;
  EXPECT_EQ(first.GetId(), 0u);
  // An object without a name is named after its id at construction.
  EXPECT_EQ(first.GetName(), u"UNNAMED_OBJEKT_0");
  EXPECT_EQ(first.GetHealth(), 100.0);
  EXPECT_EQ(first.GetRenderExtraId(), -1);

  // A copy is a new object: copying twice gives three distinct ids, one apart each, and
  // the copies keep the source's name.
  Thing copy(first);
  // Each copy draws the next id from the counter (1, then 2) but copies the name, so the name
  // still shows id 0.
  Thing copyOfCopy(copy);
  EXPECT_EQ(copy.GetId(), 1u);
  EXPECT_EQ(copyOfCopy.GetId(), 2u);
  EXPECT_EQ(copyOfCopy.GetName(), u"UNNAMED_OBJEKT_0");

  // A new id takes the counter's next value; nothing else changes.
  EXPECT_EQ(first.AssignNewId(), 3u);
  EXPECT_TRUE(first.HasId(3));
  EXPECT_FALSE(first.HasId(0));
  EXPECT_EQ(first.GetName(), u"UNNAMED_OBJEKT_0");
  EXPECT_EQ(Objekt::PeekNextId(), 4u);
}

TEST(Objekt, IdsGivenApartLeaveTheRunWideCounterAlone) {
  Objekt::SetNextId(10);
  uint32_t first = 0;
  {
    // While an ApartIds is alive, new and copied objects take ids from a separate counter at or
    // above kApartIdBase. A nested scope shares that counter and does not restart it.
    Objekt::ApartIds apart;
    Thing a;
    Thing copy(a);
    first = a.GetId();
    EXPECT_GE(first, Objekt::kApartIdBase);
    EXPECT_EQ(copy.GetId(), first + 1);
    {
      Objekt::ApartIds nested;
      EXPECT_EQ(Thing().GetId(), first + 2);
    }
    EXPECT_EQ(Thing().GetId(), first + 3) << "the outer use still gives ids apart";
  }
  // The run-wide counter stayed at 10 through all of the apart ids.
  EXPECT_EQ(Objekt::PeekNextId(), 10u);
  EXPECT_EQ(Thing().GetId(), 10u);
  Objekt::ApartIds again;
  // A later ApartIds goes on from first + 4, so the apart counter keeps its value between scopes.
  EXPECT_EQ(Thing().GetId(), first + 4) << "the counter apart goes on from where it was";
}

TEST(Objekt, ReadsItsKeysAndTreatsKeysWithoutValuesAsAbsent) {
  // Block A gives every key a value, including a duplicate GLOW, which must be kept. Block B has
  // every key but no values, which must read as if the keys were missing.
  auto root = ParseBody(
      u"<A><NAME> \"Kiste\" <\\NAME><HEALTH> \"42.5\" <\\HEALTH><RENDER_EXTRA_ID> \"3\" <\\RENDER_EXTRA_ID>"
      u"<RENDER_EXTRA_TYPEN> \"GLOW\" \"HEAT\" \"GLOW\" <\\RENDER_EXTRA_TYPEN><\\A>"
      u"<B><NAME> <\\NAME><HEALTH> <\\HEALTH><RENDER_EXTRA_ID> <\\RENDER_EXTRA_ID>"
      u"<RENDER_EXTRA_TYPEN> <\\RENDER_EXTRA_TYPEN><\\B>");
  Thing a(root->GetChild(0, u"A"));
  EXPECT_EQ(a.GetName(), u"Kiste");
  EXPECT_EQ(a.GetHealth(), 42.5);
  EXPECT_EQ(a.GetRenderExtraId(), 3);
  EXPECT_EQ(a.GetRenderExtraTypes(), (std::vector<std::u16string>{u"GLOW", u"HEAT", u"GLOW"}));

  // Set just before b is built, so b's default name shows that an object built from a node also
  // takes its id from the counter.
  Objekt::SetNextId(77);
  Thing b(root->GetChild(0, u"B"));
  EXPECT_EQ(b.GetName(), u"UNNAMED_OBJEKT_77");
  EXPECT_EQ(b.GetHealth(), 100.0);
  EXPECT_EQ(b.GetRenderExtraId(), -1);
  EXPECT_TRUE(b.GetRenderExtraTypes().empty());
}

TEST(Objekt, ACopyKeepsEmptyExtraAnimationSlotsAndTheRenderExtraSettings) {
  auto root = ParseBody(u"<A><RENDER_EXTRA_TYPEN> \"GLOW\" <\\RENDER_EXTRA_TYPEN><\\A>");
  Thing source(root->GetChild(0, u"A"));
  // A null animation slot paired with a name: the copy must keep the slot as null, not drop it or
  // fill it.
  source.ExtraAnimations().push_back(nullptr);
  source.ExtraAnimationNames().push_back(u"GLOW");
  Thing copy(source);
  ASSERT_EQ(copy.ExtraAnimations().size(), 1u);
  EXPECT_EQ(copy.ExtraAnimations()[0], nullptr);
  EXPECT_EQ(copy.ExtraAnimationNames(), source.ExtraAnimationNames());
  EXPECT_EQ(copy.GetRenderExtraTypes(), source.GetRenderExtraTypes());
}
