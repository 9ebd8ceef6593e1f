/*
 * Gives each TempDir its own folder in the system temp directory, named by process id and a
 * counter, and removes it with its contents on destruction.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <atomic>

#include "platform/text.h"

TempDir::TempDir() {
  // The atomic counter keeps the names distinct within one process, even across threads.
  static std::atomic<int> counter{0};
  m_path = std::filesystem::temp_directory_path() /
           ("krumbolt-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Clears anything an earlier process with the same id left at this path.
  std::filesystem::remove_all(m_path);
  std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ec);
}

std::u16string TempDir::File(const std::string& name) const {
  return platform::Utf8ToU16((m_path / name).string());
}
