// Loading animation files and looking definitions up by name.
#include "engine/animation/animationmanager.h"

#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"

namespace {

// Exact name, from the last entry to the first: later definitions shadow earlier ones.
template <class T>
T* FindLast(const std::vector<std::unique_ptr<T>>& list, std::u16string_view name) {
  // The loop tests i before decrementing it, so the unsigned index never wraps. An empty list runs
  // no pass, and the body sees size-1 down to 0. With two entries both named "A", index 1 is
  // returned.
  for (size_t i = list.size(); i-- > 0;)
    if (list[i]->GetName() == name) return list[i].get();
  return nullptr;
}

}  // namespace

AnimationManager::AnimationManager(APIGraphics* graphics) : m_graphics(graphics) {}

AnimationManager::~AnimationManager() = default;

// Null when no graphics manager is set. The cache is asked for on each call rather than stored, so
// frames read after a SetGraphics get the new manager's cache.
TexturDefCache* AnimationManager::GetTexturDefCache() const {
  return m_graphics ? m_graphics->GetTexturDefCache() : nullptr;
}

void AnimationManager::LoadFile(const KVNode* root, const DataArchive* archive) {
  if (!root) return;
  // Grouped by kind whatever the order in the file, so each kind can name those before it.
  for (unsigned i = 0; const KVNode* node = root->GetChild(i, u"ANIMATION_FRAMES"); ++i)
    AddFrames(std::make_unique<AnimationFrames>(node, archive, GetTexturDefCache()));
  // Each loop stops at the first index for which GetChild returns null, so only the entries under
  // that key are read, counted from 0.
  for (unsigned i = 0; const KVNode* node = root->GetChild(i, u"ANIMATION"); ++i)
    AddAnimation(std::make_unique<Animation>(node, archive, *this));
  // A path is built from its node alone and takes nothing from the manager.
  for (unsigned i = 0; const KVNode* node = root->GetChild(i, u"PFADANIMATION"); ++i)
    AddPfadAnimation(std::make_unique<PfadAnimation>(node));
  // A moving animation's constructor clones its path and its child moving animations by name
  // through this manager. A child must therefore come earlier in the file than the entry that
  // names it. A later one, or the entry itself, is not found yet and is dropped.
  for (unsigned i = 0; const KVNode* node = root->GetChild(i, u"BEWEGTEANIMATION"); ++i)
    AddBewegteAnimation(std::make_unique<BewegteAnimation>(node, *this));
}

std::unique_ptr<Animation> AnimationManager::CreateAnimation(std::u16string_view name) const {
  const Animation* found = FindLast(m_animations, name);
  // The copy is made from the newest definition of the name, as found by FindLast.
  return found ? found->Clone() : nullptr;
}

std::unique_ptr<PfadAnimation> AnimationManager::CreatePfadAnimation(std::u16string_view name) const {
  const PfadAnimation* found = FindLast(m_paths, name);
  return found ? found->Clone() : nullptr;
}

std::unique_ptr<BewegteAnimation> AnimationManager::CreateBewegteAnimation(std::u16string_view name) const {
  const BewegteAnimation* found = FindLast(m_moving, name);
  return found ? found->Clone() : nullptr;
}

// The pointer points into the owned list. Entries are only appended, and growing the vector moves
// the unique_ptrs, not their targets, so it stays valid while the manager lives.
const Animation* AnimationManager::FindAnimation(std::u16string_view name) const {
  return FindLast(m_animations, name);
}

const AnimationFrames* AnimationManager::FindFrames(std::u16string_view name) const {
  return FindLast(m_frames, name);
}

const PfadAnimation* AnimationManager::FindPfadAnimation(std::u16string_view name) const {
  return FindLast(m_paths, name);
}

const BewegteAnimation* AnimationManager::FindBewegteAnimation(std::u16string_view name) const {
  return FindLast(m_moving, name);
}

void AnimationManager::AddFrames(std::unique_ptr<AnimationFrames> frames) {
  // A null pointer is dropped, so FindLast can dereference every stored entry without a check.
  if (frames) m_frames.push_back(std::move(frames));
}

void AnimationManager::AddAnimation(std::unique_ptr<Animation> animation) {
  if (animation) m_animations.push_back(std::move(animation));
}

void AnimationManager::AddPfadAnimation(std::unique_ptr<PfadAnimation> path) {
  if (path) m_paths.push_back(std::move(path));
}

void AnimationManager::AddBewegteAnimation(std::unique_ptr<BewegteAnimation> moving) {
  if (moving) m_moving.push_back(std::move(moving));
}
