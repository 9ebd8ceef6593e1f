/*
 * Turns a node's values into an ordered folder list and joins a folder with a file name into a
 * lookup path. Both strip leading and trailing backslashes with the same helper; only JoinPath
 * lower-cases, so SearchPath keeps each folder's own case.
 */
#include "engine/data/searchpath.h"

#include "engine/data/kvnode.h"
#include "platform/text.h"

namespace {

// Trailing backslashes go first, then leading ones: "\\gfx\\" becomes "gfx", and a string of only
// backslashes becomes empty.
void TrimBackslashes(std::u16string& s) {
  while (!s.empty() && s.back() == u'\\') s.pop_back();
  size_t lead = 0;
  while (lead < s.size() && s[lead] == u'\\') ++lead;
  s.erase(0, lead);
}

}  // namespace

SearchPath::SearchPath(const KVNode* node) {
  if (!node) {
    // One empty folder, so a lookup still tries the bare file name.
    m_folders.emplace_back();
    return;
  }
  for (unsigned i = 0; i < node->GetValueCount(); ++i) {
    // A copy, because AddFolder trims its argument in place and the node's text must stay as read.
    std::u16string folder = node->GetValue(i)->Text();
    AddFolder(folder);
  }
}

SearchPath::SearchPath(std::u16string& folder) { AddFolder(folder); }

void SearchPath::AddFolder(std::u16string& folder) {
  TrimBackslashes(folder);
  m_folders.push_back(folder);
}

std::u16string SearchPath::GetFolder(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return m_folders[size_t(index)];
}

bool SearchPath::Contains(std::u16string_view folder) const {
  for (const auto& f : m_folders)
    if (f == folder) return true;
  return false;
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view file) {
  std::u16string dir = platform::AsciiLower(folder);
  std::u16string name = platform::AsciiLower(file);
  TrimBackslashes(dir);
  TrimBackslashes(name);
  // For example "" and "\\Icon.PNG" give "icon.png", with no leading backslash.
  if (dir.empty()) return name;
  return dir + u'\\' + name;
}

std::u16string JoinPath(const std::u16string* folder, const std::u16string* file) {
  return JoinPath(folder ? std::u16string_view(*folder) : std::u16string_view(),
                  file ? std::u16string_view(*file) : std::u16string_view());
}
