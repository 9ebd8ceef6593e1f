// The one read-only content archive ("GOB" files): a directory of named entries followed
// by their plain data. Entries are looked up by name, ignoring the case of A to Z.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ArchiveEntry {
  uint32_t offset = 0;
  uint32_t size = 0;
};

class DataArchive {
 public:
  static constexpr size_t kNameBytes = 260;
  static constexpr size_t kEntryBytes = 268;

  // Opens and checks an archive: the magic "GOB\0" and at least one entry. Null otherwise.
  static std::unique_ptr<DataArchive> Open(std::u16string_view path);
  ~DataArchive();
  // The same archive for a reader that may outlive this object (a picture read again where it
  // is next needed, perhaps on another thread): it reads the same open file and directory,
  // which stay until the last object that reads them goes.
  std::shared_ptr<const DataArchive> Share() const;
  DataArchive(const DataArchive&) = delete;
  DataArchive& operator=(const DataArchive&) = delete;

  // The first entry whose name matches; names are compared as Windows-1252 bytes.
  std::optional<ArchiveEntry> Find(std::u16string_view name) const;
  // Entries claim up to 4 GiB; one above maxBytes is refused rather than read whole.
  static constexpr size_t kMaxEntryBytes = size_t(64) << 20;
  std::optional<std::vector<uint8_t>> Read(const ArchiveEntry& entry, size_t maxBytes = kMaxEntryBytes) const;
  std::optional<std::vector<uint8_t>> ReadEntry(std::u16string_view name,
                                                size_t maxBytes = kMaxEntryBytes) const;
  size_t EntryCount() const { return m_contents->entries.size(); }
  // What a damaged archive lacks: the entries whose data lies past its end or whose name has
  // no end (in directory order), and how many more its header claims than its directory
  // holds. An archive the packer wrote whole has neither.
  std::vector<std::u16string> DamagedEntries() const;
  uint64_t EntriesCutOff() const { return m_contents->entriesCutOff; }
  bool IsWhole() const { return EntriesCutOff() == 0 && DamagedEntries().empty(); }
  // Every entry in directory order, names decoded from Windows-1252 (tools and tests).
  std::vector<std::pair<std::u16string, ArchiveEntry>> List() const;

  // Where the game looks for its archive: $KRUMBOLT_GOB, the working directory, beside
  // the executable, then the installed data folder. Empty when none exists.
  static std::u16string Locate(std::u16string_view fileName = u"krumbolt.gob");
  // The places Locate tries, in its order (only $KRUMBOLT_GOB when that is set).
  static std::vector<std::u16string> Places(std::u16string_view fileName = u"krumbolt.gob");
  // The files the game plays from disk rather than from the archive (the intro, the songs)
  // lie where the archive lies: they are looked for in the folder of $KRUMBOLT_GOB when that
  // is set, then in the working directory, beside the executable and in the installed data
  // folder. A path with a folder in it is taken as it is.
  static std::vector<std::u16string> FilePlaces(std::u16string_view fileName);
  // The first of those places that holds the file; empty when none does.
  static std::u16string LocateFile(std::u16string_view fileName);

 private:
  struct DirEntry {
    ArchiveEntry entry;
    std::string name;  // Windows-1252 bytes
    bool usable;       // has a terminating zero and data inside the file
  };
  // The open file and its directory, closed when the last archive sharing them goes.
  struct Contents {
    Contents() = default;
    Contents(const Contents&) = delete;
    Contents& operator=(const Contents&) = delete;
    ~Contents();
    int fd = -1;
    std::vector<DirEntry> entries;
    uint64_t entriesCutOff = 0;
  };
  explicit DataArchive(std::shared_ptr<const Contents> contents) : m_contents(std::move(contents)) {}

  std::shared_ptr<const Contents> m_contents;
};

// Writes an archive from (name, bytes) pairs in the given order. Names are converted to
// Windows-1252; returns false when a name does not fit or the file cannot be written.
bool WriteDataArchive(std::u16string_view path,
                      const std::vector<std::pair<std::u16string, std::vector<uint8_t>>>& entries,
                      std::string* error = nullptr);
