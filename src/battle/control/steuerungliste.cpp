// The control list and the key configuration document.
#include "battle/control/steuerungliste.h"

#include <algorithm>
#include <cstdio>

#include "battle/computer/cpusteuerung.h"
#include "battle/control/humansteuerung.h"
#include "engine/data/contentlimits.h"
#include "engine/data/kvnode.h"
#include "platform/text.h"

SteuerungListe::SteuerungListe(const DataArchive* archive, APIContext* context, TimerClock* clock)
    : m_archive(archive), m_context(context), m_clock(clock) {
  LoadBuiltIn();
  if (m_archive) {
    KVParseStatus status;
    std::unique_ptr<KVNode> document = LoadKVFromArchive(kDefaultFile, m_archive, &status);
    if (!document) content::ReportMissing(kDefaultFile);
    // The player's file holds what differs from these defaults: told against damaged ones,
    // it would be written back with the wrong differences.
    m_defaultsDamaged = !document || !status.Whole() || status.strayEnd;
    const content::ScopedDocument defaults(kDefaultFile, std::move(document));
    ReadKeyconfig(defaults.get());
  }
  KeepAsDefaults();
}

SteuerungListe::~SteuerungListe() = default;

template <>
std::unique_ptr<HumanSteuerung> SteuerungListe::Make<HumanSteuerung>(const char16_t* name) const {
  auto control = std::make_unique<HumanSteuerung>(m_context, m_clock);
  control->SetName(name);
  return control;
}

template <>
std::unique_ptr<CPUSteuerung> SteuerungListe::Make<CPUSteuerung>(const char16_t* name) const {
  return std::make_unique<CPUSteuerung>(name);
}

void SteuerungListe::LoadBuiltIn() {
  m_controls.clear();
  m_controls.push_back(Make<HumanSteuerung>(kActiveName));
  for (const char16_t* name : {u"CPU_LEICHT", u"CPU_MITTEL", u"CPU_SCHWER"})
    m_controls.push_back(Make<CPUSteuerung>(name));
  m_active = FindByName(kActiveName);
}

template <class Kind>
void SteuerungListe::ReadBlocks(const KVNode* root, std::u16string_view section,
                                const char16_t* defaultName) {
  const unsigned count = root->CountChildren(section);
  for (unsigned i = 0; i < count; ++i) {
    const KVNode* block = root->GetChild(i, section);
    std::u16string name = defaultName;
    block->Read(u"NAME", name);
    auto it = std::find_if(m_controls.begin(), m_controls.end(),
                           [&](const std::unique_ptr<Steuerung>& c) { return c->GetName() == name; });
    if (it != m_controls.end() && dynamic_cast<Kind*>(it->get())) {
      (*it)->Load(block);
      continue;
    }
    std::unique_ptr<Kind> control = Make<Kind>(defaultName);
    control->Load(block);
    if (it != m_controls.end())
      *it = std::move(control);
    else
      m_controls.push_back(std::move(control));
  }
}

void SteuerungListe::ReadKeyconfig(const KVNode* root) {
  if (!root) return;
  ReadBlocks<HumanSteuerung>(root, u"HUMANSTEUERUNG", kActiveName);
  ReadBlocks<CPUSteuerung>(root, u"CPUSTEUERUNG", u"CPU");
  m_active = FindByName(kActiveName);
}

void SteuerungListe::WriteKeyconfig(KVNode* root) const {
  if (!root) return;
  for (const auto& control : m_controls) {
    const bool human = dynamic_cast<const HumanSteuerung*>(control.get()) != nullptr;
    control->Save(root->AddChild(human ? u"HUMANSTEUERUNG" : u"CPUSTEUERUNG"));
  }
}

namespace {

bool IsHuman(const Steuerung& control) { return dynamic_cast<const HumanSteuerung*>(&control) != nullptr; }

std::unique_ptr<KVNode> BlockOf(const Steuerung& control) {
  auto block = std::make_unique<KVNode>(IsHuman(control) ? u"HUMANSTEUERUNG" : u"CPUSTEUERUNG");
  control.Save(block.get());
  return block;
}

// The text of one node as the writer writes it, to compare two nodes.
std::u16string TextOf(const KVNode& node) {
  std::u16string text;
  node.WriteUnicode(text, 0);
  return text;
}

// The player's file as the writer would write what it holds: the same text means the same
// configuration.
std::u16string DocumentText(const KVNode& root) { return root.Children().empty() ? u"" : WriteKVText(root); }

}  // namespace

void SteuerungListe::KeepAsDefaults() {
  m_defaults.clear();
  for (const auto& control : m_controls)
    m_defaults.push_back({control->GetName(), IsHuman(*control), BlockOf(*control)});
}

const SteuerungListe::Default* SteuerungListe::DefaultOf(const Steuerung& control) const {
  for (const Default& d : m_defaults)
    if (d.name == control.GetName()) return d.human == IsHuman(control) ? &d : nullptr;
  return nullptr;
}

void SteuerungListe::WriteChanges(KVNode* root) const {
  if (!root) return;
  for (const auto& control : m_controls) {
    std::unique_ptr<KVNode> block = BlockOf(*control);
    const Default* original = DefaultOf(*control);
    if (!original) {
      root->InsertChild(std::move(block));
      continue;
    }
    if (!original->human) {
      if (TextOf(*block) != TextOf(*original->block)) root->InsertChild(std::move(block));
      continue;
    }
    // A person's bindings: the actions bound otherwise than by default, each by its number.
    std::vector<const KVNode*> changed;
    for (unsigned i = 0; const KVNode* taste = block->GetChild(i, u"TASTE"); ++i) {
      const KVNode* before = original->block->GetChild(i, u"TASTE");
      if (!before || TextOf(*taste) != TextOf(*before)) changed.push_back(taste);
    }
    if (changed.empty()) continue;
    KVNode* out = root->AddChild(u"HUMANSTEUERUNG");
    out->AddChildWith(u"NAME", control->GetName());
    for (const KVNode* taste : changed) {
      KVNode* copy = out->AddChild(u"TASTE");
      for (const auto& child : taste->Children()) {
        KVNode* list = copy->AddChild(child->Name());
        for (unsigned v = 0; v < child->GetValueCount(); ++v)
          list->InsertValue(std::make_unique<KVValue>(child->GetValue(v)->Text()));
      }
    }
  }
}

namespace {

// Earlier versions wrote every control whole at every exit: the person's block with a binding
// for each action and all three opponents, which no screen edits. Such a file says nothing
// about opponents the player chose, only which defaults were shipped then, so its opponents
// are left to the shipped defaults; a file of this version holds an opponent only where the
// player changed it.
bool WrittenWholeByAnEarlierVersion(const KVNode& root) {
  const KVNode* person = root.GetChild(0, u"HUMANSTEUERUNG");
  return person && person->CountChildren(u"TASTE") >= unsigned(Aktion::kCount) &&
         root.CountChildren(u"CPUSTEUERUNG") >= 3;
}

}  // namespace

void SteuerungListe::LoadKeyconfig(std::u16string_view path) {
  PlayerFile file = LoadPlayerFile(path, u"Keyconfig");
  m_fileState = file.state;
  m_fileText.clear();
  if (!file.root) return;
  const content::FileScope scope(path);
  if (WrittenWholeByAnEarlierVersion(*file.root)) {
    ReadBlocks<HumanSteuerung>(file.root.get(), u"HUMANSTEUERUNG", kActiveName);
    m_active = FindByName(kActiveName);
  } else {
    ReadKeyconfig(file.root.get());
  }
  m_fileText = DocumentText(*file.root);
}

bool SteuerungListe::SaveKeyconfig(std::u16string_view path) {
  KVNode root(u"Keyconfig");
  WriteChanges(&root);
  const std::u16string text = DocumentText(root);
  // Written only when the file would change: a whole file that holds the same, or no file
  // where there is nothing to keep, stays as it is. A damaged file is always replaced (it
  // is set aside first).
  if (m_fileState != PlayerFileState::Damaged && text == m_fileText) return true;
  if (m_defaultsDamaged) {
    std::fprintf(stderr,
                 "Krumbolt: the key configuration is not saved: %s is damaged, and %s is kept as it is\n",
                 platform::U16ToUtf8(kDefaultFile).c_str(), platform::U16ToUtf8(path).c_str());
    return false;
  }
  if (!SavePlayerFileOver(path, m_fileState, root, "key configuration")) return false;
  m_fileState = PlayerFileState::Read;
  m_fileText = text;
  return true;
}

void SteuerungListe::Update() {
  for (const auto& control : m_controls) control->Update();
}

Steuerung* SteuerungListe::FindByName(std::u16string_view name) const {
  for (const auto& control : m_controls)
    if (control->GetName() == name) return control.get();
  return nullptr;
}

void SteuerungListe::SetLevel(MyLoadScreen* loadScreen) {
  for (const auto& control : m_controls) control->SetLevel(loadScreen);
}
