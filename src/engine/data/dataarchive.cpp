/*
 * Reads and writes the archive layout: an 8-byte header (the magic and a little-endian entry
 * count), then a directory of fixed 268-byte records (32-bit offset, 32-bit size, a 260-byte
 * zero-ended name), then the entries' data. Open reads the whole directory once into a Contents
 * that also owns the file descriptor. Archives made by Open and Share point at the same const
 * Contents, and Find, Read and ReadEntry only read it, fetching data with pread so no shared file
 * position is moved. Places, FilePlaces, Locate and LocateFile only build and test search paths,
 * and WriteDataArchive builds the same layout in memory and hands it to one atomic write.
 */
#include "engine/data/dataarchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/text.h"

namespace {

constexpr size_t kMaxAnsiName = 1023;

// Little-endian, the byte order of every number in the header and directory.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// pread may return fewer bytes than asked, so it loops. A return of 0 (end of file before size
// bytes) or an error gives false.
bool ReadAt(int fd, void* buf, size_t size, uint64_t offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, static_cast<uint8_t*>(buf) + done, size - done, off_t(offset + done));
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Caps the converted name so a very long lookup costs bounded work. Any name this long is refused
// by Find anyway, since stored names are shorter than kNameBytes.
std::string AnsiName(std::u16string_view name) {
  std::string s = platform::U16ToCp1252(name);
  if (s.size() > kMaxAnsiName) s.resize(kMaxAnsiName);
  return s;
}

// Only a to z are folded, so bytes above 127 must match exactly.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<DataArchive> DataArchive::Open(std::u16string_view path) {
  // Non-blocking, as the file reader opens: a FIFO in the archive's place must not stall the
  // start (the quit handler's restarted calls would wait in open() for ever); only a regular
  // file is an archive.
  int fd = ::open(platform::ToOsPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  uint8_t header[8];
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ReadAt(fd, header, 8, 0) ||
      std::memcmp(header, "GOB", 4) != 0 || ReadU32(header + 4) < 1) {
    ::close(fd);
    return nullptr;
  }
  // From here on, each early return lets contents go, and its destructor closes fd.
  auto contents = std::make_shared<Contents>();
  contents->fd = fd;
  const uint64_t fileSize = uint64_t(st.st_size);
  // A count larger than the file can hold stops at the end of the file.
  const uint64_t claimed = ReadU32(header + 4);
  // Example: a 912-byte file claiming 10 entries holds (912 - 8) / 268 = 3 whole records, so count
  // is 3 and entriesCutOff becomes 7.
  uint64_t count = std::min<uint64_t>(claimed, (fileSize - 8) / kEntryBytes);
  std::vector<uint8_t> dir(size_t(count) * kEntryBytes);
  // A failed directory read leaves no entries, which the none_of check below refuses.
  if (count > 0 && !ReadAt(fd, dir.data(), dir.size(), 8)) count = 0;
  contents->entriesCutOff = claimed - count;
  contents->entries.reserve(size_t(count));
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* e = dir.data() + i * kEntryBytes;
    DirEntry d;
    d.entry.offset = ReadU32(e);
    d.entry.size = ReadU32(e + 4);
    const char* name = reinterpret_cast<const char*>(e + 8);
    // The name ends at its first zero inside the 260 bytes. With none, the whole field is kept as
    // the name but the entry is marked unusable.
    const void* zero = std::memchr(name, 0, kNameBytes);
    d.name.assign(name, zero ? static_cast<const char*>(zero) - name : kNameBytes);
    // The sum is taken in 64 bits so an offset and size near 4 GiB cannot wrap round and pass the
    // check.
    d.usable = zero != nullptr && uint64_t(d.entry.offset) + d.entry.size <= fileSize;
    contents->entries.push_back(std::move(d));
  }
  // A directory with nothing to find in it (cut after the header, or every entry broken)
  // is refused as a count of 0 is.
  if (std::none_of(contents->entries.begin(), contents->entries.end(),
                   [](const DirEntry& d) { return d.usable; }))
    return nullptr;
  return std::unique_ptr<DataArchive>(new DataArchive(std::move(contents)));
}

DataArchive::Contents::~Contents() {
  if (fd >= 0) ::close(fd);
}

DataArchive::~DataArchive() = default;

// The new object shares the descriptor and directory rather than reopening the file. The file is
// closed only when the last sharer is destroyed.
std::shared_ptr<const DataArchive> DataArchive::Share() const {
  return std::shared_ptr<const DataArchive>(new DataArchive(m_contents));
}

std::optional<ArchiveEntry> DataArchive::Find(std::u16string_view name) const {
  if (name.empty()) return std::nullopt;
  const std::string wanted = AnsiName(name);
  // A stored name ends before byte 260, so a name of 260 or more bytes can never match.
  if (wanted.size() >= kNameBytes) return std::nullopt;
  for (const auto& d : m_contents->entries)
    if (d.usable && EqualIgnoringAsciiCase(d.name, wanted)) return d.entry;
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> DataArchive::Read(const ArchiveEntry& entry, size_t maxBytes) const {
  // The size is checked before the buffer is allocated, so a huge claimed size allocates nothing.
  // A size-0 entry gives an empty vector without touching the file.
  if (entry.size > maxBytes) return std::nullopt;
  std::vector<uint8_t> data(entry.size);
  if (entry.size > 0 && !ReadAt(m_contents->fd, data.data(), data.size(), entry.offset)) return std::nullopt;
  return data;
}

std::optional<std::vector<uint8_t>> DataArchive::ReadEntry(std::u16string_view name, size_t maxBytes) const {
  auto entry = Find(name);
  if (!entry) return std::nullopt;
  return Read(*entry, maxBytes);
}

std::vector<std::u16string> DataArchive::DamagedEntries() const {
  std::vector<std::u16string> out;
  for (const auto& d : m_contents->entries)
    if (!d.usable) out.push_back(platform::Cp1252ToU16(d.name));
  return out;
}

std::vector<std::pair<std::u16string, ArchiveEntry>> DataArchive::List() const {
  std::vector<std::pair<std::u16string, ArchiveEntry>> out;
  for (const auto& d : m_contents->entries) out.emplace_back(platform::Cp1252ToU16(d.name), d.entry);
  return out;
}

namespace {

// The working directory, beside the executable, then the data folder of an installed game
// (bin/krumbolt finds share/krumbolt beside its own folder).
std::vector<std::u16string> DefaultPlaces(std::u16string_view fileName) {
  std::u16string name(fileName);
  std::vector<std::u16string> places{name};
  std::u16string exe = platform::ExecutableFolder();
  if (!exe.empty()) {
    places.push_back(exe + u"/" + name);
    places.push_back(exe + u"/../share/krumbolt/" + name);
  }
  return places;
}

}  // namespace

std::vector<std::u16string> DataArchive::Places(std::u16string_view fileName) {
  const char* env = std::getenv("KRUMBOLT_GOB");
  if (env && *env) return {platform::FromOsPath(env)};
  return DefaultPlaces(fileName);
}

std::vector<std::u16string> DataArchive::FilePlaces(std::u16string_view fileName) {
  if (fileName.find_first_of(u"/\\") != std::u16string_view::npos) return {std::u16string(fileName)};
  std::vector<std::u16string> places;
  const char* env = std::getenv("KRUMBOLT_GOB");
  if (env && *env) {
    const std::u16string archive = platform::FromOsPath(env);
    const size_t slash = archive.find_last_of(u"/\\");
    // An archive named without a folder lies in the working directory, which comes next anyway.
    if (slash != std::u16string::npos)
      places.push_back(archive.substr(0, slash + 1) + std::u16string(fileName));
  }
  for (std::u16string& place : DefaultPlaces(fileName)) places.push_back(std::move(place));
  return places;
}

std::u16string DataArchive::LocateFile(std::u16string_view fileName) {
  for (const std::u16string& place : FilePlaces(fileName))
    if (platform::FileExists(place)) return place;
  return u"";
}

std::u16string DataArchive::Locate(std::u16string_view fileName) {
  const std::vector<std::u16string> places = Places(fileName);
  // A path given in $KRUMBOLT_GOB is the archive, there or not.
  if (std::getenv("KRUMBOLT_GOB") && *std::getenv("KRUMBOLT_GOB")) return places.front();
  for (const std::u16string& place : places)
    if (platform::FileExists(place)) return place;
  return u"";
}

bool WriteDataArchive(std::u16string_view path,
                      const std::vector<std::pair<std::u16string, std::vector<uint8_t>>>& entries,
                      std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  if (entries.empty()) return fail("an archive needs at least one entry");
  // Data starts after the header and directory: with two entries, at 8 + 2 * 268 = 544.
  uint64_t offset = 8 + uint64_t(entries.size()) * DataArchive::kEntryBytes;
  // The zero fill gives every name the terminating zero Open requires, since names are at most 259
  // bytes.
  std::vector<uint8_t> out(size_t(offset), 0);
  std::memcpy(out.data(), "GOB", 4);
  PutU32(out, 4, uint32_t(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& [name, data] = entries[i];
    std::string ansi = platform::U16ToCp1252(name);
    if (ansi.empty() || ansi.size() >= DataArchive::kNameBytes)
      return fail("bad entry name: " + platform::U16ToUtf8(name));
    // Offsets are stored in 32 bits, so the end of each entry's data must stay at or below
    // 0xFFFFFFFF.
    if (offset + data.size() > 0xFFFFFFFFull) return fail("archive larger than 4 GiB");
    size_t at = 8 + i * DataArchive::kEntryBytes;
    PutU32(out, at, uint32_t(offset));
    PutU32(out, at + 4, uint32_t(data.size()));
    std::memcpy(out.data() + at + 8, ansi.data(), ansi.size());
    offset += data.size();
  }
  // Data is appended in the same order the offsets were handed out above, so each record points at
  // its own bytes.
  for (const auto& entry : entries) out.insert(out.end(), entry.second.begin(), entry.second.end());
  if (!platform::WriteFileAtomic(path, out)) return fail("cannot write " + platform::U16ToUtf8(path));
  return true;
}
