// Effect files on the Null device: reading the file format, the parameter and pass
// protocol, the cache's sharing rules, the reset registry, and the sprite renderer drawing
// through an effect.
#include "engine/graphics/effect.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/apicontext.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/data/searchpath.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/effectfile.h"
#include "platform/text.h"
#include "support/null_engine.h"
#include "support/temp_dir.h"

namespace {

// Wraps a body in the header and the EFFECT block the reader expects; the test below that puts
// SHADER in place of EFFECT shows any other block is refused with "not an effect file".
std::u16string File(std::u16string body) { return u"<>\n \t<\\>\n<EFFECT>\n" + body + u"\n<\\EFFECT>\n"; }

const char16_t* kCopyPass =
    u"<TECHNIQUE> <NAME> \"RenderPost\" <\\NAME> <PASS> <NAME> \"P0\" <\\NAME>"
    u" <FRAGMENT> \"void main() { o_Color = texture(g_Textur_SRC, v_Tex0); }\" <\\FRAGMENT>"
    u" <\\PASS> <\\TECHNIQUE>";

// A file with offsets in pixels and a texel array converted from them, two passes with
// their own annotations and blend states.
const char16_t* kFull =
    u"<PARAM> <NAME> \"g_OffsetsPixels\" <\\NAME> <TYPE> \"vec2\" <\\TYPE> <COUNT> \"3\" <\\COUNT>"
    u"  <VALUE> \"1\" \"2\" \"3\" \"4\" \"5\" \"6\" <\\VALUE> <\\PARAM>"
    u"<PARAM> <NAME> \"g_Offsets\" <\\NAME> <TYPE> \"VEC2\" <\\TYPE> <COUNT> \"3\" <\\COUNT>"
    u"  <ANNOTATION> \"ConvertPixelsToTexels\" \"string\" \"g_OffsetsPixels\" <\\ANNOTATION> <\\PARAM>"
    u"<PARAM> <NAME> \"g_Steps\" <\\NAME> <TYPE> \"int\" <\\TYPE> <VALUE> \"7.9\" <\\VALUE> <\\PARAM>"
    u"<TECHNIQUE> <NAME> \"Other\" <\\NAME> <PASS> <FRAGMENT> \"void main() {}\" <\\FRAGMENT> <\\PASS> "
    u"<\\TECHNIQUE>"
    u"<TECHNIQUE> <NAME> \"RenderPost\" <\\NAME>"
    u"  <PASS> <NAME> \"Down\" <\\NAME> <ANNOTATION> \"fScaleX\" \"float\" \"0.25\" <\\ANNOTATION>"
    u"    <BLEND> \"SrcAlpha\" \"INVSRCALPHA\" <\\BLEND> <LAYOUT> \"SPRITE\" <\\LAYOUT>"
    u"    <FRAGMENT> \"void main() { o_Color = v_Color; }\" <\\FRAGMENT> <\\PASS>"
    u"  <PASS> <NAME> \"Up\" <\\NAME> <FRAGMENT> \"void main() { o_Color = vec4(1.0); }\" <\\FRAGMENT> "
    u"<\\PASS>"
    u"<\\TECHNIQUE>";

// Archive entries are stored as UTF-16 little-endian bytes, produced by U16ToUtf16LE.
std::vector<uint8_t> Utf16(const std::u16string& text) { return platform::U16ToUtf16LE(text, true); }

// Parses the text into a key-value tree and reads the description from its root. It does not call
// PrepareEffectDescription, so tests that need the standard parameters added, or the checks made
// there, call it afterwards.
bool Read(const std::u16string& text, platform::EffectDescription* out, std::string* error) {
  auto root = ParseKVText(text);
  return ReadEffectDescription(*root, out, error);
}

// Fixture with a Null graphics device and an archive of four effect files, one of them inside an
// fx folder, so that the cache can be exercised with and without search paths.
class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    // The graphics object is built on the fixture's context and must be created before its effect
    // cache is fetched.
    graphics = MakeNullGraphics(context);
    ASSERT_EQ(graphics->Create(), kResultOk);
    // The archive is written into the temporary directory and then opened, so every test reads the
    // same four files.
    std::u16string path = dir.File("effects.gob");
    ASSERT_TRUE(
        WriteDataArchive(path, {
                                   {u"copy.fx", Utf16(File(kCopyPass))},
                                   {u"full.fx", Utf16(File(kFull))},
                                   {u"broken.fx", Utf16(File(u"<TECHNIQUE> <PASS> <\\PASS> <\\TECHNIQUE>"))},
                                   {u"fx\\tint.fx", Utf16(File(kCopyPass))},
                               }));
    archive = DataArchive::Open(path);
    ASSERT_NE(archive, nullptr);
    // The cache belongs to the graphics object, which is why the fixture holds only a raw pointer
    // to it.
    cache = graphics->GetEffectCache();
  }

  // Asks with no search path. Get returns an entry even when loading failed, so a null result here
  // means that entry holds no effect.
  platform::Effect* Load(const std::u16string& name) {
    Effect* e = cache->Get(name, nullptr, archive.get());
    return e ? e->GetEffect() : nullptr;
  }

  // Members are destroyed in reverse order: the cache pointer, archive and graphics go first, the
  // context outlives the graphics built on it, and the temporary directory is removed last.
  TempDir dir;
  APIContext context;
  std::unique_ptr<APIGraphics> graphics;
  std::unique_ptr<DataArchive> archive;
  EffectCache* cache = nullptr;
};

}  // namespace

// Each case pairs a bad body with a substring expected in the error message. A case passes if
// either reading or preparing fails.
TEST(EffectFile, RejectsWhatNoBackendCouldBuild) {
  struct Case {
    std::u16string body;
    const char* reason;
  };
  const std::u16string pass = kCopyPass;
  // Cases cover unknown and mis-cased types, missing and unusable names, duplicates, a vec2 given
  // three values, a negative count, standard names declared with the wrong kind (g_time as vec4 or
  // as a sampler), a bad filter, blends with the wrong number of words, an unknown layout, a
  // technique without passes, a pass without a fragment, and an empty body.
  const Case cases[] = {
      {u"<PARAM> <NAME> \"a\" <\\NAME> <TYPE> \"float5\" <\\TYPE> <\\PARAM>" + pass, "unknown type"},
      {u"<PARAM> <TYPE> \"float\" <\\TYPE> <\\PARAM>" + pass, "no NAME"},
      {u"<PARAM> <NAME> \"2x\" <\\NAME> <\\PARAM>" + pass, "not usable"},
      {u"<PARAM> <NAME> \"u_Screen\" <\\NAME> <\\PARAM>" + pass, "not usable"},
      {u"<PARAM> <NAME> \"a\" <\\NAME> <\\PARAM><PARAM> <NAME> \"a\" <\\NAME> <\\PARAM>" + pass, "twice"},
      {u"<PARAM> <NAME> \"a\" <\\NAME> <TYPE> \"vec2\" <\\TYPE> <VALUE> \"1\" \"2\" \"3\" <\\VALUE> "
       u"<\\PARAM>" +
           pass,
       "more values"},
      {u"<PARAM> <NAME> \"a\" <\\NAME> <COUNT> \"-1\" <\\COUNT> <\\PARAM>" + pass, "negative"},
      {u"<PARAM> <NAME> \"g_time\" <\\NAME> <TYPE> \"vec4\" <\\TYPE> <\\PARAM>" + pass, "wrong type"},
      {u"<SAMPLER> <NAME> \"g_time\" <\\NAME> <\\SAMPLER>" + pass, "no texture"},
      {u"<SAMPLER> <NAME> \"g_Textur_SRC\" <\\NAME> <FILTER> \"ANISO\" <\\FILTER> <\\SAMPLER>" + pass,
       "FILTER"},
      {u"<PARAM> <NAME> \"a\" <\\NAME> <ANNOTATION> \"x\" \"double\" \"1\" <\\ANNOTATION> <\\PARAM>" + pass,
       "unknown type"},
      {u"<TECHNIQUE> <PASS> <BLEND> \"ONE\" <\\BLEND> <FRAGMENT> \"void main(){}\" <\\FRAGMENT> <\\PASS> "
       u"<\\TECHNIQUE>",
       "BLEND"},
      {u"<TECHNIQUE> <PASS> <BLEND> \"ONE\" \"ONE\" \"ADD\" \"ZERO\" <\\BLEND> <FRAGMENT> \"void main(){}\" "
       u"<\\FRAGMENT> <\\PASS> <\\TECHNIQUE>",
       "BLEND for alpha"},
      {u"<TECHNIQUE> <PASS> <LAYOUT> \"MESH\" <\\LAYOUT> <FRAGMENT> \"void main(){}\" <\\FRAGMENT> <\\PASS> "
       u"<\\TECHNIQUE>",
       "LAYOUT"},
      {u"<TECHNIQUE> <NAME> \"T\" <\\NAME> <\\TECHNIQUE>", "no pass"},
      {u"<TECHNIQUE> <PASS> <VERTEX> \"void main(){}\" <\\VERTEX> <\\PASS> <\\TECHNIQUE>", "no fragment"},
      {u"", "no technique"},
  };
  for (const Case& c : cases) {
    platform::EffectDescription d;
    std::string error;
    // Because of the &&, Prepare runs only after a successful Read, so error holds the message
    // from whichever step failed.
    bool ok = Read(File(c.body), &d, &error) && platform::PrepareEffectDescription(d, &error);
    EXPECT_FALSE(ok) << c.reason;
    // Matching a substring lets the message carry more context than the reason word.
    EXPECT_NE(error.find(c.reason), std::string::npos) << "got \"" << error << "\" for " << c.reason;
  }
  platform::EffectDescription d;
  std::string error;
  // A well-formed header whose block is SHADER instead of EFFECT.
  EXPECT_FALSE(Read(u"<>\n \t<\\>\n<SHADER>" + pass + u"<\\SHADER>\n", &d, &error));
  EXPECT_NE(error.find("not an effect file"), std::string::npos);
}

TEST(EffectFile, ReadsEveryKeyAndAddsTheStandardParameters) {
  platform::EffectDescription d;
  std::string error;
  ASSERT_TRUE(Read(File(kFull), &d, &error)) << error;
  ASSERT_TRUE(platform::PrepareEffectDescription(d, &error)) << error;
  // Other comes first and RenderPost second, so the file's order of techniques is kept.
  ASSERT_EQ(d.techniques.size(), 2u);
  const platform::EffectPassDesc& down = d.techniques[1].passes[0];
  EXPECT_EQ(down.name, "Down");
  // Two BLEND words turn blending on with Add as the operation. Factor names match regardless of
  // letter case, as SrcAlpha and INVSRCALPHA show.
  EXPECT_TRUE(down.blend.enabled);
  EXPECT_EQ(down.blend.src, platform::BlendFactor::SrcAlpha);
  EXPECT_EQ(down.blend.dst, platform::BlendFactor::InvSrcAlpha);
  EXPECT_EQ(down.blend.op, platform::BlendOp::Add);
  EXPECT_EQ(down.layout, platform::EffectLayout::Sprite);
  // The Up pass has neither BLEND nor LAYOUT, so blending is off and the layout falls back to
  // Post.
  EXPECT_FALSE(d.techniques[1].passes[1].blend.enabled);
  EXPECT_EQ(d.techniques[1].passes[1].layout, platform::EffectLayout::Post);
  // The three declared parameters, then the eight every effect has.
  ASSERT_EQ(d.params.size(), 11u);
  // Index 1 is g_Offsets because declared parameters keep their order. Its type was written
  // "VEC2", so type names also ignore case.
  EXPECT_EQ(d.params[1].type, platform::EffectValueType::Vec2);
  EXPECT_EQ(d.params[1].count, 3u);
  // The standard parameters are looked up by name, so their positions after the declared three are
  // not fixed.
  for (const char* name : {"g_Textur_SRC", "g_Textur_ORG", "g_Textur_EXTRA", "g_time", "g_Float_Param1",
                           "g_Float_Param2", "g_Vec4_Param1", "g_Vec4_Param2"})
    EXPECT_TRUE(std::any_of(d.params.begin(), d.params.end(), [&](const auto& p) { return p.name == name; }))
        << name;
  // Only the SPRITE layout hands the vertex colour on.
  EXPECT_NE(platform::BuildEffectPassSources(d, down).fragment.find("in vec4 v_Color;"), std::string::npos);
  // Under the Post layout the fragment source does not mention v_Color at all.
  EXPECT_EQ(platform::BuildEffectPassSources(d, d.techniques[1].passes[1]).fragment.find("v_Color"),
            std::string::npos);
  // Declared arrays reach the generated vertex source as uniforms with their element count.
  EXPECT_NE(platform::BuildEffectPassSources(d, down).vertex.find("uniform vec2 g_Offsets[3];"),
            std::string::npos);
}

TEST_F(Effects, ParametersByNameAndIndexWithSizesAndAnnotations) {
  platform::Effect* e = Load(u"full.fx");
  ASSERT_NE(e, nullptr);
  // The pixel-to-texel conversion as the post effects run it: every parameter by index,
  // its annotation naming the source, n = source bytes / 8 two-float elements.
  int converted = 0;
  // The loop stops at the first index for which GetParameter returns a null handle, since handles
  // test as false when empty.
  for (uint32_t i = 0; platform::EffectHandle p = e->GetParameter(i); ++i) {
    platform::EffectHandle a = e->GetAnnotationByName(p, "ConvertPixelsToTexels");
    if (!a) continue;
    std::string sourceName;
    ASSERT_TRUE(e->GetString(a, &sourceName));
    platform::EffectHandle source = e->GetParameterByName(sourceName);
    platform::EffectParameterInfo info;
    ASSERT_TRUE(e->GetParameterDesc(source, &info));
    // g_OffsetsPixels holds three vec2 elements of two 4-byte floats, so 3 × 8 = 24 bytes and n =
    // 24 / 8 = 3.
    EXPECT_EQ(info.bytes, 24u);
    uint32_t n = info.bytes / 8;
    std::vector<platform::Vector4> v(n);
    ASSERT_TRUE(e->GetVectorArray(source, v.data(), n));
    // x is divided by 1024 and y by 768, while z and w are kept. Element 0, which holds (1, 2),
    // becomes (1/1024, 2/768).
    for (auto& x : v) x = {x.x / 1024.0f, x.y / 768.0f, x.z, x.w};
    ASSERT_TRUE(e->SetVectorArray(p, v.data(), n));
    ++converted;
  }
  // Only g_Offsets carries the ConvertPixelsToTexels annotation.
  EXPECT_EQ(converted, 1);
  platform::Vector4 back[3];
  ASSERT_TRUE(e->GetVectorArray(e->GetParameterByName("g_Offsets"), back, 3));
  // Vec2 elements read back as Vector4 values with z and w set to zero.
  EXPECT_EQ(back[0], (platform::Vector4{1.0f / 1024.0f, 2.0f / 768.0f, 0, 0}));
  EXPECT_EQ(back[2], (platform::Vector4{5.0f / 1024.0f, 6.0f / 768.0f, 0, 0}));

  platform::EffectHandle offsets = e->GetParameterByName("g_Offsets");
  EXPECT_FALSE(e->GetVectorArray(offsets, back, 4)) << "more elements than the array holds";
  // g_Textur_SRC is a texture parameter, so setting it as a float is refused.
  EXPECT_FALSE(e->SetFloat(e->GetParameterByName("g_Textur_SRC"), 1.0f));
  // Annotation 0 of g_Offsets is its ConvertPixelsToTexels string.
  EXPECT_FALSE(e->SetFloat(e->GetAnnotation(offsets, 0), 1.0f)) << "annotations are read-only";
  EXPECT_FALSE(e->GetParameterByName("g_offsets")) << "names compare exactly";
  int32_t steps = 0;
  // The file gives g_Steps the value 7.9. Stored in an int, it reads back as 7.
  EXPECT_TRUE(e->GetInt(e->GetParameterByName("g_Steps"), &steps));
  EXPECT_EQ(steps, 7) << "an int parameter truncates its value";

  platform::EffectHandle technique = e->GetTechniqueByName("RenderPost");
  ASSERT_EQ(e->PassCount(technique), 2u);
  float scaleX = 0.0f, scaleY = 1.0f;
  EXPECT_TRUE(e->GetFloat(e->GetAnnotationByName(e->GetPass(technique, 0), "fScaleX"), &scaleX));
  EXPECT_EQ(scaleX, 0.25f);
  EXPECT_FALSE(e->GetAnnotationByName(e->GetPass(technique, 1), "fScaleX"));
  // The lookup returns a null handle, GetFloat on it fails, and scaleY keeps its value of 1.
  EXPECT_FALSE(e->GetFloat(e->GetAnnotationByName(e->GetPass(technique, 0), "fScaleY"), &scaleY));
  EXPECT_EQ(scaleY, 1.0f) << "a missing annotation leaves the caller's default";
}

TEST_F(Effects, PassesNestInsideBeginAndEnd) {
  platform::Effect* e = Load(u"full.fx");
  ASSERT_NE(e, nullptr);
  // Before any SetTechnique call, technique 0 (Other) is the current one.
  EXPECT_EQ(e->GetCurrentTechnique(), e->GetTechnique(0)) << "the first technique is current at first";
  uint32_t passes = 0;
  EXPECT_FALSE(e->BeginPass(0)) << "before Begin";
  EXPECT_FALSE(e->CommitChanges()) << "outside a pass";
  // The technique must be chosen before Begin, which reports the pass count of the current
  // technique, here 2.
  ASSERT_TRUE(e->SetTechnique(e->GetTechniqueByName("RenderPost")));
  ASSERT_TRUE(e->Begin(&passes));
  EXPECT_EQ(passes, 2u);
  // The technique is fixed from Begin until End.
  EXPECT_FALSE(e->SetTechnique(e->GetTechnique(0))) << "inside Begin";
  // With two passes, index 2 is out of range.
  EXPECT_FALSE(e->BeginPass(2));
  ASSERT_TRUE(e->BeginPass(0));
  EXPECT_EQ(e->CurrentPass(), 0);
  // PassState follows the pass's BLEND key: Down declares one and Up does not.
  EXPECT_TRUE(e->PassState().blend);
  EXPECT_FALSE(e->BeginPass(1)) << "a pass is already begun";
  EXPECT_TRUE(e->CommitChanges());
  EXPECT_TRUE(e->EndPass());
  ASSERT_TRUE(e->BeginPass(1));
  EXPECT_FALSE(e->PassState().blend);
  // End closes the open pass as well, which sets CurrentPass back to -1 and makes a later EndPass
  // fail.
  EXPECT_TRUE(e->End()) << "End also ends the pass";
  EXPECT_EQ(e->CurrentPass(), -1);
  EXPECT_FALSE(e->EndPass());
}

TEST_F(Effects, OneEffectPerExactNameWithFailuresCachedToo) {
  Effect* copy = cache->Get(u"copy.fx", nullptr, archive.get());
  ASSERT_NE(copy->GetEffect(), nullptr);
  // The same name returns the same entry pointer.
  EXPECT_EQ(cache->Get(u"copy.fx", nullptr, archive.get()), copy);
  // The archive ignores letter case, the cache does not: a second, working effect.
  Effect* upper = cache->Get(u"COPY.FX", nullptr, archive.get());
  EXPECT_NE(upper, copy);
  EXPECT_NE(upper->GetEffect(), nullptr);
  Effect* slash = cache->Get(u"\\copy.fx", nullptr, archive.get());
  EXPECT_NE(slash->GetEffect(), nullptr) << "a leading backslash is dropped before the archive is asked";
  // The entry keeps the name as it was asked for, leading backslash included.
  EXPECT_EQ(slash->GetFileName(), u"\\copy.fx");

  // broken.fx has a pass without a fragment, so its entry holds no effect.
  Effect* broken = cache->Get(u"broken.fx", nullptr, archive.get());
  EXPECT_EQ(broken->GetEffect(), nullptr);
  Effect* missing = cache->Get(u"missing.fx", nullptr, archive.get());
  EXPECT_EQ(missing->GetEffect(), nullptr);
  // There are five distinct names: copy.fx, COPY.FX, \copy.fx, broken.fx and missing.fx. Each name
  // gets one entry, whether loading it worked or failed.
  EXPECT_EQ(cache->Count(), 5u);
  EXPECT_EQ(cache->Get(u"broken.fx", nullptr, archive.get()), broken);
  EXPECT_EQ(cache->Get(u"missing.fx", nullptr, archive.get()), missing);
  EXPECT_EQ(cache->Count(), 5u) << "no second attempt for a cached failure";
}

TEST_F(Effects, SearchPathsMatchTheFolderTheFileWasFoundIn) {
  std::u16string other = u"other", fx = u"FX", nowhere = u"nowhere";
  // The path searches other first and then FX, while the file itself is stored as fx\tint.fx.
  SearchPath both(other);
  both.AddFolder(fx);
  Effect* tint = cache->Get(u"Tint.fx", &both, archive.get());
  ASSERT_NE(tint->GetEffect(), nullptr) << "folder and name are lower-cased and joined";
  // The folder is reported as it was added to the path, in capitals.
  EXPECT_EQ(tint->GetFolder(), u"FX");
  EXPECT_EQ(cache->Get(u"Tint.fx", &both, archive.get()), tint);
  EXPECT_EQ(cache->Get(u"Tint.fx", nullptr, archive.get()), tint) << "without a path the name alone counts";
  SearchPath elsewhere(nowhere);
  Effect* notThere = cache->Get(u"Tint.fx", &elsewhere, archive.get());
  EXPECT_NE(notThere, tint);
  EXPECT_EQ(notThere->GetEffect(), nullptr);
  // A failed lookup records no folder.
  EXPECT_EQ(notThere->GetFolder(), u"");
  // A failure with a path is asked for again with the same folders: no new attempt.
  size_t count = cache->Count();
  EXPECT_EQ(cache->Get(u"Tint.fx", &elsewhere, archive.get()), notThere);
  EXPECT_EQ(cache->Count(), count);
}

TEST_F(Effects, FollowTheResetProtocolAndLeaveWithTheDevice) {
  Effect* copy = cache->Get(u"copy.fx", nullptr, archive.get());
  Effect* broken = cache->Get(u"broken.fx", nullptr, archive.get());
  // Failed entries are registered for reset as well as working ones.
  const auto& registry = graphics->ResetObjekte();
  EXPECT_NE(std::find(registry.begin(), registry.end(), copy), registry.end());
  EXPECT_NE(std::find(registry.begin(), registry.end(), broken), registry.end());
  // The effect stays lost until the device is reset.
  copy->OnLostDevice();
  EXPECT_TRUE(copy->GetEffect()->IsLost());
  broken->OnLostDevice();  // nothing to do, and nothing may fail
  // Reset restores the lost effect, leaves the context running, and leaves the failed entry
  // without an effect.
  graphics->Reset();
  EXPECT_TRUE(context.running);
  EXPECT_FALSE(copy->GetEffect()->IsLost());
  EXPECT_EQ(broken->GetEffect(), nullptr);
  // Release empties the cache, and the deleted entries must not remain in the reset registry.
  graphics->Release();
  EXPECT_EQ(cache->Count(), 0u);
  EXPECT_TRUE(graphics->ResetObjekte().empty()) << "deleted effects leave the reset registry";
}

TEST_F(Effects, SpriteRendererDrawsThroughTheEffectsPass) {
  Effect* effect = cache->Get(u"full.fx", nullptr, archive.get());
  platform::Effect* e = effect->GetEffect();
  ASSERT_NE(e, nullptr);
  SpriteRenderer* sprites = graphics->GetSpriteRenderer();
  platform::Texture texture(32, 32);
  platform::GraphicsDevice* device = graphics->GetDevice();
  // Clearing the recorded draws first means only the sprite drawn below is counted.
  device->ClearRecordedDraws();
  // While this is set, sprites are drawn through the effect's current pass. It is cleared again
  // after End so that later draws do not use a pass that has ended.
  sprites->effect = effect;
  ASSERT_TRUE(e->SetTechnique(e->GetTechniqueByName("RenderPost")));
  uint32_t passes = 0;
  ASSERT_TRUE(e->Begin(&passes));
  // The pass must already be begun when the sprite is drawn, because the draw records the current
  // pass.
  ASSERT_TRUE(e->BeginPass(0));
  Rect src{0, 0, 32, 32};
  Vector2 position(100, 50);
  // Draws the full 32×32 source at (100, 50) with no rotation and the colour 0xFF102030.
  EXPECT_TRUE(sprites->DrawTransformed(&texture, &src, nullptr, nullptr, 0.0, &position, 0xFF102030));
  // The renderer binds the sprite's texture to g_Textur_SRC before drawing.
  EXPECT_EQ(e->GetTexture(e->GetParameterByName("g_Textur_SRC")), &texture);
  e->EndPass();
  e->End();
  sprites->effect = nullptr;
  const auto& draws = device->RecordedDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_TRUE(draws[0].preTransformed);
  // Pass 0 is Down, so the draw takes its blend state.
  EXPECT_EQ(draws[0].effectPass, 0);
  EXPECT_TRUE(draws[0].blend) << "the pass's blend state";
  // The last corner is the position plus the texture size: (100 + 32, 50 + 32) = (132, 82).
  EXPECT_EQ(draws[0].corners[3], Vector2(132, 82));
}
