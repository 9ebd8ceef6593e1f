// Reading and writing the player's own files.
#include "engine/data/playerfile.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace {

std::string Show(std::u16string_view path) { return platform::ToOsPath(path); }

// Root names compared without regard to the case of A to Z: the key configuration's root has
// been written both as "Keyconfig" and as "KEYCONFIG".
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

PlayerFile LoadPlayerFile(std::u16string_view path, std::u16string_view rootName) {
  PlayerFile file;
  const std::string osPath = platform::ToOsPath(path);
  struct stat st;
  if (::stat(osPath.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return file;
  std::string error;
  auto bytes = platform::ReadFileOs(osPath, kMaxPlayerFileBytes, &error);
  if (!bytes) {
    file.state = PlayerFileState::Unreadable;
    std::fprintf(stderr, "Krumbolt: %s cannot be read (%s); it is kept as it is and not written\n",
                 osPath.c_str(), error.c_str());
    return file;
  }
  // The writer always puts its own header first; a file without it is not one of ours.
  const std::u16string text = DecodeKVBytes(bytes->data(), bytes->size(), true);
  KVSyntax syntax;
  size_t pos = 0;
  std::unique_ptr<KVNode> root;
  KVParseStatus status;
  if (KVSyntax::FromText(text, syntax, pos)) root = ParseKVText(text, &status);
  if (!root || !SameName(root->Name(), rootName)) {
    file.state = PlayerFileState::Damaged;
    std::fprintf(
        stderr, "Krumbolt: %s is damaged (no \"%s\" document); it is set aside before a new one is written\n",
        osPath.c_str(), platform::U16ToUtf8(rootName).c_str());
    return file;
  }
  // The writer closes every node it opens and nests far less deeply than the parser's
  // limit: a file that ends inside a node was cut, and one nested deeper was not written by
  // us. What could be read is used, but the file is not written over as if it were whole.
  file.root = std::move(root);
  if (!status.Whole()) {
    file.state = PlayerFileState::Damaged;
    std::fprintf(stderr,
                 "Krumbolt: %s is damaged (%s); what could be read is used, and the file is set aside "
                 "before a new one is written\n",
                 osPath.c_str(), status.cutShort ? "it ends inside an open node" : "it is nested too deeply");
    return file;
  }
  file.state = PlayerFileState::Read;
  return file;
}

bool SavePlayerFile(std::u16string_view path, const KVNode& root, const char* what) {
  std::string error;
  if (platform::WriteFileAtomic(path, platform::U16ToUtf16LE(WriteKVText(root), true), &error)) return true;
  std::fprintf(stderr, "Krumbolt: the %s could not be saved to %s (%s)\n", what, Show(path).c_str(),
               error.c_str());
  return false;
}

bool SetAsideDamaged(std::u16string_view path) {
  const std::string from = Show(path), to = from + ".bad";
  if (std::rename(from.c_str(), to.c_str()) == 0) {
    std::fprintf(stderr, "Krumbolt: the damaged %s was kept as %s\n", from.c_str(), to.c_str());
    return true;
  }
  std::fprintf(stderr, "Krumbolt: the damaged %s could not be set aside (%s)\n", from.c_str(),
               std::strerror(errno));
  return false;
}

bool SavePlayerFileOver(std::u16string_view path, PlayerFileState state, const KVNode& root,
                        const char* what) {
  if (state == PlayerFileState::Unreadable) {
    std::fprintf(stderr, "Krumbolt: the %s is not saved: %s could not be read and is kept\n", what,
                 Show(path).c_str());
    return false;
  }
  // A damaged file that cannot be moved aside stays where it is rather than be lost.
  if (state == PlayerFileState::Damaged && !SetAsideDamaged(path)) return false;
  return SavePlayerFile(path, root, what);
}

void RemoveStaleTemporaries(std::u16string_view folder, std::initializer_list<std::u16string_view> names) {
  const std::string osFolder = platform::ToOsPath(folder);
  DIR* dir = ::opendir(osFolder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    for (std::u16string_view file : names) {
      const std::string prefix = platform::ToOsPath(file) + ".tmp-";
      if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
      const std::string_view digits = name.substr(prefix.size());
      if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
      const pid_t pid = pid_t(std::stol(std::string(digits)));
      if (pid == ::getpid() || pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH)) stale.emplace_back(name);
    }
  }
  ::closedir(dir);
  for (const std::string& name : stale) {
    const std::string path = osFolder + (osFolder.empty() || osFolder.back() != '/' ? "/" : "") + name;
    if (::unlink(path.c_str()) == 0)
      std::fprintf(stderr, "Krumbolt: removed %s, left by a save that was interrupted\n", path.c_str());
  }
}
