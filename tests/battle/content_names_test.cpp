// Every name one shipped file gives for something another file defines is defined there:
// particle types, events, animations, sounds, weapons, persons, force fields, gate types,
// effects and effect instances, explosions, render extras, controls and language keys.
// The definitions are read from the archive's own files, so a renamed or missing entry
// anywhere shows here with the file and key that name it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "platform/text.h"
#include "support/null_engine.h"

namespace {

std::string U8(const std::u16string& s) { return platform::U16ToUtf8(s); }

// Folds only the ASCII letters a to z, so "sounds\boom.wav" and "SOUNDS\BOOM.WAV" compare equal,
// while letters such as ü and Ö are kept as they are and must match exactly.
std::u16string Upper(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  return s;
}

// A missing value becomes an empty string rather than a null, so callers can pass any index and
// compare or concatenate the result directly.
std::u16string Value(const KVNode& node, unsigned i) {
  const KVValue* v = node.GetValue(i);
  return v ? v->Text() : std::u16string();
}

// Calls `visit` on every node below `node`, with the node holding it.
void Walk(const KVNode& node, const std::function<void(const KVNode& parent, const KVNode& child)>& visit) {
  // Pre-order and depth-first: each child is visited before its own children, and `node` itself is
  // never passed as a child, so a caller's root block is never matched.
  for (const auto& child : node.Children()) {
    visit(node, *child);
    Walk(*child, visit);
  }
}

// The NAME (or another key's value, or the first value) of every block `block` below `root`, at any depth.
std::set<std::u16string> Defined(const KVNode* root, const std::set<std::u16string>& blocks,
                                 bool firstValue = false, const char16_t* key = u"NAME") {
  // A block is matched by its exact block name at any depth, including inside another matched
  // block. With `firstValue` a block that has values gives its first value; one with no values
  // falls back to reading `key`.
  std::set<std::u16string> names;
  if (!root) return names;
  Walk(*root, [&](const KVNode&, const KVNode& child) {
    if (!blocks.count(child.Name())) return;
    std::u16string name;
    if (firstValue && child.GetValueCount() > 0)
      names.insert(Value(child, 0));
    else if (child.Read(key, name))
      names.insert(name);
  });
  return names;
}

// One key to look for in a file, and the kind of name that each of its values must resolve to.
struct Reference {
  // Which values name something: all, the first only, or every value but the first.
  enum Which { kAll, kFirst, kSecond };
  // With kAll and an empty `within`, every value of every block called `key` is checked, wherever
  // that block is.
  Reference(std::u16string k, std::string what, Which w = kAll, std::u16string in = {})
      : key(std::move(k)), kind(std::move(what)), which(w), within(std::move(in)) {}
  std::u16string key;
  std::string kind;
  Which which;
  // Only inside a block of this name, when given.
  std::u16string within;
};

// Each test opens the shipped archive once in SetUp and keeps an upper-cased index of its entry
// names, so that sounds and files are looked up without regard to the case of their letters.
class ContentNames : public testing::Test {
 protected:
  // The ASSERT stops the test before anything dereferences a missing archive. Entry names are
  // folded with Upper so that HasEntry can match them in any case.
  void SetUp() override {
    archive = OpenShippedArchive();
    ASSERT_TRUE(archive);
    for (const auto& [name, entry] : archive->List()) entries.insert(Upper(name));
  }

  // Callers check the result against nullptr before they use it.
  std::unique_ptr<KVNode> Load(const std::u16string& name) { return LoadKVFromArchive(name, archive.get()); }

  // Sounds and files are entries of the archive, found in one of the SEARCHPATH folders the
  // block (or a block around it) gives, or by their own path.
  bool HasEntry(const std::vector<std::u16string>& folders, const std::u16string& name) const {
    // A name that already carries its own path is found without any folder.
    if (entries.count(Upper(name))) return true;
    for (const auto& folder : folders)
      if (entries.count(Upper(folder + u"\\" + name))) return true;
    return false;
  }

  std::unique_ptr<DataArchive> archive;
  std::set<std::u16string> entries;
};

// Every value that a shipped file gives under a known key must resolve to a name that another file
// defines, or to an archive entry. Every failure is collected into one message, so that a single
// run lists them all.
TEST_F(ContentNames, EveryNameAShippedFileGivesIsDefined) {
  // Eighteen definition files are loaded. `weapons` and `language` are walked directly further
  // down, so all of them must load.
  const auto particles = Load(u"partikel.prt"), events = Load(u"events.evt"),
             animations = Load(u"animationen.ani"), moving = Load(u"ebenen_animationen.ani"),
             explosions = Load(u"explosionen.exp"), roster = Load(u"worms_default.wrm"),
             weapons = Load(u"waffen.waf"), gates = Load(u"Teleporter.tpt"),
             fields = Load(u"kraftfelder.kft"), effects = Load(u"PostEffects.efx"),
             extras = Load(u"RenderExtra.ree"), keys = Load(u"keyconfig_default.cfg"),
             crates = Load(u"Boni.bon"), water = Load(u"wasser.was"), wind = Load(u"wind.wnd"),
             settings = Load(u"WorldSetting.wst"), layers = Load(u"eigenschaften.egs"),
             language = Load(u"sprache.lng");
  // This must run before `language` and `weapons` are dereferenced below. A failed assertion ends
  // the test here.
  for (const KVNode* doc :
       {particles.get(), events.get(), animations.get(), moving.get(), explosions.get(), roster.get(),
        weapons.get(), gates.get(), fields.get(), effects.get(), extras.get(), keys.get(), crates.get(),
        water.get(), wind.get(), settings.get(), layers.get(), language.get()})
    ASSERT_NE(doc, nullptr);

  // Blocks with these names are weapons, and a weapon's name is the block's first value rather
  // than a NAME key. The list has 21 block names, while the size check below expects 22 distinct
  // names, so some block name occurs with more than one value.
  static const std::set<std::u16string> kWeaponBlocks = {u"BAZOOKA",
                                                         u"FLAMMENWERFER",
                                                         u"HOMINGMISSLE",
                                                         u"GEWEHR",
                                                         u"FLUGZEUG",
                                                         u"AIRSTRIKE",
                                                         u"ARMAGEDDON",
                                                         u"GRANATE",
                                                         u"DYNAMIT",
                                                         u"MINE",
                                                         u"AUTO",
                                                         u"SELBSTM\u00D6RDER",
                                                         u"OBJEKTE_EINF\u00DCGEN",
                                                         u"EROSION",
                                                         u"POST_EFFECTS",
                                                         u"JETPACK",
                                                         u"SCHILD",
                                                         u"BEAMER",
                                                         u"NAHKAMPFWAFFE",
                                                         u"SWITCHWORM",
                                                         u"TELEPORT"};
  // Maps each kind of name to the names defined for it. "sound", "file", "language key" and
  // "picture" are not in this map; `check` resolves them against the archive, the language file or
  // a part file instead.
  std::map<std::string, std::set<std::u16string>> defined;
  defined["particle type"] = Defined(particles.get(), {u"PARTIKEL_INFO"});
  defined["event"] = Defined(
      events.get(), {u"EXPLOSION_EVENT", u"EXPLOSION_EVENT_ANI", u"ENTER_WASSER_EVENT", u"KILL_EVENT",
                     u"UNKILL_EVENT", u"PARTIKEL_CREATE_EVENT", u"CREATE_NEW_ID_EVENT", u"GIFT_EVENT",
                     u"RENDEREFFECT_EVENT", u"SETSPEED_EVENT", u"ADDMUNI_EVENT", u"ADDMEDIKIT_EVENT"});
  defined["animation"] = Defined(animations.get(), {u"ANIMATION"});
  // Frame sets are their own kind: ANIMATION_FRAME_NAME in animationen.ani points at these, not at
  // ANIMATION blocks.
  defined["frames"] = Defined(animations.get(), {u"ANIMATION_FRAMES"});
  defined["moving animation"] = Defined(moving.get(), {u"BEWEGTEANIMATION", u"PFADANIMATION"});
  defined["explosion"] = Defined(explosions.get(), {u"EXPLOSION"});
  defined["person"] = Defined(roster.get(), {u"PERSON"});
  defined["person properties"] = Defined(roster.get(), {u"PERSONENEIGENSCHAFTEN"});
  defined["weapon"] = Defined(weapons.get(), kWeaponBlocks, true);
  defined["gate type"] = Defined(gates.get(), {u"TELEPORTER"});
  defined["force field"] = Defined(fields.get(), {u"KILL_KRAFTFELD", u"SCHUBS_KRAFTFELD"});
  defined["effect"] = Defined(
      effects.get(), {u"POST_EFFECT", u"PE_WOBBLE", u"PE_BRIGHT", u"PE_BLUR_BLOOM", u"PE_BLOOM_COMBINE",
                      u"PE_SATURATE", u"PE_LIGHT", u"PE_SCATTER", u"PE_DOF", u"PE_COMBINATION"});
  defined["effect animator"] =
      Defined(effects.get(), {u"PEA_BLUR", u"PEA_WOBBLE", u"PEA_SATURATE", u"PEA_LIGHT", u"PEA_SCALING"});
  defined["effect instance"] = Defined(effects.get(), {u"POSTEFFECT_INSTANZ"});
  defined["render extra"] = Defined(extras.get(), {u"EINTRAG"});
  defined["control"] = Defined(keys.get(), {u"HUMANSTEUERUNG", u"CPUSTEUERUNG"});
  defined["crate set"] = Defined(crates.get(), {u"EINSTELLUNG"});
  defined["water"] = Defined(water.get(), {u"GEWAESSER"});
  defined["water type"] = Defined(water.get(), {u"WASSER"});
  defined["wind"] = Defined(wind.get(), {u"WIND"});
  // Settings are named by NAME_ID, not NAME, so the key is given explicitly.
  defined["setting"] = Defined(settings.get(), {u"SETTING"}, false, u"NAME_ID");
  defined["layer properties"] = Defined(layers.get(), {u"EBENENEIGENSCHAFTEN"});
  // An empty set means a block name in this table no longer matches the file, and every reference
  // to that kind would then fail. The assertion points straight at the kind.
  for (const auto& [kind, names] : defined) EXPECT_FALSE(names.empty()) << kind << ": nothing defined";
  // The weapon count is exact, so a weapon that is dropped or merged shows up here even if nothing
  // refers to it.
  EXPECT_EQ(defined["weapon"].size(), 22u)
      << "one weapon of every kind, and the gas grenade beside the grenade";

  // Animation and sound keys appear in several files, so they are kept once and appended where
  // they are needed.
  const std::vector<Reference> animationRefs = {{u"ANIMATIONEN", "animation"}};
  const std::vector<Reference> soundRefs = {{u"SOUNDS", "sound"},
                                            {u"ON_SHOT_SOUNDS", "sound"},
                                            {u"TICK_SOUNDS", "sound"},
                                            {u"FLUGSOUND", "sound"},
                                            {u"ON_TELEPORT_SOUNDS", "sound"},
                                            {u"ON_CREATE_SOUNDS", "sound"},
                                            {u"ON_DESTROY_SOUNDS", "sound"},
                                            {u"ON_HIT_SOUNDS", "sound"}};
  // `a` is taken by value, so the shared lists stay unchanged. For example,
  // with(with(animationRefs, soundRefs), x) yields the 1 + 8 shared references followed by x.
  auto with = [](std::vector<Reference> a, const std::vector<Reference>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The keys are written exactly as the files spell them, because a reference is matched only by
  // the exact block name.
  const std::vector<std::pair<const char16_t*, std::vector<Reference>>> files = {
      {u"partikel.prt", with(animationRefs, {{u"PARTIKEL_INFOS", "particle type"},
                                             {u"ERDE_PARTIKEL", "particle type"},
                                             {u"EVENT_CREATE", "event"},
                                             {u"EVENT_DELETE", "event"},
                                             {u"EVENT_COLLIDE", "event"},
                                             {u"EVENT_KILL", "event"},
                                             {u"EVENT_ENTER_WASSSER", "event"},
                                             {u"EVENT_WORMCOLLIDE", "event"}})},
      {u"animationen.ani", {{u"ANIMATION_FRAME_NAME", "frames"}, {u"TEXTUR_FILE", "file"}}},
      {u"events.evt", with(with(animationRefs, soundRefs), {{u"EVENTS", "event"},
                                                            {u"PARTIKEL_INFOS", "particle type"},
                                                            {u"EXPLOSION_NAME", "explosion"},
                                                            {u"REDNEREFFECT_ISTANZEN", "effect instance"},
                                                            {u"NAME_WAFFE", "weapon"}})},
      {u"explosionen.exp", {{u"PARTIKEL_NAMEN", "particle type"}}},
      {u"worms_default.wrm",
       {{u"EVENT_KILL", "event"},
        {u"PERSON_EIGENSCHAFTEN", "person properties"},
        {u"PFEIL_ANIMATION", "animation"},
        {u"SWITCHPFEIL_ANIMATION", "animation"},
        // Every entry of a person's animation table names animations.
        {u"STEHEN", "animation"},
        {u"LAUFEN", "animation"},
        {u"RENNEN", "animation"},
        {u"SPRINGEN", "animation"},
        {u"FALLEN", "animation"},
        {u"JETPACK", "animation"},
        {u"KLETTERN", "animation"},
        {u"ERSOFFEN", "animation"},
        {u"FADENKREUZ", "animation"},
        {u"TOT_0", "animation"},
        {u"TOT_1", "animation"},
        {u"DADDEL_0", "animation"},
        {u"DADDEL_1", "animation"},
        {u"DADDEL_2", "animation"},
        {u"DADDEL_3", "animation"},
        {u"DADDEL_4", "animation"},
        {u"KRANK_0", "animation"},
        {u"KRANK_1", "animation"},
        {u"KRANK_2", "animation"}}},
      {u"waffen.waf", with(with(animationRefs, soundRefs), {{u"PARTIKELINFO", "particle type"},
                                                            {u"WAFFENANIMATION_GEW\u00C4HLT", "animation"},
                                                            {u"WAFFENANIMATION_FEUER", "animation"},
                                                            {u"ANI_START", "animation"},
                                                            {u"ANI_ENDE", "animation"},
                                                            {u"PERSON", "person"},
                                                            {u"TELEPORTER_NAME", "gate type"},
                                                            {u"SCHILDNAME", "force field"},
                                                            {u"EFFECT_INSTANZ", "effect instance"},
                                                            {u"WAFFEN", "weapon"},
                                                            {u"TEXT_ID", "language key"},
                                                            {u"VORSCHAU_BILDCHEN", "picture"},
                                                            {u"AUTO", "person", Reference::kAll, u"AUTO"}})},
      {u"Teleporter.tpt",
       with(with(animationRefs, soundRefs), {{u"PARTIKEL_INFO", "particle type"},
                                             {u"RENDER_EXTRA_TYPEN", "render extra"},
                                             {u"EINTRAG", "animation", Reference::kFirst},
                                             {u"EINTRAG", "render extra", Reference::kSecond}})},
      {u"kraftfelder.kft", with(soundRefs, {{u"ANIMATION", "animation"},
                                            {u"RENDER_EXTRA_TYPEN", "render extra"},
                                            {u"EINTRAG", "animation", Reference::kFirst},
                                            {u"EINTRAG", "render extra", Reference::kSecond}})},
      {u"wasser.was",
       {{u"WASSER_ANIMATION", "animation"},
        {u"WELLEN_ANIMATION", "animation"},
        {u"RENDER_EXTRA_TYPEN", "render extra"},
        {u"WASSER", "water type", Reference::kAll, u"GEWAESSER"}}},
      {u"wind.wnd", {{u"PARTIKEL_INFOS", "particle type"}}},
      {u"Boni.bon", {{u"KISTE_TYP", "particle type"}}},
      {u"PostEffects.efx",
       {{u"FX_NAME", "file"},
        {u"ANIMATOR_NAME", "effect animator"},
        {u"POSTEFFECT_NAME", "effect"},
        {u"POSTEFFECT_NEXT_NAME", "effect"},
        {u"BLUR_NAME", "effect"}}},
      {u"keyconfig_default.cfg", {{u"WAFFEN", "weapon"}}},
      {u"WorldSetting.wst",
       {{u"SCATTER_NAME", "effect"},
        {u"DOF_EFFECT", "effect"},
        {u"POST_EFFECT", "effect", Reference::kFirst},
        {u"WIND", "wind"},
        {u"WASSER", "water"},
        {u"NAME_TEXT_ID", "language key"},
        {u"BEWEGTEANIMATION", "moving animation", Reference::kFirst}}},
  };
  // The two levels named here come first. Every other archive entry ending in exactly ".lvl"
  // (case-sensitive) is appended once, and the find keeps the two seeded names from being added
  // twice.
  std::vector<std::u16string> levels = {u"mainmenu.lvl", u"rand_level.lvl"};
  for (const auto& [name, entry] : archive->List())
    if (name.size() > 4 && name.compare(name.size() - 4, 4, u".lvl") == 0 &&
        std::find(levels.begin(), levels.end(), name) == levels.end())
      levels.push_back(name);
  // Levels refer only to these four kinds, so they get their own list instead of an entry in
  // `files`.
  const std::vector<Reference> levelRefs = {{u"STEUERUNG", "control"},
                                            {u"BONUS", "crate set"},
                                            {u"SETTING_NAME", "setting"},
                                            {u"EBENEN_EIGENSCHAFT_NAME", "layer properties"}};

  // The texts the weapons build their keys from, besides their TEXT_IDs.
  std::set<std::u16string> languageKeys;
  // Only direct children of a TEXTE block count as keys. An entry with fewer than four values, or
  // with any of its first four values empty, is treated as undefined, so a reference to it is
  // reported.
  Walk(*language, [&](const KVNode& parent, const KVNode& child) {
    if (parent.Name() == u"TEXTE") {
      bool complete = child.GetValueCount() >= 4;
      for (unsigned i = 0; complete && i < 4; ++i) complete = !Value(child, i).empty();
      if (complete) languageKeys.insert(child.Name());
    }
  });

  // `unresolved` holds one readable line per failure. `resolved` counts successes per kind, for
  // the coverage check at the end.
  std::vector<std::string> unresolved;
  std::map<std::string, int> resolved;
  // `node` is the block holding the reference. Only the "picture" case reads it, to find the part
  // name and its SEARCHPATH.
  auto check = [&](const std::u16string& file, const std::u16string& key, const std::string& kind,
                   const std::u16string& name, const std::vector<std::u16string>& folders,
                   const KVNode& node) {
    bool ok = false;
    // Sounds and files are resolved against archive entries through the folders inherited from the
    // enclosing blocks.
    if (kind == "sound" || kind == "file") {
      ok = HasEntry(folders, name);
    } else if (kind == "language key") {
      ok = languageKeys.count(name) > 0;
    } else if (kind == "picture") {
      // A part of a part file: the file in the block's folder, and a part of that name in it.
      const std::u16string part = Value(node, 1);
      std::u16string folder;
      node.Read(u"SEARCHPATH", folder);
      // With no SEARCHPATH the name is loaded as given. For example, "menu.tex" in folder "gui" is
      // loaded as "gui\menu.tex".
      const auto partFile = Load(folder.empty() ? name : folder + u"\\" + name);
      // A part file that does not load leaves `ok` false, and the parts are never looked at.
      ok = partFile != nullptr;
      if (ok) {
        std::set<std::u16string> parts;
        Walk(*partFile, [&](const KVNode&, const KVNode& c) {
          std::u16string id;
          if (c.Name() == u"TEX_PART" && c.Read(u"NAME_ID", id)) parts.insert(id);
        });
        ok = parts.count(part) > 0;
      }
    } else {
      // For a kind that is missing from `defined`, operator[] creates an empty set, so such a
      // reference is reported as unresolved instead of crashing.
      ok = defined[kind].count(name) > 0;
    }
    // Failures read like: waffen.waf: PERSON "X" is no person.
    if (ok)
      ++resolved[kind];
    else
      unresolved.push_back(U8(file) + ": " + U8(key) + " \"" + U8(name) + "\" is no " + kind);
  };
  // Each reference is checked once per matching child, with the folders that were in effect at
  // that point of the tree.
  auto scan = [&](const std::u16string& file, const KVNode& root, const std::vector<Reference>& refs) {
    // SEARCHPATH folders hold for the block that gives them and the blocks inside it.
    std::function<void(const KVNode&, std::vector<std::u16string>)> visit =
        [&](const KVNode& node, std::vector<std::u16string> folders) {
          // Only the first SEARCHPATH child is used, and all of its values are appended. The
          // folders are passed by value, so they reach this block's descendants but never its
          // siblings.
          if (const KVNode* path = node.GetChild(0, u"SEARCHPATH"))
            for (unsigned i = 0; i < path->GetValueCount(); ++i) folders.push_back(Value(*path, i));
          // A frame of an animation gives its folder as its value.
          if (node.Name() == u"FRAME" && node.GetValueCount() > 0) folders.push_back(Value(node, 0));
          for (const auto& child : node.Children()) {
            for (const Reference& ref : refs) {
              // With `within` set, the reference applies only when the parent block has that name.
              // This keeps the AUTO weapon block in waffen.waf from being taken for an AUTO person
              // reference.
              if (child->Name() != ref.key || (!ref.within.empty() && node.Name() != ref.within)) continue;
              const unsigned n = child->GetValueCount();
              // This gives the index range [first, last). With n = 3, kAll checks 0..2, kFirst
              // checks 0, and kSecond checks 1..2. With n = 0, kFirst checks nothing.
              const unsigned first = ref.which == Reference::kSecond ? 1 : 0;
              const unsigned last = ref.which == Reference::kFirst ? std::min(n, 1u) : n;
              for (unsigned i = first; i < last; ++i) {
                // For a picture only the first value is a name to check. The second value is the
                // part inside it, which `check` reads itself.
                if (ref.kind == "picture" && i > 0) break;
                check(file, ref.key, ref.kind, Value(*child, i), folders, *child);
              }
            }
            // The recursion happens after the references are checked, so a matched block's own
            // children are scanned too.
            visit(*child, folders);
          }
        };
    // The root gets no folders, so only SEARCHPATH blocks inside the file contribute to its
    // lookups.
    visit(root, {});
  };
  // Each file is loaded again here, independent of the definitions above. A file that does not
  // load aborts the test with its name.
  for (const auto& [file, refs] : files) {
    const auto doc = Load(file);
    ASSERT_NE(doc, nullptr) << U8(file);
    scan(file, *doc, refs);
  }
  // Every level found in the archive is checked against the same four reference kinds.
  for (const auto& level : levels) {
    const auto doc = Load(level);
    ASSERT_NE(doc, nullptr) << U8(level);
    scan(level, *doc, levelRefs);
  }

  // Keys the weapons make from their names: the ammunition messages, and the runners' texts.
  Walk(*weapons, [&](const KVNode& parent, const KVNode& child) {
    // Only weapon blocks that sit directly in a WAFFEN block derive keys; any other block with a
    // weapon's name is ignored.
    if (parent.Name() != u"WAFFEN" || !kWeaponBlocks.count(child.Name())) return;
    std::u16string textId;
    // For example, TEXT_ID "X" requires the language keys "X_CHANGE_ANZAHL1" and
    // "X_CHANGE_ANZAHL".
    if (child.Read(u"TEXT_ID", textId))
      for (const char16_t* suffix : {u"_CHANGE_ANZAHL1", u"_CHANGE_ANZAHL"})
        check(u"waffen.waf", u"TEXT_ID", "language key", textId + suffix, {}, child);
    // This weapon builds its keys from its first value, its name, rather than from TEXT_ID. Both
    // of its suffixed keys must exist.
    if (child.Name() == u"SELBSTM\u00D6RDER")
      for (const char16_t* suffix : {u"_START", u"_BESCHREIBUNG"})
        check(u"waffen.waf", u"NAME", "language key", Value(child, 0) + suffix, {}, child);
  });

  // All failures are joined into one message, so a single run reports every unresolved name
  // together with its file and key.
  std::string all;
  for (const auto& line : unresolved) all += line + "\n";
  EXPECT_TRUE(unresolved.empty()) << all;
  // The scan reached every kind it checks (a key renamed in the test would silently look at
  // nothing).
  for (const char* kind : {"particle type",
                           "event",
                           "animation",
                           "sound",
                           "weapon",
                           "person",
                           "force field",
                           "gate type",
                           "effect instance",
                           "effect",
                           "effect animator",
                           "language key",
                           "explosion",
                           "render extra",
                           "control",
                           "crate set",
                           "picture",
                           "frames",
                           "file",
                           "water",
                           "water type",
                           "wind",
                           "setting",
                           "layer properties",
                           "moving animation"})
    EXPECT_GT(resolved[kind], 0) << kind;
}

}  // namespace
