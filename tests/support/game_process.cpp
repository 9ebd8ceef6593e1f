/*
 * Runs the game executable as a child process, with its standard output and standard error piped
 * back, and follows the "stage: " lines it prints. The constructor forks, sets up the child's
 * environment, redirects the child's output into the pipe and execs. ReadMore appends one chunk of
 * output and parses each newly completed line. Reached, StageDetail and WaitForStage search the
 * stages parsed so far. Wait drains the pipe to its end and then reaps the child, and the
 * destructor kills and reaps a child that Wait never reaped.
 */
#include "support/game_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

GameProcess::GameProcess(const std::string& exe, const std::filesystem::path& cwd,
                         const std::filesystem::path& home, const Environment& env,
                         const std::vector<std::string>& unset, bool blockTerm) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // Blocked before the fork, so that the child has it blocked from its first instruction.
  sigset_t term, previous;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  // The previous mask is saved, so the parent can restore it right after the fork.
  if (blockTerm) sigprocmask(SIG_BLOCK, &term, &previous);
  m_pid = fork();
  if (m_pid == 0) {
    close(fds[0]);
    // The fixed variables come first, so entries in env can override them, and unset runs last and
    // removes a variable even if env set it.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("KRUMBOLT_STAGES", "1", 1);
    for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
    for (const std::string& key : unset) unsetenv(key.c_str());
    // Both stdout and stderr go into the one pipe, so m_output interleaves them.
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[1]);
    // Exit code 126 means the chdir failed; 127 means the exec did.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (blockTerm) sigprocmask(SIG_SETMASK, &previous, nullptr);
  // The parent closes its write end, so a read returns end of file once the child and its
  // descendants have closed theirs.
  close(fds[1]);
  m_fd = fds[0];
}

GameProcess::~GameProcess() {
  if (m_pid > 0 && !m_ended) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (m_fd >= 0) close(m_fd);
}

// One successful read per call, retried on EINTR; returns false at end of file or on any other
// error.
bool GameProcess::ReadMore() {
  if (m_fd < 0) return false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(m_fd, buffer, sizeof buffer);
    if (n > 0) {
      m_output.append(buffer, size_t(n));
      break;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
  // Whole lines only: a stage line counts once it has its end.
  size_t end;
  // m_scanned marks the first byte not yet parsed, so a line without its newline is parsed on a
  // later call.
  while ((end = m_output.find('\n', m_scanned)) != std::string::npos) {
    const std::string line = m_output.substr(m_scanned, end - m_scanned);
    m_scanned = end + 1;
    constexpr std::string_view kPrefix = "stage: ";
    if (line.compare(0, kPrefix.size(), kPrefix) != 0) continue;
    std::string rest = line.substr(kPrefix.size());
    // The stage names are words; its file follows the name's last word after a space, and
    // the one stage named with two words is "main page".
    std::string name = rest, detail;
    // A line starting with "main page" keeps the whole rest as its name with an empty detail; any
    // other line splits at its first space.
    if (rest.rfind("main page", 0) != 0) {
      const size_t space = rest.find(' ');
      if (space != std::string::npos) {
        name = rest.substr(0, space);
        detail = rest.substr(space + 1);
      }
    }
    m_stages.emplace_back(name, detail);
  }
  return true;
}

bool GameProcess::Reached(std::string_view name) const {
  for (const auto& stage : m_stages)
    if (stage.first == name) return true;
  return false;
}

// The detail of the first stage with that name; empty when there is none.
std::string GameProcess::StageDetail(std::string_view name) const {
  for (const auto& stage : m_stages)
    if (stage.first == name) return stage.second;
  return "";
}

bool GameProcess::WaitForStage(std::string_view name, std::string_view unless) {
  while (!Reached(name)) {
    // unless is searched in all output read so far, before each read; the wait also gives up at
    // end of file.
    if (!unless.empty() && m_output.find(unless) != std::string::npos) return false;
    if (!ReadMore()) return false;
  }
  return true;
}

void GameProcess::Signal(int signal) {
  if (m_pid > 0 && !m_ended) kill(m_pid, signal);
}

int GameProcess::Wait() {
  while (ReadMore()) {
  }
  if (m_pid <= 0) return -1;
  if (!m_ended) {
    int status = 0;
    // waitpid is retried on EINTR; a child ended by a signal gives -1.
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_ended = true;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return m_status;
}

// Every line that is not a stage line, plus any trailing text that has no newline yet.
std::vector<std::string> GameProcess::MessageLines() const {
  std::vector<std::string> lines;
  size_t start = 0, end;
  while ((end = m_output.find('\n', start)) != std::string::npos) {
    std::string line = m_output.substr(start, end - start);
    start = end + 1;
    if (line.rfind("stage: ", 0) != 0) lines.push_back(line);
  }
  if (start < m_output.size()) lines.push_back(m_output.substr(start));
  return lines;
}
