// The post effects on the null device (a 1280 x 1024 screen): the library's lookup and
// active list, the effect base's keys and pass loop (seen in the recorded quads), the kinds'
// key conversions, combinations, animators and instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>

#include "battle/weapons/waffen_werkzeug.h"
#include "battle/weapons/waffenset.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/spriterenderer.h"
#include "objects/base/objekt.h"
#include "objects/persons/mannschaft.h"
#include "objects/weapon/waffe.h"
#include "objects/weapon/waffenteams.h"
#include "platform/graphics_hooks.h"
#include "platform/text.h"
#include "posteffects/leveleffects.h"
#include "posteffects/mype_effectcombination.h"
#include "posteffects/mype_kinds.h"
#include "posteffects/myposteffect.h"
#include "posteffects/posteffectanimator.h"
#include "posteffects/posteffectinstance.h"
#include "posteffects/posteffectlibrary.h"
#include "posteffects/posteffectscene.h"
#include "support/engine_run.h"
#include "support/kv_fixture.h"
#include "world/setting/settingobjekt.h"

namespace {

constexpr float kW = 1280.0f, kH = 1024.0f;

// Wraps a bare list of sections in a header pair and a POSTEFFECTS section, so each test can write
// only the sections it needs. The tree is owned by the returned pointer, and the nodes the tests
// pass on are taken from it.
std::unique_ptr<KVNode> Doc(const std::u16string& body) {
  return ParseKVText(u"<>\n \t<\\>\n<POSTEFFECTS>\n" + body + u"\n<\\POSTEFFECTS>\n");
}

// Draws nothing of its own; counts the calls and answers render extras by name.
struct TestScene : PostEffectScene {
  // Counts RenderPass calls. Several tests check that a frame draws the scene once, however many
  // effects are listed.
  int passes = 0;
  // The only render-extra name this scene reports as drawn. Tests switch it to another name so
  // that an effect's extra draws nothing.
  std::u16string drawsExtra = u"MASKE";
  void RenderPass() override { ++passes; }
  bool RenderForEffect(const std::u16string& name) override { return name == drawsExtra; }
};

class PostEffects : public ::testing::Test {
 protected:
  // Both asserts end a test before its body if the engine came up without the effect library or
  // without the archive the effects' files are read from.
  void SetUp() override {
    library = run.globals->GetPostEffects();
    ASSERT_NE(library, nullptr);
    ASSERT_NE(run.globals->GetArchive(), nullptr) << "the game's archive (KRUMBOLT_GOB)";
  }
  void Load(const std::u16string& body) {
    // Replaces the held tree, so the tree given to the library stays alive until the next Load or
    // the end of the test.
    doc = Doc(body);
    library->Load(doc.get(), run.globals->GetArchive());
  }
  // Returns an owned copy of the named template. Tests that hand a copy to ActivateEffect release
  // it first, because the list holds raw pointers.
  std::unique_ptr<MyPostEffect> Make(const std::u16string& name) { return library->CreateEffect(name); }
  // One frame of the chain on the null device; the quads its passes drew.
  std::vector<platform::DrawRecord> Frame() {
    // Cleared first, so only this frame's draws are returned.
    run.graphics->GetDevice()->ClearRecordedDraws();
    library->RenderActive();
    std::vector<platform::DrawRecord> quads;
    for (const auto& d : run.graphics->GetDevice()->RecordedDraws())
      if (d.preTransformed) quads.push_back(d);
    return quads;
  }

  // A fresh engine on the null device for every test. The library pointer below belongs to its
  // globals and is filled in SetUp.
  EngineRun run;
  PostEffectLibrary* library = nullptr;
  std::unique_ptr<KVNode> doc;
  // A member, so it outlives every frame a test renders after SetLevel(&scene).
  TestScene scene;
};

// Lookup finds the last section of a name, and the kinds are read in a fixed order rather than in
// file order.
TEST_F(PostEffects, LookupFindsTheSectionReadLastAndLaterKindsShadowEarlierOnes) {
  Load(
      uR"(<PE_SATURATE> <NAME> "A" <\NAME> <SÄTTIGUNG> "0.3" <\SÄTTIGUNG> <\PE_SATURATE>
           <PE_SATURATE> <NAME> "A" <\NAME> <SÄTTIGUNG> "0.7" <\SÄTTIGUNG> <\PE_SATURATE>
           <PE_DOF> <NAME> "B" <\NAME> <\PE_DOF>
           <POST_EFFECT> <NAME> "B" <\NAME> <\POST_EFFECT>
           <PEA_BLUR> <NAME> "X" <\NAME> <\PEA_BLUR> <PEA_LIGHT> <NAME> "X" <\NAME> <\PEA_LIGHT>
           <POSTEFFECT_INSTANZ> <NAME> "I" <\NAME> <\POSTEFFECT_INSTANZ>)");
  // All four effect sections count as templates, duplicates included. The two animator sections
  // and the instance section are not counted, or the total would be seven.
  EXPECT_EQ(library->EffectTemplateCount(), 4u);
  // Both A sections are kept, but lookup gives the later one: 0.7, not 0.3.
  EXPECT_FLOAT_EQ(Make(u"A")->ParamF_1(), 0.7f);
  // PE_DOF is read after POST_EFFECT, whatever the file's order.
  EXPECT_NE(dynamic_cast<MyPE_DOF*>(Make(u"B").get()), nullptr);
  // The same kind order applies to animators: PEA_BLUR X wins over the PEA_LIGHT of that name,
  // although it is written first.
  EXPECT_NE(dynamic_cast<PEA_Blur*>(library->CreateAnimator(u"X").get()), nullptr);
  EXPECT_NE(library->CreateInstance(u"I"), nullptr);
  // An unknown name gives null, and so does a null name.
  EXPECT_EQ(Make(u"LEER"), nullptr);
  EXPECT_EQ(library->CreateEffect(nullptr), nullptr);
  // Names are matched case by case, so "i" does not find the instance "I".
  EXPECT_EQ(library->CreateInstance(u"i"), nullptr);
}

// Copies are separate objects, and a clone keeps a blend that is still running.
TEST_F(PostEffects, CopiesAreSeparateAndKeepARunningBlend) {
  Load(uR"(<PE_SATURATE> <NAME> "S" <\NAME> <SÄTTIGUNG> "0" <\SÄTTIGUNG> <\PE_SATURATE>)");
  auto a = Make(u"S");
  auto b = Make(u"S");
  EXPECT_NE(a.get(), b.get());
  // The blend time is passed by pointer. A null pointer sets the value at once (see the
  // combination tests); 2.0 blends from 0 to 1 over 2 s.
  const double t = 2.0;
  a->SetParamF_1(1.0f, &t);
  // Half a second of 2 s takes a from 0 to 0.25. The clone taken next carries that state.
  a->Update(0.5);
  auto c = a->Clone();
  // A clone comes back lost and not created, whatever its source's state, so it has to be created
  // before it draws.
  EXPECT_TRUE(c->IsLost());
  EXPECT_FALSE(c->IsCreated());
  EXPECT_NE(dynamic_cast<MyPE_Saturate*>(c.get()), nullptr);
  // The clone goes on from 0.25 at 0.5 s: another 0.5 s makes 1.0 s of 2 s, so 0.5. Meanwhile a
  // stays at 0.25.
  c->Update(0.5);
  EXPECT_FLOAT_EQ(c->ParamF_1(), 0.5f);
  EXPECT_FLOAT_EQ(a->ParamF_1(), 0.25f);
  // Neither the sibling copy nor a fresh copy of the template is touched by a's blend, so both
  // still read the section's 0.
  EXPECT_FLOAT_EQ(b->ParamF_1(), 0.0f);
  EXPECT_FLOAT_EQ(Make(u"S")->ParamF_1(), 0.0f);
}

// How the active list handles its first section, duplicates, stepping, removal and ownership.
TEST_F(PostEffects, TheActiveList) {
  Load(
      uR"(<POST_EFFECT> <NAME> "K" <\NAME> <FX_NAME> "pe_copy.fx" <\FX_NAME> <\POST_EFFECT>
           <ACTIVE_POSTEFFECTS> "Unbekannt" "K" <\ACTIVE_POSTEFFECTS>
           <ACTIVE_POSTEFFECTS> "K" "K" <\ACTIVE_POSTEFFECTS>)");
  // Only the first section counts, and only names it knows.
  ASSERT_EQ(library->GetActiveList().size(), 1u);
  // The one effect the library started from the section comes back not lost and linked to this
  // library.
  MyPostEffect* first = library->GetActiveList()[0];
  EXPECT_FALSE(first->IsLost());
  EXPECT_EQ(first->GetLibrary(), library);
  MyPostEffect* e = Make(u"K").release();
  // Activating the same pointer twice lists it twice; together with the section's effect that
  // makes three entries.
  library->ActivateEffect(e);
  library->ActivateEffect(e);
  EXPECT_EQ(library->GetActiveList().size(), 3u);
  // Stepped once a frame, however often it is listed.
  library->UpdateActive(0.25);
  // Stepped once, although listed twice: 0.25, not 0.5.
  EXPECT_DOUBLE_EQ(e->GetTime(), 0.25);
  // Deactivation removes every entry of the pointer, leaving the section's effect. The caller then
  // owns e again and deletes it.
  library->DeactivateEffect(e);
  EXPECT_EQ(library->GetActiveList().size(), 1u);
  delete e;
  library->DeactivateEffect(first);
  EXPECT_FALSE(library->HasActiveEffects());
  delete first;
  // Listed twice at the end, deleted once by the library.
  MyPostEffect* twice = Make(u"K").release();
  library->ActivateEffect(twice);
  library->ActivateEffect(twice);
}

TEST_F(PostEffects, BaseKeysAndDefaults) {
  // With no node and no library, every getter reports the base defaults.
  MyPostEffect bare(nullptr, nullptr, &run.context);
  EXPECT_EQ(bare.GetName(), u"Unnamed_PostEffect");
  EXPECT_EQ(bare.GetFileName(), u"effect.fx");
  EXPECT_EQ(bare.GetClearColour(), 0xFF000000u);
  EXPECT_EQ(bare.Scaling(), (platform::Vector2{1.0f, 1.0f}));
  EXPECT_EQ(bare.ParamV4_1(), (platform::Vector4{}));
  EXPECT_TRUE(bare.BlendsFinished());
  EXPECT_TRUE(bare.NeedsCreate());

  // ParseHexColour cases. Eight digits are kept as they are. Six digits leave the alpha byte 0. A
  // 0x prefix is accepted. Text that is not hex gives 0. Nine digits saturate to all ones.
  const struct {
    const char16_t* text;
    uint32_t colour;
  } colours[] = {{u"FF808080", 0xFF808080u},
                 {u"808080", 0x00808080u},
                 {u"0x1f", 0x1Fu},
                 {u"zz", 0u},
                 {u"123456789", 0xFFFFFFFFu}};
  for (const auto& c : colours) EXPECT_EQ(ParseHexColour(c.text), c.colour) << platform::U16ToUtf8(c.text);

  // FX_NAME's second value is the second file. RENDER_EXTRA gives a flag, the scene's name for the
  // extra, and whether the extra goes through the second effect. SCALING and PARAM_V4_1 give their
  // values in order.
  auto node = Doc(
      uR"(<E> <NAME> "N" <\NAME> <CLEAR_COLOR> "FF102030" <\CLEAR_COLOR> <FX_NAME> "a.fx" "b.fx" <\FX_NAME>
      <RENDER_EXTRA> "1" "MASKE" "1" <\RENDER_EXTRA> <MAKE_ORIGINAL> "1" <\MAKE_ORIGINAL> <SCALING> "0.5" "2" <\SCALING>
      <PARAM_V4_1> "1" "2" <\PARAM_V4_1> <PARAM_F_2> "3.5" <\PARAM_F_2> <\E>)");
  MyPostEffect e(node->GetChild(0, u"E"), nullptr, &run.context);
  EXPECT_EQ(e.GetName(), u"N");
  EXPECT_EQ(e.GetClearColour(), 0xFF102030u);
  EXPECT_EQ(e.GetSecondFileName(), u"b.fx");
  EXPECT_TRUE(e.HasRenderExtra());
  EXPECT_EQ(e.GetRenderExtraName(), u"MASKE");
  EXPECT_TRUE(e.ExtraThroughSecondEffect());
  EXPECT_TRUE(e.CopiesToOriginal());
  EXPECT_EQ(e.Scaling(), (platform::Vector2{0.5f, 2.0f}));
  // EXTRA_SCALING is absent here, so the extra keeps the full size.
  EXPECT_EQ(e.ExtraScaling(), (platform::Vector2{1.0f, 1.0f}));
  // A short key reads its missing values as 0.
  EXPECT_EQ(e.ParamV4_1(), (platform::Vector4{1.0f, 2.0f, 0.0f, 0.0f}));
  EXPECT_FLOAT_EQ(e.ParamF_2(), 3.5f);
  // A parsed value is set outright, with no blend pending.
  EXPECT_TRUE(e.BlendsFinished());

  // The render extra's picture: a fraction of the screen, anything else the full size.
  const struct {
    const char16_t* values;
    platform::Vector2 scaling;
  } extras[] = {{uR"("0.25" "0.5")", {0.25f, 0.5f}},
                {uR"("1" "1")", {1.0f, 1.0f}},
                {uR"("0.5")", {1.0f, 1.0f}},
                {uR"("2" "0.5")", {1.0f, 1.0f}},
                {uR"("0" "0.5")", {1.0f, 1.0f}}};
  // Only a full pair of fractions such as 0.25 and 0.5 is kept. A lone value, a value of 2, or a 0
  // all give 1,1, and so does 1,1 itself.
  for (const auto& c : extras) {
    auto extra = Doc(u"<E> <EXTRA_SCALING> " + std::u16string(c.values) + u" <\\EXTRA_SCALING> <\\E>");
    MyPostEffect scaled(extra->GetChild(0, u"E"), nullptr, &run.context);
    EXPECT_EQ(scaled.ExtraScaling(), c.scaling) << platform::U16ToUtf8(c.values);
    // Clone keeps the extra scaling it was built with.
    EXPECT_EQ(scaled.Clone()->ExtraScaling(), c.scaling) << "copied";
  }
}

TEST_F(PostEffects, ScreenSettersConvertPixels) {
  MyPostEffect e(nullptr, nullptr, &run.context);
  // The second value is pixels over the width: 640 / 1280 = 0.5. The first comes out as the aspect
  // 1024 / 1280 = 0.8, whatever is passed (9 here). z and w pass through unchanged.
  e.SetParamV4_1Screen({9.0f, 640.0f, 1.0f, 2.0f}, nullptr);
  EXPECT_EQ(e.ParamV4_1(), (platform::Vector4{kH / kW, 0.5f, 1.0f, 2.0f}));
  // Pixels over the screen width: 64 / 1280 = 0.05.
  e.SetParamF_1Pixels(64.0f, nullptr);
  EXPECT_FLOAT_EQ(e.ParamF_1(), 0.05f);
}

// Each kind reads its own keys into the shared float and vector parameters, converting pixels
// where its key is in pixels.
TEST_F(PostEffects, KindsConvertTheirKeys) {
  Load(
      uR"(<PE_WOBBLE> <NAME> "W" <\NAME> <AMPLITUDE> "8" <\AMPLITUDE> <SPEED_TILING> "1" "2" <\SPEED_TILING> <\PE_WOBBLE>
     <PE_LIGHT> <NAME> "L" <\NAME> <LIGHT_PARAMS> "5" "640" "0.3" "0.7" <\LIGHT_PARAMS> <MOUSE_PARAMS> "640" "256" <\MOUSE_PARAMS> <\PE_LIGHT>
     <PE_SCATTER> <NAME> "S" <\NAME> <EXPOSURE> "0.4" <\EXPOSURE> <OFFSET> "0.1" <\OFFSET> <SUN_POSITON> "300" "0.2" <\SUN_POSITON>
        <DENSITY_WEIGHT_DECAY_NUM> "0.9" "0.5" "0.95" "40.9" <\DENSITY_WEIGHT_DECAY_NUM> <\PE_SCATTER>
     <PE_SATURATE> <NAME> "T" <\NAME> <PARAM_F_1> "2" <\PARAM_F_1> <SÄTTIGUNG> "0.3" <\SÄTTIGUNG> <\PE_SATURATE>
     <PE_BRIGHT> <NAME> "B" <\NAME> <LUMINANCE> "0.6" <\LUMINANCE> <\PE_BRIGHT>
     <PE_BLUR_BLOOM> <NAME> "U" <\NAME> <BLOOM> "0.8" <\BLOOM> <\PE_BLUR_BLOOM>
     <PE_BLOOM_COMBINE> <NAME> "C" <\NAME> <BLOOM> "0.4" <\BLOOM> <ORG_IMAGE_FAKTOR> "0.9" <\ORG_IMAGE_FAKTOR> <\PE_BLOOM_COMBINE>
     <PE_DOF> <NAME> "D" <\NAME> <FOCAL_PLANE> "0.5" <\FOCAL_PLANE> <BLUR> "0.1" <\BLUR> <\PE_DOF>
     <PE_DOF> <NAME> "E" <\NAME> <BLUR> "-0.5" <\BLUR> <\PE_DOF>)");
  auto w = Make(u"W");
  // AMPLITUDE is in pixels: 8 / 1280. SPEED_TILING fills the first two vector components.
  EXPECT_FLOAT_EQ(w->ParamF_1(), 8.0f / kW);
  EXPECT_EQ(w->ParamV4_1(), (platform::Vector4{1.0f, 2.0f, 0.0f, 0.0f}));
  auto l = Make(u"L");
  // LIGHT_PARAMS converts like SetParamV4_1Screen: the first value becomes the aspect 0.8 and 640
  // becomes 0.5. MOUSE_PARAMS becomes 640 / 1280 = 0.5 and 256 / 1024 = 0.25.
  EXPECT_EQ(l->ParamV4_1(), (platform::Vector4{kH / kW, 0.5f, 0.3f, 0.7f}));
  EXPECT_EQ(l->ParamV4_2(), (platform::Vector4{0.5f, 0.25f, 0.0f, 0.0f}));
  auto s = Make(u"S");
  EXPECT_FLOAT_EQ(s->ParamF_1(), 0.4f);
  EXPECT_FLOAT_EQ(s->ParamF_2(), 0.1f);
  // The sun position is stored unconverted: 300 stays 300. The sample count 40.9 is cut to 40.
  EXPECT_EQ(s->ParamV4_1(), (platform::Vector4{300.0f, 0.2f, 0.0f, 0.0f}));
  EXPECT_EQ(s->ParamV4_2(), (platform::Vector4{0.9f, 0.5f, 0.95f, 40.0f}));
  // SÄTTIGUNG wins over the generic PARAM_F_1 of 2 in the same section.
  EXPECT_FLOAT_EQ(Make(u"T")->ParamF_1(), 0.3f);
  EXPECT_FLOAT_EQ(Make(u"B")->ParamF_1(), 0.6f);
  EXPECT_FLOAT_EQ(Make(u"U")->ParamF_1(), 0.8f);
  auto c = Make(u"C");
  EXPECT_FLOAT_EQ(c->ParamF_1(), 0.4f);
  EXPECT_FLOAT_EQ(c->ParamF_2(), 0.9f);

  // D (BLUR 0.1) is enabled only until its first Update switches it off. E (BLUR -0.5) stays on.
  // Setting ParamF_2, the value BLUR fills, to 0.5 turns D back on at the next Update.
  auto d = Make(u"D"), e = Make(u"E");
  EXPECT_TRUE(d->IsEnabled());
  d->Update(0.0);
  e->Update(0.0);
  EXPECT_FALSE(d->IsEnabled());
  EXPECT_TRUE(e->IsEnabled());
  d->CallSetParamF_2(0.5f, nullptr);
  d->Update(0.0);
  EXPECT_TRUE(d->IsEnabled());

  // Describe writes the scatter's sun, density and weight, decay and sample count, then exposure
  // and offset, each line starting with the given prefix.
  std::ostringstream text;
  s->Describe(text, "> ");
  EXPECT_EQ(text.str(),
            "> "
            " Sunpos: 300 0.2\n> Density: 0.9 Weight:0.5\n> Decay: 0.95 NUM_SAMPLES:40\n"
            "> Exposure: 0.4 Offset:0.1\n");
}

// A light follows the mouse only once it is on a library's list.
TEST_F(PostEffects, LightFollowsTheMouseOnceAttached) {
  Load(
      uR"(<PE_LIGHT> <NAME> "L" <\NAME> <FX_NAME> "pe_light.fx" <\FX_NAME> <MOUSE_PARAMS> "0" "0" <\MOUSE_PARAMS> <\PE_LIGHT>)");
  // The cursor is at 320 / 1280 = 0.25 across and 512 / 1024 = 0.5 down.
  run.input->SetMousePosition(320, 512);
  auto l = Make(u"L");
  // Before activation, Update keeps the section's 0,0 whatever the cursor does.
  l->Update(0.0);
  EXPECT_EQ(l->ParamV4_2(), (platform::Vector4{}));
  MyPostEffect* listed = l.release();
  library->ActivateEffect(listed);
  listed->Update(0.0);
  // Once listed, the same Update picks up the cursor as fractions of the screen.
  EXPECT_EQ(listed->ParamV4_2(), (platform::Vector4{0.25f, 0.5f, 0.0f, 0.0f}));
}

// Scaled passes shrink the quad pass by pass, and the next frame starts from the whole screen.
TEST_F(PostEffects, PassesShrinkTheQuadAndTheNextFrameStartsWhole) {
  Load(
      uR"(<POST_EFFECT> <NAME> "Half" <\NAME> <FX_NAME> "pe_copy.fx" <\FX_NAME> <SCALING> "0.5" "0.5" <\SCALING> <\POST_EFFECT>
           <POST_EFFECT> <NAME> "Grow" <\NAME> <FX_NAME> "pe_copy.fx" <\FX_NAME> <\POST_EFFECT>
           <PE_BRIGHT> <NAME> "Quarter" <\NAME> <FX_NAME> "pe_bright.fx" <\FX_NAME> <\PE_BRIGHT>)");
  // The scene is drawn once per frame, before the listed effects, in list order: half, quarter,
  // grow.
  library->SetLevel(&scene);
  MyPostEffect* half = Make(u"Half").release();
  MyPostEffect* quarter = Make(u"Quarter").release();
  MyPostEffect* grow = Make(u"Grow").release();
  library->ActivateEffect(half);
  library->ActivateEffect(quarter);
  library->ActivateEffect(grow);
  // With the true flag, grow's 0.125 pair takes the quad from an eighth back to the whole screen
  // (0.125 x 8 = 1).
  grow->SetScaling({0.125f, 0.125f}, true, nullptr);
  auto quads = Frame();
  EXPECT_EQ(scene.passes, 1);
  ASSERT_EQ(quads.size(), 3u);
  // Right edge after each pass: half, then the bright pass's own quarter, then 8 times that.
  EXPECT_FLOAT_EQ(quads[0].corners[1].x, (kW)*0.5f - 0.5f);
  EXPECT_FLOAT_EQ(quads[1].corners[1].x, (kW)*0.125f - 0.5f);
  // The grown quad reaches the last row again: 1024 - 0.5.
  EXPECT_FLOAT_EQ(quads[2].corners[3].y, (kH)*1.0f - 0.5f);
  auto& data = library->GetRenderData();
  // After the frame the scale is 1, but the quad's u still reads 0.125, the part of the source the
  // last pass read.
  EXPECT_FLOAT_EQ(data.scaleX, 1.0f);
  EXPECT_FLOAT_EQ(data.quad.v[1].u, 0.125f);
  // The next frame starts from the whole screen again.
  library->DeactivateEffect(quarter);
  library->DeactivateEffect(grow);
  delete quarter;
  delete grow;
  // With only half listed, the frame starts from 1,1 again: 639.5 on the right, and u back to 1.
  quads = Frame();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].corners[1].x, kW * 0.5f - 0.5f);
  EXPECT_FLOAT_EQ(data.quad.v[1].u, 1.0f);
}

// An effect whose render extra the scene does not draw is skipped in that frame, and it makes no
// copy to the original.
TEST_F(PostEffects, ARenderExtraThatDrawsNothingSkipsTheFrameAndTheCopyToOrg) {
  Load(
      uR"(<POST_EFFECT> <NAME> "X" <\NAME> <FX_NAME> "pe_copy.fx" <\FX_NAME> <MAKE_ORIGINAL> "1" <\MAKE_ORIGINAL>
             <RENDER_EXTRA> "1" "MASKE" <\RENDER_EXTRA> <\POST_EFFECT>)");
  library->SetLevel(&scene);
  MyPostEffect* x = Make(u"X").release();
  library->ActivateEffect(x);
  // The scene draws MASKE, so X draws its quad and sets the copy to the original.
  EXPECT_EQ(Frame().size(), 1u);
  EXPECT_TRUE(x->MakesOriginal());
  scene.drawsExtra = u"ANDERS";
  // Now RenderForEffect answers false, so no quad is drawn and both flags are off for this frame.
  EXPECT_EQ(Frame().size(), 0u);
  EXPECT_FALSE(x->WasRendered());
  EXPECT_FALSE(x->MakesOriginal());
}

// With no scene set, a listed effect draws nothing, and the device is left on the back buffer.
TEST_F(PostEffects, WithoutASceneNothingIsDrawn) {
  Load(
      uR"(<POST_EFFECT> <NAME> "K" <\NAME> <FX_NAME> "pe_copy.fx" <\FX_NAME> <\POST_EFFECT> <ACTIVE_POSTEFFECTS> "K" <\ACTIVE_POSTEFFECTS>)");
  run.graphics->GetDevice()->ClearRecordedDraws();
  library->RenderActive();
  EXPECT_TRUE(run.graphics->GetDevice()->RecordedDraws().empty());
  // A null render target means the back buffer.
  EXPECT_EQ(run.graphics->GetDevice()->RenderTarget(), nullptr);
}

// Render targets are made only when the chain first asks, and again after a mode change.
TEST_F(PostEffects, TheTargetsAreMadeWhenTheChainFirstAsksAndAgainAfterAResolutionChange) {
  MyPostEffectRenderData& data = library->GetRenderData();
  // The render data's size follows the 1280-wide screen even before any target exists.
  EXPECT_EQ(data.Width(), int32_t(kW));
  // Nothing has asked yet (the menus never do): three screens of pixels not made at the start.
  EXPECT_FALSE(data.TargetsMade());
  // Asking IsComplete is what makes the targets.
  ASSERT_TRUE(data.IsComplete());
  EXPECT_TRUE(data.TargetsMade());
  // A mode change resets the device and drops targets of the old size.
  run.graphics->ChangeMode(1024, 768, 60, kFormatX8R8G8B8, false);
  EXPECT_FALSE(data.TargetsMade()) << "the old size's targets went with the reset";
  // The new Org and Work targets match the new 1024 x 768 screen, and the quad's last row moves to
  // 767.5.
  EXPECT_EQ(data.Org()->Width(), int32_t(run.graphics->GetScreenWidth()));
  EXPECT_EQ(data.Work()->Height(), int32_t(run.graphics->GetScreenHeight()));
  EXPECT_FLOAT_EQ(data.quad.v[3].y, float(run.graphics->GetScreenHeight()) - 0.5f);
}

// The device refuses render targets while this lives.
struct RefusedTargets {
  // Turns refusal on for this object's lifetime, and off again in the destructor, so a failed
  // assert inside a scope cannot leave it on for later tests.
  RefusedTargets() { platform::RefuseRenderTargets(true); }
  ~RefusedTargets() { platform::RefuseRenderTargets(false); }
};

// Draws one white quad over the screen through the sprite renderer.
struct QuadScene : PostEffectScene {
  // Stretches a 1 x 1 white texture over the whole screen rect, so each scene pass records exactly
  // one draw that uses the white texture.
  explicit QuadScene(APIGraphics* graphics) : graphics(graphics), white(1, 1) {}
  void RenderPass() override {
    ++passes;
    SpriteRenderer* sprites = graphics->GetSpriteRenderer();
    ASSERT_TRUE(Succeeded(sprites->Begin(SpriteRenderer::kAlphaBlend)));
    const Rect source{0, 0, 1, 1};
    const Rect screen = graphics->GetScreenRect();
    sprites->DrawRect(&white, &source, &screen, SpriteRenderer::kStretch, SpriteRenderer::kStretch,
                      0xFFFFFFFF);
    sprites->End();
  }
  // Answers false for every name, so any effect with a render extra skips its frame over this
  // scene.
  bool RenderForEffect(const std::u16string&) override { return false; }
  APIGraphics* graphics;
  platform::Texture white;
  // Counts scene passes, as TestScene does.
  int passes = 0;
};

// When the targets are refused, the scene goes straight to the back buffer, and the chain comes
// back after the next reset.
TEST_F(PostEffects, WithoutItsTargetsTheChainDrawsTheSceneDirectly) {
  Load(
      uR"(<PE_SATURATE> <NAME> "S" <\NAME> <FX_NAME> "pe_saturate.fx" <\FX_NAME> <MAKE_ORIGINAL> "1" <\MAKE_ORIGINAL> <\PE_SATURATE>)");
  QuadScene quads(run.graphics.get());
  library->SetLevel(&quads);
  library->ActivateEffect(Make(u"S").release());
  platform::GraphicsDevice* device = run.graphics->GetDevice();
  MyPostEffectRenderData& data = library->GetRenderData();
  // Refused when the targets are made, or only when the frame wants to draw into them.
  for (bool remade : {true, false}) {
    SCOPED_TRACE(remade ? "refused when made" : "refused at the frame");
    {
      RefusedTargets refused;
      if (remade) {
        data.OnLostDevice();
        data.OnResetDevice();
        EXPECT_FALSE(data.IsComplete());
      }
      // Reset for each case; the later check for 2 counts this pass and the one after the reset.
      quads.passes = 0;
      device->ClearRecordedDraws();
      library->RenderActive();
      EXPECT_EQ(quads.passes, 1);
      // One quad: the scene's, into the back buffer; no pass ran and no old capture was shown.
      ASSERT_EQ(device->RecordedDraws().size(), 1u);
      // The only draw is the scene's white quad, into the back buffer. No pass ran, and no earlier
      // Org capture was drawn.
      EXPECT_EQ(device->RecordedDraws()[0].texture, &quads.white);
      EXPECT_EQ(device->RecordedDraws()[0].target, nullptr);
      EXPECT_EQ(device->RenderTarget(), nullptr);
    }

    // Once the device gives targets again (after the next reset), the chain runs.
    data.OnLostDevice();
    data.OnResetDevice();
    ASSERT_TRUE(data.IsComplete());
    device->ClearRecordedDraws();
    library->RenderActive();
    EXPECT_EQ(quads.passes, 2);
    ASSERT_FALSE(device->RecordedDraws().empty());
    // With targets, the scene is drawn into Org first, and the frame ends by drawing Org onto the
    // back buffer.
    EXPECT_EQ(device->RecordedDraws().front().target, data.Org()) << "the scene is captured";
    EXPECT_EQ(device->RecordedDraws().back().texture, data.Org()) << "the result is shown";
    EXPECT_EQ(device->RecordedDraws().back().target, nullptr);
  }
  // quads is a local, so the library's pointer to it is cleared before it goes.
  library->SetLevel(nullptr);
}

TEST_F(PostEffects, GivenABackgroundTheChainClearsTheCallersTargetWhereItsPictureIsNotCopiedOverIt) {
  // The caller leaves its target uncleared when it gives a background: whatever way the frame
  // goes on the null device (which copies no target to the back buffer), no pixel of the last
  // frame may stay. Without a background the caller has cleared (or drawn) already.
  Load(
      uR"(<PE_SATURATE> <NAME> "S" <\NAME> <FX_NAME> "pe_saturate.fx" <\FX_NAME> <MAKE_ORIGINAL> "1" <\MAKE_ORIGINAL> <\PE_SATURATE>)");
  // Not given to SetLevel here; each case sets its own scene below.
  QuadScene quads(run.graphics.get());
  library->ActivateEffect(Make(u"S").release());
  platform::GraphicsDevice* device = run.graphics->GetDevice();
  constexpr uint32_t kStale = 0xFF123456, kBackground = 0xFF0A141E;
  struct Case {
    const char* name;
    bool scene;
    bool refused;
    std::optional<uint32_t> background;
    uint32_t expected;
  };
  // With a background, every pixel must end as the background, however the frame goes. Without
  // one, the stale fill must stay, showing that the chain does not clear the caller's target then.
  const Case cases[] = {
      {"the chain runs", true, false, kBackground, kBackground},
      {"its targets are refused", true, true, kBackground, kBackground},
      {"no scene", false, false, kBackground, kBackground},
      {"the chain runs, no background", true, false, std::nullopt, kStale},
      {"no scene, no background", false, false, std::nullopt, kStale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    library->SetLevel(c.scene ? &quads : nullptr);
    // Each case starts on the back buffer filled with the stale colour, so no case sees an earlier
    // one's pixels.
    ASSERT_TRUE(device->SetRenderTarget(nullptr));
    device->Clear(platform::kClearTarget, kStale, 1.0f, 0);
    {
      // The refusal covers only this one RenderActive call and ends with the block.
      std::optional<RefusedTargets> refused;
      if (c.refused) refused.emplace();
      library->RenderActive(c.background);
    }
    // Every path must leave the device on the back buffer.
    EXPECT_EQ(device->RenderTarget(), nullptr);
    const std::vector<uint32_t> pixels = device->ReadPixels();
    ASSERT_FALSE(pixels.empty());
    // Every pixel, not just some, must be the expected colour.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), c.expected), std::ptrdiff_t(pixels.size()));
  }
  library->SetLevel(nullptr);
}

// The drunken-view tool as the weapon file names it, with the shipped effects: fired in a
// turn, its wobble and blur come on at the turn's end, blend in, run through the chain, and
// after its round blend out and leave the list.
TEST_F(PostEffects, TheEffectToolRunsItsWobbleAndBlurThroughTheChainForItsRound) {
  // The shipped effects, loaded over the fixture's empty library.
  auto shipped = LoadKVFromArchive(u"PostEffects.efx", run.globals->GetArchive());
  ASSERT_NE(shipped, nullptr);
  library->Load(shipped.get(), run.globals->GetArchive());
  // Gives the weapon a firer at a fixed position, size and speed.
  struct Thrower final : Objekt {
    Vector2 position{100.0f, 100.0f}, size{20.0f, 20.0f}, speed{};
    Vector2* GetPosition() override { return &position; }
    Vector2* GetSize() override { return &size; }
    Vector2* GetSpeed() override { return &speed; }
  } worm;
  // Maps every object to the one team, in round 0.
  struct OneTeam final : WaffenTeams {
    Mannschaft* team = nullptr;
    Mannschaft* TeamOf(const Objekt&) const override { return team; }
    Argb TeamColour(const Mannschaft*) const override { return 0xFFFFFFFF; }
    int32_t RoundNumber() const override { return 0; }
  } teams;
  Mannschaft team;
  teams.team = &team;
  // A weapon section naming two shipped instances. Its USES_PER_GAME of -1 is passed as written.
  auto block = ParseBody(
      u"<TEXT_ID> \"W\" <\\TEXT_ID> <USES_PER_GAME> \"-1\" <\\USES_PER_GAME>"
      u" <EFFECT_INSTANZ> \"RAUSCH_WOBBLE\" \"RAUSCH_BLUR\" <\\EFFECT_INSTANZ>",
      u"POST_EFFECTS");
  std::unique_ptr<Waffe> weapon = WaffenSet::Create(u"POST_EFFECTS", block.get(), run.globals, &run.context);
  weapon->SetTeams(&teams);
  auto* tool = dynamic_cast<PostEffectWaffe*>(weapon.get());
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->GetInstances().size(), 2u);
  // The team record the tool keeps the instances under; without it, Fire would have no team to
  // arm.
  tool->AddTeamRecord(&team);
  QuadScene quads(run.graphics.get());
  library->SetLevel(&quads);
  // One frame is stepping the list, then the tool, 10 ms each, in that order.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      library->UpdateActive(0.01);
      tool->Update(0.01);
    }
  };
  auto wobble = [&]() -> MyPostEffect* {
    for (MyPostEffect* e : library->GetActiveList())
      if (dynamic_cast<MyPE_Wobble*>(e)) return e;
    return nullptr;
  };
  // The shipped blur is a combination; its mix child carries the strength that is checked.
  auto mix = [&]() -> MyPostEffect* {
    for (MyPostEffect* e : library->GetActiveList())
      if (auto* c = dynamic_cast<MyPE_EffectCombination*>(e)) return c->FindEffect(u"RauschMix");
    return nullptr;
  };

  // Firing arms the instances but lists nothing while the turn lasts.
  ASSERT_EQ(tool->Fire(worm, worm.position, {1.0f, 0.0f}, 1.0, {}), 1);
  frames(50);
  EXPECT_FALSE(library->HasActiveEffects()) << "nothing in the turn it was used";
  tool->Cancel();  // the turn ends: the weapon is put away
  // Putting the tool away starts both instances: the wobble and the blur combination are listed.
  ASSERT_EQ(library->GetActiveList().size(), 2u);
  ASSERT_NE(wobble(), nullptr);
  ASSERT_NE(mix(), nullptr);
  // 75 frames make 0.75 s. The wobble is at 6 px of its full 12, half of a 1.5 s blend; the mix is
  // near half of 0.7.
  frames(75);
  EXPECT_NEAR(wobble()->ParamF_1(), 6.0f / kW, 1e-4f) << "half-way after half its blend";
  EXPECT_NEAR(mix()->ParamF_1(), 0.35f, 0.01f);
  // 155 frames in all, past the blend: 12 px / 1280 and 0.7 exactly.
  frames(80);
  EXPECT_FLOAT_EQ(wobble()->ParamF_1(), 12.0f / kW);
  EXPECT_FLOAT_EQ(mix()->ParamF_1(), 0.7f);
  // The frame runs the blur's three passes and the wobble over the captured scene.
  const auto passes = Frame();
  EXPECT_EQ(quads.passes, 1);
  EXPECT_EQ(passes.size(), 4u);
  for (const auto& pass : passes) EXPECT_NE(pass.target, nullptr);

  tool->Cancel();  // the next turn ends: its one round is over
  // The round limit is reached, so every instance stops and blends out.
  for (const auto& instance : tool->GetInstances()) EXPECT_FALSE(instance->IsActive());
  frames(75);
  ASSERT_NE(wobble(), nullptr) << "still blending out";
  // 0.75 s into the blend-out the wobble is back at half, 6 px.
  EXPECT_NEAR(wobble()->ParamF_1(), 6.0f / kW, 1e-4f);
  frames(80);
  // After 1.55 s nothing is listed, so RenderActive draws the scene straight to the back buffer.
  EXPECT_FALSE(library->HasActiveEffects()) << "the battle is drawn directly again";
  library->SetLevel(nullptr);
}

// Every value of these keys anywhere below the node.
void CollectValues(const KVNode& node, const std::vector<std::u16string_view>& keys, bool allValues,
                   std::vector<std::u16string>& out) {
  // Depth first over every child, matched or not. A match adds all its values, or only the first;
  // a key with no values adds nothing.
  for (const auto& child : node.Children()) {
    for (std::u16string_view key : keys)
      if (child->Name() == key)
        for (unsigned i = 0; i < (allValues ? child->GetValueCount() : std::min(1u, child->GetValueCount()));
             ++i)
          out.push_back(child->GetValue(i)->Text());
    CollectValues(*child, keys, allValues, out);
  }
}

// The shipped effects hold every section the settings, events, weapons and menus name, and
// every effect's file loads.
TEST_F(PostEffects, TheShippedEffectsHoldEveryNameTheGameAsksFor) {
  // Every effect and instance name the shipped settings, events and weapons use must resolve, and
  // every effect must create.
  const DataArchive* archive = run.globals->GetArchive();
  auto shipped = LoadKVFromArchive(u"PostEffects.efx", archive);
  ASSERT_NE(shipped, nullptr);
  library->Load(shipped.get(), archive);

  // Names used by the camera and menus, seeded before the settings' names are added.
  std::vector<std::u16string> effects = {u"MenuBlur", u"Bloom", u"Tiefenschaerfe", u"Lichtstrahlen"};
  std::vector<std::u16string> instances = {u"RAUSCH_WOBBLE", u"RAUSCH_BLUR"};
  auto settings = LoadKVFromArchive(u"WorldSetting.wst", archive);
  ASSERT_NE(settings, nullptr);
  // Only the first value of each key is an effect name, so allValues is false.
  CollectValues(*settings, {u"POST_EFFECT", u"SCATTER_NAME", u"DOF_EFFECT"}, false, effects);
  for (const char16_t* file : {u"events.evt", u"waffen.waf"}) {
    auto doc = LoadKVFromArchive(file, archive);
    ASSERT_NE(doc, nullptr) << platform::U16ToUtf8(file);
    // Instance keys list several names each, so every value is collected.
    CollectValues(*doc, {u"REDNEREFFECT_ISTANZEN", u"EFFECT_INSTANZ"}, true, instances);
  }
  // More than six means the settings added at least three names to the four seeded ones.
  EXPECT_GT(effects.size(), 6u) << "the settings' level effects";
  for (const std::u16string& name : effects) EXPECT_NE(Make(name), nullptr) << platform::U16ToUtf8(name);
  for (const std::u16string& name : instances) {
    std::unique_ptr<PostEffectInstance> instance = library->CreateInstance(name);
    ASSERT_NE(instance, nullptr) << platform::U16ToUtf8(name);
    // Bind resolves the animator by name; every shipped instance must find one.
    instance->Bind();
    EXPECT_NE(instance->GetAnimator(), nullptr) << platform::U16ToUtf8(name);
  }

  for (size_t i = 0; i < library->EffectTemplateCount(); ++i) {
    const std::u16string& name = library->GetEffectTemplate(i)->GetName();
    SCOPED_TRACE(platform::U16ToUtf8(name));
    std::unique_ptr<MyPostEffect> effect = Make(name);
    // SetLibrary comes before Create, since a combination is given no other way to find its
    // children by name.
    effect->SetLibrary(library);
    effect->Create();
    if (auto* combination = dynamic_cast<MyPE_EffectCombination*>(effect.get())) {
      // A child count equal to the number of names means no child name was dropped as unknown.
      EXPECT_EQ(combination->ChildCount(), combination->GetEffectNames().size()) << "every child known";
      for (size_t c = 0; c < combination->ChildCount(); ++c)
        EXPECT_TRUE(combination->GetChild(c)->IsCreated());
    } else {
      EXPECT_TRUE(effect->IsCreated()) << platform::U16ToUtf8(effect->GetFileName());
    }
  }

  // The pause screen's blur comes on over 0.3 s and leaves the list once blended out.
  std::unique_ptr<MyPostEffectAnimator> pause = library->CreateAnimator(u"BlurMenu");
  ASSERT_NE(pause, nullptr);
  // Attaching creates the effect but does not list it; only Activate does.
  pause->Attach();
  EXPECT_FALSE(library->HasActiveEffects());
  pause->Activate();
  ASSERT_EQ(library->GetActiveList().size(), 1u);
  auto* blur = dynamic_cast<MyPE_EffectCombination*>(library->GetActiveList()[0]);
  ASSERT_NE(blur, nullptr);
  const double step = 0.01;
  // The list steps the effect and the animator watches the blend, 10 ms a frame.
  auto frames = [&](int n) {
    for (int f = 0; f < n; ++f) {
      library->UpdateActive(step);
      pause->Update(&step);
    }
  };
  // 0.31 s is past the 0.3 s blend, so the mix is fully on at 1.
  frames(31);
  EXPECT_FLOAT_EQ(blur->FindEffect(u"MenuBlurMix")->ParamF_1(), 1.0f);
  pause->Deactivate();
  // 0.32 s of blending out, after which the animator takes its effect off the list.
  frames(32);
  EXPECT_FALSE(library->HasActiveEffects());
}

// --- combinations ---

const char16_t* kCombinations =
    uR"(
  <PE_BRIGHT> <NAME> "Br" <\NAME> <FX_NAME> "pe_bright.fx" <\FX_NAME> <\PE_BRIGHT>
  <PE_BLUR_BLOOM> <NAME> "Bl" <\NAME> <FX_NAME> "pe_blur.fx" <\FX_NAME> <\PE_BLUR_BLOOM>
  <PE_BLOOM_COMBINE> <NAME> "Co" <\NAME> <FX_NAME> "pe_bloomcombine.fx" <\FX_NAME> <ORG_IMAGE_FAKTOR> "1" <\ORG_IMAGE_FAKTOR> <\PE_BLOOM_COMBINE>
  <POST_EFFECT> <NAME> "Kaputt" <\NAME> <FX_NAME> "gibtsnicht.fx" <\FX_NAME> <\POST_EFFECT>
  <POST_EFFECT> <NAME> "Mix" <\NAME> <FX_NAME> "pe_mix.fx" <\FX_NAME> <MAKE_ORIGINAL> "1" <\MAKE_ORIGINAL> <\POST_EFFECT>
  <PE_DOF> <NAME> "D1" <\NAME> <FX_NAME> "pe_dof.fx" <\FX_NAME> <BLUR> "1" <\BLUR> <\PE_DOF>
  <PE_DOF> <NAME> "D2" <\NAME> <FX_NAME> "pe_dof.fx" <\FX_NAME> <BLUR> "1" <\BLUR> <\PE_DOF>
  <PE_COMBINATION> <NAME> "Bloom" <\NAME> <TYP> "BLOOM" <\TYP> <POST_EFFECT_LISTE> "Br" "Bl" "Co" "Br" "Unbekannt" <\POST_EFFECT_LISTE> <\PE_COMBINATION>
  <PE_COMBINATION> <NAME> "bloom" <\NAME> <TYP> "bloom" <\TYP> <POST_EFFECT_LISTE> "Br" <\POST_EFFECT_LISTE> <\PE_COMBINATION>
  <PE_COMBINATION> <NAME> "Halt" <\NAME> <POST_EFFECT_LISTE> "Br" "Kaputt" "Mix" <\POST_EFFECT_LISTE> <\PE_COMBINATION>
  <PE_COMBINATION> <NAME> "Weiter" <\NAME> <CANCEL_ON_FAILURE> "0" <\CANCEL_ON_FAILURE> <POST_EFFECT_LISTE> "Br" "Kaputt" "Mix" <\POST_EFFECT_LISTE> <\PE_COMBINATION>
  <PE_COMBINATION> <NAME> "Tiefe" <\NAME> <POST_EFFECT_LISTE> "D1" "Mix" "D2" "Mix" <\POST_EFFECT_LISTE> <\PE_COMBINATION>)";

// Bloom has two Br children and an unknown name. Its lowercase twin sets TYP to "bloom". Halt and
// Weiter differ only in CANCEL_ON_FAILURE, and Kaputt's fx file is missing. Tiefe holds two
// depth-of-field children.
TEST_F(PostEffects, BloomCombinationsRouteTheirFloatsToTheFirstChildOfTheKind) {
  Load(kCombinations);
  auto bloom = Make(u"Bloom");
  auto* combination = static_cast<MyPE_EffectCombination*>(bloom.get());
  // A combination has no children until it is activated (or created), so lookups fail and Describe
  // reports 0.
  EXPECT_EQ(combination->ChildCount(), 0u);
  EXPECT_EQ(combination->FindEffect(u"Br"), nullptr);
  std::ostringstream empty;
  combination->Describe(empty, "");
  EXPECT_EQ(empty.str(), "AnzEffects: 0\n");

  MyPostEffect* listed = bloom.release();
  library->ActivateEffect(listed);
  // Activation creates the children, leaving out the name no template has: Br, Bl, Co, Br.
  ASSERT_EQ(combination->ChildCount(), 4u);  // the unknown name is left out
  const double second = 1.0;
  // In a BLOOM combination, F1 goes at once to the first bright child, and F2 becomes the combine
  // child's F1, blended over 1 s.
  combination->SetParamF_1(0.6f, nullptr);
  combination->SetParamF_2(0.8f, &second);
  // Updating the combination steps its children: half of 1 s takes Co's F1 to 0.8 x 0.5 = 0.4.
  listed->Update(0.5);
  EXPECT_FLOAT_EQ(combination->GetChild(0)->ParamF_1(), 0.6f);
  // Only the first child of the kind gets the value; the second Br keeps 0.
  EXPECT_FLOAT_EQ(combination->GetChild(3)->ParamF_1(), 0.0f);
  EXPECT_FLOAT_EQ(combination->GetChild(2)->ParamF_1(), 0.4f);
  // Co's own F2, its ORG_IMAGE_FAKTOR of 1, is untouched, and the combination's own F1 stays 0.
  EXPECT_FLOAT_EQ(combination->GetChild(2)->ParamF_2(), 1.0f);
  EXPECT_FLOAT_EQ(combination->ParamF_1(), 0.0f);
  // The later of two children of one name.
  EXPECT_EQ(combination->FindEffect(u"Br"), combination->GetChild(3));

  // TYP is matched case by case, so "bloom" makes an ordinary combination that keeps its floats
  // for itself.
  auto lower = Make(u"bloom");
  auto* ordinary = static_cast<MyPE_EffectCombination*>(lower.get());
  MyPostEffect* l = lower.release();
  library->ActivateEffect(l);
  ordinary->SetParamF_1(0.6f, nullptr);
  EXPECT_FLOAT_EQ(ordinary->ParamF_1(), 0.6f);
  EXPECT_FLOAT_EQ(ordinary->GetChild(0)->ParamF_1(), 0.0f);
}

// A failed child stops the rest of a combination, and the quad is put back whole.
TEST_F(PostEffects, AFailedChildCancelsTheRestAndRestoresTheQuad) {
  Load(kCombinations);
  library->SetLevel(&scene);
  MyPostEffect* halt = Make(u"Halt").release();
  library->ActivateEffect(halt);
  auto quads = Frame();
  // The bright pass drew at a quarter; the failed child stopped the mix.
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FALSE(halt->WasRendered());
  auto& data = library->GetRenderData();
  // The scale and the quad's right edge, 1279.5, are restored for what follows.
  EXPECT_FLOAT_EQ(data.scaleX, 1.0f);
  EXPECT_FLOAT_EQ(data.quad.v[1].x, kW - 0.5f);

  library->DeactivateEffect(halt);
  delete halt;
  MyPostEffect* weiter = Make(u"Weiter").release();
  library->ActivateEffect(weiter);
  quads = Frame();
  // With cancelling off, Kaputt is skipped and Mix still draws, at the bright pass's quarter: 320
  // - 0.5 = 319.5.
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_TRUE(weiter->WasRendered());
  // The combination reports Mix's MAKE_ORIGINAL as its own.
  EXPECT_TRUE(weiter->MakesOriginal());
  EXPECT_FLOAT_EQ(quads[1].corners[1].x, kW * 0.25f - 0.5f);
}

TEST_F(PostEffects, DepthOfFieldInsideACombination) {
  Load(kCombinations);
  auto tiefe = Make(u"Tiefe");
  auto* combination = static_cast<MyPE_EffectCombination*>(tiefe.get());
  // Without children there is no depth-of-field child to find.
  EXPECT_EQ(combination->FindDOF(), nullptr);
  combination->SetLibrary(library);
  combination->Create();
  ASSERT_EQ(combination->ChildCount(), 4u);
  // Of D1 and D2, the later one is found: child 2.
  EXPECT_EQ(combination->FindDOF(), combination->GetChild(2));
  combination->Update(0.0);
  // The combination's enabled state follows the found child: D2's BLUR of 1 keeps it on, and 0.05
  // switches it off at the next Update.
  EXPECT_TRUE(combination->IsEnabled());
  combination->FindDOF()->CallSetParamF_2(0.05f, nullptr);
  combination->Update(0.0);
  EXPECT_FALSE(combination->IsEnabled());
  library->SetLevel(&scene);
  MyPostEffect* listed = tiefe.release();
  library->ActivateEffect(listed);
  // A disabled combination draws no quad, even when listed with a scene.
  EXPECT_TRUE(Frame().empty());
  std::ostringstream text;
  combination->Describe(text, "");
  // Only the two depth-of-field children add a line; D2's shows the 0.05 just set. The two Mix
  // children add nothing.
  EXPECT_EQ(text.str(), "AnzEffects: 4\n  FocalPlane: 0 Blur:1\n  FocalPlane: 0 Blur:0.05\n");
}

// --- animators ---

const char16_t* kAnimators =
    uR"(
  <PE_SATURATE> <NAME> "Sat" <\NAME> <FX_NAME> "pe_saturate.fx" <\FX_NAME> <SÄTTIGUNG> "1" <\SÄTTIGUNG> <\PE_SATURATE>
  <PE_WOBBLE> <NAME> "Wob" <\NAME> <FX_NAME> "pe_wobble.fx" <\FX_NAME> <\PE_WOBBLE>
  <PE_LIGHT> <NAME> "Lic" <\NAME> <FX_NAME> "pe_light.fx" <\FX_NAME> <\PE_LIGHT>
  <POST_EFFECT> <NAME> "A" <\NAME> <FX_NAME> "pe_copy.fx" <\FX_NAME> <\POST_EFFECT>
  <POST_EFFECT> <NAME> "B" <\NAME> <FX_NAME> "pe_copy.fx" <\FX_NAME> <\POST_EFFECT>
  <POST_EFFECT> <NAME> "C" <\NAME> <FX_NAME> "pe_copy.fx" <\FX_NAME> <\POST_EFFECT>
  <POST_EFFECT> <NAME> "M" <\NAME> <FX_NAME> "pe_mix.fx" <\FX_NAME> <\POST_EFFECT>
  <PE_COMBINATION> <NAME> "Blur" <\NAME> <POST_EFFECT_LISTE> "A" "M" <\POST_EFFECT_LISTE> <\PE_COMBINATION>
  <PEA_SATURATE> <NAME> "Flacker" <\NAME> <POSTEFFECT_NAME> "Sat" <\POSTEFFECT_NAME> <SATURATE_PARAMS_ACTIVE> "0.5" <\SATURATE_PARAMS_ACTIVE>
     <SATURATE_PARAMS_INACTIVE> "1" <\SATURATE_PARAMS_INACTIVE> <SATURATE_RAND_PARAMS_ACTIVE> "0.1" <\SATURATE_RAND_PARAMS_ACTIVE> <SPEED> "0" "0" "0.5" <\SPEED> <\PEA_SATURATE>
  <PEA_SATURATE> <NAME> "Langsam" <\NAME> <POSTEFFECT_NAME> "Sat" <\POSTEFFECT_NAME> <SATURATE_PARAMS_ACTIVE> "0" <\SATURATE_PARAMS_ACTIVE>
     <SATURATE_PARAMS_INACTIVE> "1" <\SATURATE_PARAMS_INACTIVE> <SPEED> "2" "0.5" <\SPEED> <\PEA_SATURATE>
  <PEA_SATURATE> <NAME> "Bleibt" <\NAME> <POSTEFFECT_NAME> "Sat" <\POSTEFFECT_NAME> <REMOVE_ON_INACTIVE> "0" <\REMOVE_ON_INACTIVE> <SPEED> "0" "0" <\SPEED> <\PEA_SATURATE>
  <PEA_SATURATE> <NAME> "Falsch" <\NAME> <POSTEFFECT_NAME> "Wob" <\POSTEFFECT_NAME> <\PEA_SATURATE>
  <PEA_WOBBLE> <NAME> "Wackel" <\NAME> <POSTEFFECT_NAME> "Wob" <\POSTEFFECT_NAME> <AMPLITUDE_ACTIVE> "16" <\AMPLITUDE_ACTIVE>
     <AMPLITUDE_INACTIVE> "0" <\AMPLITUDE_INACTIVE> <SPEED_TILING_PARAMS_ACTIVE> "1" "2" "3" "4" <\SPEED_TILING_PARAMS_ACTIVE>
     <SPEED_TILING_PARAMS_INACTIVE> "0" "0" "3" "4" <\SPEED_TILING_PARAMS_INACTIVE> <SPEED> "0" "0" <\SPEED> <\PEA_WOBBLE>
  <PEA_LIGHT> <NAME> "Hell" <\NAME> <POSTEFFECT_NAME> "Lic" <\POSTEFFECT_NAME> <LIGHT_PARAMS_ACTIVE> "640" "0.6" "0.2" <\LIGHT_PARAMS_ACTIVE>
     <LIGHT_PARAMS_INACTIVE> "1280" "1" "0.2" <\LIGHT_PARAMS_INACTIVE> <SPEED> "0" "0" <\SPEED> <\PEA_LIGHT>
  <PEA_SCALING> <NAME> "Skala" <\NAME> <POSTEFFECT_PREV_NAME> "A" <\POSTEFFECT_PREV_NAME> <POSTEFFECT_NAME> "B" <\POSTEFFECT_NAME>
     <POSTEFFECT_NEXT_NAME> "C" <\POSTEFFECT_NEXT_NAME> <SCALING_PARAMS_ACTIVE> "0.5" "0.5" <\SCALING_PARAMS_ACTIVE>
     <SCALING_PARAMS_INACTIVE> "1" "1" <\SCALING_PARAMS_INACTIVE> <SPEED> "1" "1" <\SPEED> <\PEA_SCALING>
  <PEA_BLUR> <NAME> "Unscharf" <\NAME> <POSTEFFECT_NAME> "Blur" <\POSTEFFECT_NAME> <BLUR_NAME> "M" <\BLUR_NAME> <SPEED> "1" "1" <\SPEED> <\PEA_BLUR>
  <PEA_BLUR> <NAME> "OhneKind" <\NAME> <POSTEFFECT_NAME> "Blur" <\POSTEFFECT_NAME> <BLUR_NAME> "Z" <\BLUR_NAME> <\PEA_BLUR>
  <POSTEFFECT_INSTANZ> <NAME> "Leer" <\NAME> <\POSTEFFECT_INSTANZ>
  <POSTEFFECT_INSTANZ> <NAME> "Zeit" <\NAME> <ANIMATOR_NAME> "Langsam" <\ANIMATOR_NAME> <TIMER_PARAMS> "1" "3" <\TIMER_PARAMS> <\POSTEFFECT_INSTANZ>
  <POSTEFFECT_INSTANZ> <NAME> "Runden" <\NAME> <ANIMATOR_NAME> "Wackel" <\ANIMATOR_NAME> <TIMER_PARAMS> "0" "0" <\TIMER_PARAMS> <ROUND_PARAMS> "1" "2" <\ROUND_PARAMS> <\POSTEFFECT_INSTANZ>)";

// Creates an animator by name and attaches it, so its effect exists. A null result from an unknown
// name is passed through unattached.
std::unique_ptr<MyPostEffectAnimator> Attached(PostEffectLibrary* library, const char16_t* name) {
  auto a = library->CreateAnimator(name);
  if (a) a->Attach();
  return a;
}

// Activate lists the effect; with SPEED 0 each switch is immediate. Deactivate leaves the effect
// listed until the next Update takes it off.
TEST_F(PostEffects, AnimatorsSwitchAtOnceAndLeaveTheListAfterTheBlendBack) {
  // kAnimators holds effects of each kind plus animators and instances over them; SPEED values are
  // blend-in and blend-out seconds, 0 meaning immediate.
  Load(kAnimators);
  const double step = 0.01;
  auto wackel = Attached(library, u"Wackel");
  MyPostEffect* wobble = wackel->GetEffect();
  ASSERT_NE(wobble, nullptr);
  EXPECT_FALSE(library->IsOnActiveList(wobble));
  const double two = 2.0;
  // Strength scales the active values: amplitude 16 px x 2 = 32 px, over 1280.
  wackel->SetStrength(&two);
  wackel->Activate();
  EXPECT_TRUE(library->IsOnActiveList(wobble));
  EXPECT_FLOAT_EQ(wobble->ParamF_1(), 32.0f / kW);
  // Of SPEED_TILING 1 2 3 4, only the first two are doubled, to 2 4. The tiling 3 4 is kept.
  EXPECT_EQ(wobble->ParamV4_1(), (platform::Vector4{2.0f, 4.0f, 3.0f, 4.0f}));
  wackel->Deactivate();
  // SPEED 0 blends out at once, to the inactive amplitude 0.
  EXPECT_FLOAT_EQ(wobble->ParamF_1(), 0.0f);
  EXPECT_TRUE(library->IsOnActiveList(wobble));
  wackel->Update(&step);
  // The first Update after the blend-out removes the effect and finishes the animator.
  EXPECT_FALSE(library->IsOnActiveList(wobble));
  EXPECT_TRUE(wackel->IsFinished());

  // Without removal the effect stays listed; destroying the animator takes it off.
  auto bleibt = Attached(library, u"Bleibt");
  bleibt->Activate();
  bleibt->Deactivate();
  bleibt->Update(&step);
  // REMOVE_ON_INACTIVE 0 keeps the effect listed after the blend-out.
  EXPECT_TRUE(library->IsOnActiveList(bleibt->GetEffect()));
  // Destroying the animator takes its effect off the list.
  bleibt.reset();
  EXPECT_FALSE(library->HasActiveEffects());

  // An effect of another kind is no effect for it.
  auto falsch = Attached(library, u"Falsch");
  // Falsch names a wobble effect, which a saturation animator does not take: no effect. Activate
  // then finishes at once and lists nothing.
  EXPECT_EQ(falsch->GetEffect(), nullptr);
  falsch->Activate();
  EXPECT_TRUE(falsch->IsFinished());
  EXPECT_FALSE(library->HasActiveEffects());
}

TEST_F(PostEffects, BlendTimesAreSecondsOfTheEffectsOwnSteps) {
  Load(kAnimators);
  // Langsam goes from the inactive 1 to the active 0, blending in over 2 s and out over 0.5 s.
  auto langsam = Attached(library, u"Langsam");
  MyPostEffect* sat = langsam->GetEffect();
  // Attached, before activation, the effect already holds the inactive value.
  EXPECT_FLOAT_EQ(sat->ParamF_1(), 1.0f);
  langsam->Activate();
  // The listed effect is stepped by the list, once a frame; the animator does not step it
  // a second time.
  for (int i = 0; i < 100; ++i) {
    const double dt = 0.01;
    library->UpdateActive(dt);
    langsam->Update(&dt);
  }
  // 100 frames of 10 ms make 1 s of the 2 s blend-in: half-way from 1 to 0, so 0.5.
  EXPECT_NEAR(sat->ParamF_1(), 0.5f, 1e-4f);
  langsam->Deactivate();
  for (int i = 0; i < 50; ++i) {
    const double dt = 0.01;
    library->UpdateActive(dt);
    langsam->Update(&dt);
  }
  // 50 frames make the 0.5 s blend-out, after which the effect is back at 1 and off the list.
  EXPECT_NEAR(sat->ParamF_1(), 1.0f, 1e-4f);
  EXPECT_FALSE(library->IsOnActiveList(sat));
}

TEST_F(PostEffects, SaturationFlickersAroundTheStrengthenedValue) {
  Load(kAnimators);
  auto flacker = Attached(library, u"Flacker");
  MyPostEffect* sat = flacker->GetEffect();
  const double two = 2.0;
  // Strength 2 doubles both the active 0.5, to 1, and the random range 0.1, to 0.2.
  flacker->SetStrength(&two);
  flacker->Activate();
  EXPECT_FLOAT_EQ(sat->ParamF_1(), 1.0f);
  float low = 10.0f, high = -10.0f;
  // Over 20 s the value must stay within 1 +/- 0.2 and move at least 0.05 each way from 1.
  for (int i = 0; i < 2000; ++i) {
    const double dt = 0.01;
    library->UpdateActive(dt);
    flacker->Update(&dt);
    low = std::min(low, sat->ParamF_1());
    high = std::max(high, sat->ParamF_1());
  }
  EXPECT_GE(low, 0.8f - 1e-5f);
  EXPECT_LE(high, 1.2f + 1e-5f);
  EXPECT_LT(low, 0.95f);
  EXPECT_GT(high, 1.05f);
}

TEST_F(PostEffects, LightStrengthBrightensTheOutside) {
  Load(kAnimators);
  const struct {
    double strength;
    float z;
  } cases[] = {{1.0, 0.6f}, {0.5, 0.8f}, {0.0, 1.0f}};
  for (const auto& c : cases) {
    // A fresh animator for each case; the previous one is destroyed when it goes out of scope.
    auto hell = Attached(library, u"Hell");
    EXPECT_FLOAT_EQ(hell->GetEffect()->ParamV4_1().z, 1.0f);
    hell->SetStrength(&c.strength);
    hell->Activate();
    const platform::Vector4 v = hell->GetEffect()->ParamV4_1();
    EXPECT_FLOAT_EQ(v.z, c.z) << c.strength;
    EXPECT_FLOAT_EQ(v.x, kH / kW);
    EXPECT_FLOAT_EQ(v.y, 0.5f);
  }
  auto hell = Attached(library, u"Hell");
  const double half = 0.5;
  hell->SetStrength(&half);
  // AddStrength adds to the set strength: 0.5 + 0.5 = 1.
  hell->AddStrength(&half);
  EXPECT_FLOAT_EQ(static_cast<PEA_Light*>(hell.get())->GetStrength(), 1.0f);
}

TEST_F(PostEffects, ScalingRunsThreeEffectsAndBlurDrivesAChild) {
  Load(kAnimators);
  auto skala = Attached(library, u"Skala");
  const double ignored = 3.0;
  // The scaling animator takes no strength; its result is the same as with none.
  skala->SetStrength(&ignored);
  skala->Activate();
  const auto& list = library->GetActiveList();
  // Activation lists the previous, the driven and the next effect, in that order.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], skala->GetPreviousEffect());
  EXPECT_EQ(list[1], skala->GetEffect());
  EXPECT_EQ(list[2], skala->GetNextEffect());
  EXPECT_EQ(list[0]->GetName(), u"A");
  skala->Deactivate();
  // 101 frames of 10 ms pass the 1 s blend-out, and all three effects leave the list.
  for (int i = 0; i < 101; ++i) {
    const double dt = 0.01;
    library->UpdateActive(dt);
    skala->Update(&dt);
  }
  EXPECT_FALSE(library->HasActiveEffects());

  auto unscharf = Attached(library, u"Unscharf");
  auto* blur = static_cast<MyPE_EffectCombination*>(unscharf->GetEffect());
  ASSERT_NE(blur, nullptr);
  EXPECT_FALSE(library->IsOnActiveList(blur));
  // The animated combination exists with both children before it is listed.
  EXPECT_EQ(blur->ChildCount(), 2u);
  unscharf->Activate();
  EXPECT_TRUE(unscharf->IsActive());
  library->UpdateActive(0.5);
  // Half a second of the 1 s blend takes the named child M to 0.5. The list steps the combination,
  // which steps M.
  EXPECT_FLOAT_EQ(blur->FindEffect(u"M")->ParamF_1(), 0.5f);
  EXPECT_FALSE(unscharf->IsFinished());

  auto ohne = Attached(library, u"OhneKind");
  ohne->Activate();
  // BLUR_NAME Z names no child: the combination is still listed, but the animator is neither
  // active nor running.
  EXPECT_FALSE(ohne->IsActive());
  EXPECT_TRUE(library->IsOnActiveList(ohne->GetEffect()));
  EXPECT_TRUE(ohne->IsFinished());
}

TEST_F(PostEffects, TwoCopiesOfAnAnimatorHoldTwoEffects) {
  Load(kAnimators);
  auto a = Attached(library, u"Wackel");
  auto b = Attached(library, u"Wackel");
  // Each attached animator makes its own effect, so both are listed side by side.
  EXPECT_NE(a->GetEffect(), b->GetEffect());
  a->Activate();
  b->Activate();
  EXPECT_EQ(library->GetActiveList().size(), 2u);
  // A clone is not on the list and does not share its source's effect.
  auto c = a->Clone();
  EXPECT_FALSE(c->IsOnList());
  EXPECT_NE(c->GetEffect(), a->GetEffect());
}

// --- instances ---

TEST_F(PostEffects, InstanceWithoutKeysIsTimedForTenSeconds) {
  // An instance with no keys is timed for 10 s, has no round count and no animator.
  Load(kAnimators);
  auto leer = library->CreateInstance(u"Leer");
  EXPECT_TRUE(leer->IsTimed());
  EXPECT_DOUBLE_EQ(leer->GetDuration(), 10.0);
  EXPECT_FALSE(leer->IsCounted());
  leer->Bind();
  EXPECT_EQ(leer->GetAnimator(), nullptr);
  leer->Start();
  const double dt = 9.99;
  // 9.99 s is short of the 10 s duration; 0.01 s more reaches it exactly and ends the instance.
  leer->Update(&dt);
  EXPECT_TRUE(leer->IsActive());
  const double more = 0.01;
  leer->Update(&more);
  EXPECT_FALSE(leer->IsActive());
  EXPECT_TRUE(leer->IsFinished());
}

TEST_F(PostEffects, AWormsInstanceCollectsItsTimeOverTurns) {
  Load(kAnimators);
  // Zeit runs Langsam (2 s blend-in, 0.5 s blend-out) for 3 s of active time in all.
  auto zeit = library->CreateInstance(u"Zeit");
  zeit->Bind();
  ASSERT_NE(zeit->GetAnimator(), nullptr);
  const double strength = 0.5;
  // Arming and setting a strength leave the instance unfinished but not yet started.
  zeit->Arm();
  zeit->SetStrength(&strength);
  EXPECT_FALSE(zeit->IsFinished());
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const double dt = 0.01;
      library->UpdateActive(dt);
      zeit->Update(&dt);
    }
  };
  // First turn: 2 s shown, then stopped.
  zeit->StartIfDue();
  // A round is added as the turn begins; 200 frames make 2 s, the full blend-in to 0.
  zeit->AddRound();
  frames(200);
  EXPECT_TRUE(zeit->IsActive());
  EXPECT_NEAR(zeit->GetAnimator()->GetEffect()->ParamF_1(), 0.0f, 1e-4f);
  zeit->Stop();
  EXPECT_FALSE(zeit->IsFinished());  // time left and the effect blending back
  frames(100);
  // Next turn: one more second of active time ends it.
  zeit->StartIfDue();
  EXPECT_TRUE(zeit->IsActive());
  // 0.99 s leaves it active; 2 more frames pass the 3 s total.
  frames(99);
  EXPECT_TRUE(zeit->IsActive());
  frames(2);
  EXPECT_FALSE(zeit->IsActive());
  EXPECT_FALSE(zeit->IsFinished());  // still blending back
  // 0.6 s covers the 0.5 s blend-out, and the instance finishes.
  frames(60);
  EXPECT_TRUE(zeit->IsFinished());
  // A second hit on an instance the worm holds raises the strength and re-arms it.
  zeit->Arm();
  zeit->AddStrength(&strength);
  EXPECT_FALSE(zeit->IsFinished());
  // A second hit adds 0.5 to 0.5, and arming it again makes it unfinished.
  EXPECT_FLOAT_EQ(static_cast<PEA_Saturate*>(zeit->GetAnimator())->GetStrength(), 1.0f);
}

TEST_F(PostEffects, AWeaponsInstanceCountsDeselections) {
  Load(kAnimators);
  // Runden has no time limit (TIMER_PARAMS 0 0) and a round limit of 2 from ROUND_PARAMS.
  auto runden = library->CreateInstance(u"Runden");
  runden->Bind();
  runden->CountRound();  // inactive: only counts
  EXPECT_FALSE(runden->IsActive());
  runden->Start();  // first deselection after firing
  EXPECT_EQ(runden->GetRounds(), 0);
  runden->SetRoundLimit(5);  // ignored while active
  // The limit stays 2 while the instance is active; set after it ends, 5 is taken.
  EXPECT_EQ(runden->GetRoundLimit(), 2);
  runden->CountRound();
  EXPECT_TRUE(runden->IsActive());
  runden->CountRound();
  // The second counted round reaches the limit of 2, and the instance stops.
  EXPECT_FALSE(runden->IsActive());
  EXPECT_EQ(runden->GetRounds(), 2);
  runden->SetRoundLimit(5);
  EXPECT_EQ(runden->GetRoundLimit(), 5);
  auto copy = runden->Clone();
  // A clone builds its own animator but keeps the round count.
  EXPECT_NE(copy->GetAnimator(), runden->GetAnimator());
  EXPECT_EQ(copy->GetRounds(), 2);
}

TEST_F(PostEffects, LevelEffectsSwitchOnWithTheirParameters) {
  Load(kCombinations);
  auto setting =
      Doc(uR"(<POST_EFFECT> "Bloom" <F1> "0.6" <\F1> <F2> "0.3" <\F2> <\POST_EFFECT>
                          <POST_EFFECT> "Unbekannt" <\POST_EFFECT> <POST_EFFECT> "Mix" <F1> "0.25" <\F1> <\POST_EFFECT>)");
  std::vector<SettingPostEffect> entries;
  for (unsigned i = 0; i < 3; ++i) entries.emplace_back(setting->GetChild(i, u"POST_EFFECT"));
  {
    // Scoped, so the check after the block sees what its destructor leaves.
    LevelEffects effects(library);
    effects.Apply(entries);
    // The unknown entry is dropped; the two started effects are exactly the library's list, in
    // order.
    ASSERT_EQ(effects.Effects().size(), 2u);
    EXPECT_EQ(library->GetActiveList(), effects.Effects());
    auto* bloom = static_cast<MyPE_EffectCombination*>(effects.Effects()[0]);
    // F1 goes to Bloom's first child, the bright pass, and F2 to child 2, the combine pass, as in
    // the bloom routing test.
    EXPECT_FLOAT_EQ(bloom->GetChild(0)->ParamF_1(), 0.6f);
    EXPECT_FLOAT_EQ(bloom->GetChild(2)->ParamF_1(), 0.3f);
    EXPECT_FLOAT_EQ(effects.Effects()[1]->ParamF_1(), 0.25f);
  }
  // Destroying LevelEffects takes its effects off the list.
  EXPECT_FALSE(library->HasActiveEffects());
}

}  // namespace

namespace {

TEST_F(PostEffects, TheCameraSwitchesOnLightRaysAndDepthOfFieldOfTheRightKinds) {
  // kCombinations plus a plain scatter effect and a combination of a scatter child followed by the
  // combine pass.
  Load(std::u16string(kCombinations) +
       uR"(
    <PE_SCATTER> <NAME> "Strahlen" <\NAME> <FX_NAME> "pe_scatter.fx" <\FX_NAME> <\PE_SCATTER>
    <PE_COMBINATION> <NAME> "StrahlenKlein" <\NAME> <POST_EFFECT_LISTE> "Strahlen" "Co" <\POST_EFFECT_LISTE> <\PE_COMBINATION>)");
  // Each start checks the kind: Mix is no scatter, Bloom has no depth of field or scatter child,
  // and a bare D1 is refused outside a combination. None of them lists anything.
  EXPECT_FALSE(library->StartScatter(u"Mix", {0.5f, 0.5f}));
  EXPECT_FALSE(library->StartDepthOfField(u"Bloom"));  // a combination without a depth of field
  EXPECT_FALSE(library->StartDepthOfField(u"D1"));     // a depth of field outside a combination
  EXPECT_FALSE(library->HasActiveEffects());
  EXPECT_FALSE(library->StartScatter(u"Bloom", {0.5f, 0.5f}));  // a combination without rays
  EXPECT_FALSE(library->HasActiveEffects());
  // Rays scattered by one child of a combination and laid over the picture by the next: the
  // sun goes to the scattering child, and the combination is what runs.
  ASSERT_TRUE(library->StartScatter(u"StrahlenKlein", {0.25f, 0.3f}));
  auto* small = static_cast<MyPE_EffectCombination*>(library->GetScatter());
  EXPECT_EQ(small->GetName(), u"StrahlenKlein");
  ASSERT_EQ(small->ChildCount(), 2u);
  // The sun goes to the scattering child's vector, and the combination itself is the one listed.
  EXPECT_EQ(small->FindScatter(), small->GetChild(0));
  EXPECT_EQ(small->GetChild(0)->ParamV4_1(), (platform::Vector4{0.25f, 0.3f, 0.0f, 0.0f}));
  EXPECT_EQ(library->GetActiveList(), std::vector<MyPostEffect*>{small});
  ASSERT_TRUE(library->StartScatter(u"Strahlen", {0.75f, 0.1f}));
  // A second scatter replaces the first on the list instead of adding to it.
  EXPECT_EQ(library->GetActiveList(), std::vector<MyPostEffect*>{library->GetScatter()});
  EXPECT_EQ(library->GetScatter()->ParamV4_1(), (platform::Vector4{0.75f, 0.1f, 0.0f, 0.0f}));
  ASSERT_TRUE(library->StartDepthOfField(u"Tiefe"));
  library->SetFocalPlane(2.5f);
  // SetFocalPlane writes the found child D2's ParamF_2; D1 keeps its BLUR of 1.
  EXPECT_FLOAT_EQ(library->GetDepthOfField()->FindDOF()->ParamF_2(), 2.5f);
  EXPECT_FLOAT_EQ(library->GetDepthOfField()->GetChild(0)->ParamF_2(), 1.0f);
  SettingPostEffect mix;
  mix.effectName = u"Mix";
  EXPECT_TRUE(library->StartLevelEffect(mix));
  mix.effectName = u"Unbekannt";
  EXPECT_FALSE(library->StartLevelEffect(mix));
  // Scatter, depth of field and the level effect Mix make three; the unknown name added nothing.
  EXPECT_EQ(library->GetActiveList().size(), 3u);
  library->StopLevelEffects();
  EXPECT_FALSE(library->HasActiveEffects());
  // StopLevelEffects clears the scatter and the depth of field as well.
  EXPECT_EQ(library->GetScatter(), nullptr);
}

}  // namespace

namespace {

// Every shipped setting's chain (its level effects, the backdrop's light rays and depth of
// field), alone and under the pause screen's blur, at 1024 x 768 and 1920 x 1080: no pass
// writes outside its target or reads its source beyond the pixels that source holds. Where
// the chain runs through the finishing pass, SOURCE and WORK are the corner pair, and the
// screen-sized pair made for a chain drawn at the screen's size goes after a while unused.
TEST(ShippedEffectChains, DrawAndReadInsideTheirTargets) {
  // Runs the engine with the two screen modes the loop below switches between.
  EngineRun run(nullptr, {2560, 1600}, {}, {{1024, 768}, {1920, 1080}});
  PostEffectLibrary* library = run.globals->GetPostEffects();
  ASSERT_NE(library, nullptr);
  const DataArchive* archive = run.globals->GetArchive();
  ASSERT_NE(archive, nullptr) << "the game's archive (KRUMBOLT_GOB)";
  TestScene scene;
  platform::GraphicsDevice* device = run.graphics->GetDevice();
  // One frame of the chain: the quads its passes drew.
  auto frame = [&] {
    device->ClearRecordedDraws();
    library->RenderActive();
    std::vector<platform::DrawRecord> quads;
    for (const auto& d : device->RecordedDraws())
      if (d.preTransformed) quads.push_back(d);
    return quads;
  };
  auto shipped = LoadKVFromArchive(u"PostEffects.efx", archive);
  ASSERT_NE(shipped, nullptr);
  library->Load(shipped.get(), archive);
  auto settings = LoadKVFromArchive(u"WorldSetting.wst", archive);
  ASSERT_NE(settings, nullptr);
  std::vector<std::vector<SettingPostEffect>> chains;
  // Every POST_EFFECTS section anywhere in the settings becomes one chain of its POST_EFFECT
  // entries.
  std::function<void(const KVNode&)> collect = [&](const KVNode& node) {
    for (const auto& child : node.Children()) {
      if (child->Name() == u"POST_EFFECTS") {
        chains.emplace_back();
        for (unsigned i = 0, n = child->CountChildren(u"POST_EFFECT"); i < n; ++i)
          chains.back().emplace_back(child->GetChild(i, u"POST_EFFECT"));
      }
      collect(*child);
    }
  };
  collect(*settings);
  ASSERT_GE(chains.size(), 4u) << "the settings' level effects";
  // The scene draws the SILHOUETTE extra, so effects that ask for it run.
  scene.drawsExtra = u"SILHOUETTE";
  library->SetLevel(&scene);
  MyPostEffectRenderData& data = library->GetRenderData();
  // Runs of the finishing pass before any chain, so the final check sees whether some shipped
  // chain went through it.
  const uint64_t finishedBefore = library->GetFinishingPass().Runs();

  // Corners in target pixels (pixel centres): inside the target's own pixels. Texture
  // coordinates in the source's canvas: inside the pixels it holds.
  auto inside = [&](const std::vector<platform::DrawRecord>& quads) {
    for (const platform::DrawRecord& q : quads) {
      // A null target is the back buffer, so the back buffer's size bounds the draw.
      const int32_t tw = q.target ? q.target->Width() : device->BackBufferWidth();
      const int32_t th = q.target ? q.target->Height() : device->BackBufferHeight();
      for (const platform::Vector2& c : q.corners) {
        // The last pixel centre is size - 0.5; 1e-3 allows for float error.
        EXPECT_LE(c.x, float(tw) - 0.5f + 1e-3f) << "pass " << q.effectPass << " writes beyond its target";
        EXPECT_LE(c.y, float(th) - 0.5f + 1e-3f) << "pass " << q.effectPass << " writes beyond its target";
      }
      if (!q.passSource) continue;
      // Texture coordinates are fractions of the canvas, which may be larger than the pixels held,
      // so texMax x canvas must not pass the held width or height.
      EXPECT_LE(q.texMax.x * float(q.passSource->CanvasWidth()), float(q.passSource->Width()) + 1e-3f)
          << "pass " << q.effectPass << " reads beyond its source";
      EXPECT_LE(q.texMax.y * float(q.passSource->CanvasHeight()), float(q.passSource->Height()) + 1e-3f)
          << "pass " << q.effectPass << " reads beyond its source";
    }
  };
  const struct { int32_t width, height; } sizes[] = {{1024, 768}, {1920, 1080}};
  for (const auto& size : sizes) {
    // Each mode change makes the render data take the new size before any chain runs.
    run.graphics->ChangeMode(uint32_t(size.width), uint32_t(size.height), 60, kFormatX8R8G8B8, false);
    ASSERT_EQ(data.Width(), size.width);
    ASSERT_EQ(data.Height(), size.height);
    for (size_t c = 0; c < chains.size(); ++c) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << ", setting " << c);
      // Each setting starts from an empty list, then adds its level effects, the light rays and
      // the depth of field.
      library->StopLevelEffects();
      for (const SettingPostEffect& entry : chains[c]) library->StartLevelEffect(entry);
      ASSERT_TRUE(library->StartScatter(u"Lichtstrahlen", {0.72f, 0.3f}));
      ASSERT_TRUE(library->StartDepthOfField(u"Tiefenschaerfe"));
      library->SetFocalPlane(3.0f);
      const uint64_t finished = library->GetFinishingPass().Runs();
      const std::vector<platform::DrawRecord> quads = frame();
      EXPECT_FALSE(quads.empty());
      inside(quads);
      // If the finishing pass ran this frame, the chain drew into the corner pair, whose WORK is
      // at most a quarter of the screen rounded up: (1920 + 3) / 4 = 480 and (1080 + 3) / 4 = 270.
      if (library->GetFinishingPass().Runs() > finished) {
        EXPECT_TRUE(data.UsesCorners());
        EXPECT_LE(data.Work()->Width(), (size.width + 3) / 4);
        EXPECT_LE(data.Work()->Height(), (size.height + 3) / 4);
      } else {
        EXPECT_FALSE(data.UsesCorners()) << "effects one by one draw at the screen's size";
      }

      // The pause screen's blur over it runs the effects one by one.
      MyPostEffect* pause = library->CreateEffect(u"MenuBlur").release();
      library->ActivateEffect(pause);
      inside(frame());
      EXPECT_FALSE(data.UsesCorners());
      library->DeactivateEffect(pause);
      delete pause;
    }
  }
  EXPECT_GT(library->GetFinishingPass().Runs(), finishedBefore) << "some shipped chain runs through it";

  // Back on a chain of the finishing pass, the screen-sized pair stays for a while, then goes.
  library->StopLevelEffects();
  ASSERT_TRUE(library->StartScatter(u"Lichtstrahlen", {0.72f, 0.3f}));
  frame();
  ASSERT_TRUE(data.UsesCorners());
  // The screen-sized pair made by the earlier frames is still held after one frame on the corners.
  EXPECT_TRUE(data.ScreenSizedHeld());
  // kScreenSizedKept more frames without use release the screen-sized pair, while the corner pair
  // stays in use.
  for (int f = 0; f < MyPostEffectRenderData::kScreenSizedKept; ++f) frame();
  EXPECT_FALSE(data.ScreenSizedHeld());
  EXPECT_TRUE(data.UsesCorners());
}

}  // namespace
