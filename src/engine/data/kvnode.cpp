/*
 * Reads and writes a tagged text tree whose own first line defines its syntax: open and close
 * characters, separators and an end marker. Bytes are decoded to UTF-16 units (UTF-16LE after an
 * FF FE mark, otherwise one Windows-1252 byte per unit). KVSyntax::FromText then reads the header,
 * and KVNode::Parse builds nodes recursively, recording damage in a KVParseStatus instead of
 * stopping. ParseDocument turns that status into one content::ReportFault message and still
 * returns what was read, while LoadKVFile and LoadKVFromArchive add the size cap and the source.
 * Writing uses the fixed header of WriteKVText and the indented layout of WriteUnicode, saved as
 * UTF-16LE.
 */
#include "engine/data/kvnode.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/data/contentlimits.h"
#include "engine/data/dataarchive.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {
// Deeper nesting than any real file has; beyond it tags are read as plain content so that
// a hostile text cannot exhaust the stack.
constexpr int kMaxDepth = 200;
}  // namespace

KVSyntax KVSyntax::Default() {
  KVSyntax s;
  // The check keeps a separator from being listed twice.
  for (char16_t c : {u'\n', u' ', u'\t'})
    if (!s.IsSeparator(c)) s.separators.push_back(c);
  return s;
}

// Worked through on the header WriteKVText writes, "<>\n \t<\\>\n": open is '<', close is '>', and
// the separators are line end, blank and tab. The character after the second '<' is '\\' and
// becomes the end marker, and pos ends just past the final line end.
bool KVSyntax::FromText(std::u16string_view text, KVSyntax& syntax, size_t& pos) {
  syntax = KVSyntax();
  if (text.size() < 2) return false;
  syntax.open = text[0];
  syntax.close = text[1];
  pos = 2;
  while (pos < text.size() && text[pos] != syntax.open) syntax.separators.push_back(text[pos++]);
  if (pos >= text.size()) return false;
  ++pos;
  while (pos < text.size() && syntax.IsSeparator(text[pos])) ++pos;
  if (pos >= text.size()) return false;
  // With nothing between the second open and the close, endMarker keeps its default.
  if (text[pos] != syntax.close) syntax.endMarker = text[pos];
  while (pos < text.size() && text[pos] != syntax.close) ++pos;
  if (pos >= text.size()) return false;
  ++pos;                         // the close character
  // Only one character is skipped, taken to be the header's line end.
  if (pos < text.size()) ++pos;  // the line end after the header
  return true;
}

KVValue::KVValue(int value, bool hex)
    : m_text(platform::FormatW(hex ? u"%x" : u"%d", value)), m_quoted(true) {}

KVValue::KVValue(double value)
    : m_text(platform::FormatW(u"%f", std::isfinite(value) ? value : 0.0)), m_quoted(true) {}

KVValue::KVValue(bool value) : m_text(value ? u"1" : u"0"), m_quoted(true) {}

int32_t KVValue::AsInt() const { return platform::WToI(m_text); }

double KVValue::AsDouble() const { return platform::WToF(m_text); }

// Quotes toggle a quoted stretch in which every character is kept, separators and open or close
// included. Outside one, an open or close character ends the value unconsumed and a separator ends
// it consumed. Example: a"b c"d followed by a blank gives the text ab cd, marked quoted.
void KVValue::Parse(std::u16string_view text, size_t& pos, const KVSyntax& syntax) {
  bool inside = false;
  while (pos < text.size()) {
    char16_t c = text[pos];
    if (c == u'"') {
      inside = !inside;
      m_quoted = true;
      ++pos;
      continue;
    }
    if (inside) {
      m_text.push_back(c);
      ++pos;
      continue;
    }
    if (c == syntax.open || c == syntax.close) return;
    if (syntax.IsSeparator(c)) {
      ++pos;
      return;
    }
    m_text.push_back(c);
    ++pos;
  }
}

KVValue* KVNode::InsertValue(std::unique_ptr<KVValue> value, int) {
  m_values.push_back(std::move(value));
  return m_values.back().get();
}

KVNode* KVNode::InsertChild(std::unique_ptr<KVNode> child, int) {
  m_children.push_back(std::move(child));
  return m_children.back().get();
}

// index counts only children whose name matches, and an empty name matches all: with children A,
// B, A, GetChild(1, u"A") is the third.
KVNode* KVNode::GetChild(unsigned index, std::u16string_view name) const {
  for (const auto& child : m_children) {
    if (!name.empty() && child->m_name != name) continue;
    if (index == 0) return child.get();
    --index;
  }
  return nullptr;
}

unsigned KVNode::CountChildren(std::u16string_view name) const {
  unsigned n = 0;
  for (const auto& child : m_children)
    if (name.empty() || child->m_name == name) ++n;
  return n;
}

const KVValue* KVNode::GetValue(unsigned index) const {
  return index < m_values.size() ? m_values[index].get() : nullptr;
}

KVNode* KVNode::AddChild(std::u16string name) {
  return InsertChild(std::make_unique<KVNode>(std::move(name)));
}

// Only the first child with the key's name is consulted; a later child of the same name is
// reachable only through GetChild.
const KVValue* KVNode::Find(std::u16string_view key, unsigned index) const {
  const KVNode* child = GetChild(0, key);
  return child ? child->GetValue(index) : nullptr;
}

// out is written only when the value exists, so a caller's default survives a missing key.
bool KVNode::Read(std::u16string_view key, int32_t& out, unsigned index) const {
  const KVValue* v = Find(key, index);
  if (v) out = v->AsInt();
  return v != nullptr;
}

bool KVNode::Read(std::u16string_view key, double& out, unsigned index) const {
  const KVValue* v = Find(key, index);
  if (v) out = v->AsDouble();
  return v != nullptr;
}

bool KVNode::Read(std::u16string_view key, float& out, unsigned index) const {
  const KVValue* v = Find(key, index);
  if (v) out = float(v->AsDouble());
  return v != nullptr;
}

bool KVNode::Read(std::u16string_view key, bool& out, unsigned index) const {
  const KVValue* v = Find(key, index);
  if (v) out = v->AsBool();
  return v != nullptr;
}

bool KVNode::Read(std::u16string_view key, std::u16string& out, unsigned index) const {
  const KVValue* v = Find(key, index);
  if (v) out = v->Text();
  return v != nullptr;
}

void KVNode::Parse(std::u16string_view text, size_t& pos, const KVSyntax& syntax, int depth,
                   KVParseStatus* status) {
  // Every way out but an end tag's close character leaves the node open at the text's end.
  const auto cutShort = [status] {
    if (status) status->cutShort = true;
  };
  // Everything up to the first close is the name, with open characters left out. For the root this
  // takes in any text before the first tag.
  while (pos < text.size() && text[pos] != syntax.close) {
    if (text[pos] != syntax.open) m_name.push_back(text[pos]);
    ++pos;
  }
  if (pos >= text.size()) return cutShort();
  ++pos;
  while (pos < text.size()) {
    char16_t c = text[pos];
    if (c == syntax.open) {
      ++pos;
      if (pos >= text.size()) return cutShort();
      if (text[pos] == syntax.endMarker) {
        ++pos;
        size_t k = 0;
        while (pos < text.size()) {
          if (text[pos] == syntax.close) {
            ++pos;
            return;
          }
          // Each end-tag character is compared with the name in turn. On a mismatch, pos stays at
          // that character and the parent's loop reads on from there.
          if (k >= m_name.size() || text[pos] != m_name[k]) {
            // The root's name takes in any text written before it (a file's opening note),
            // so only a child's end tag can be told to name another node.
            if (status && depth > 0) status->strayEnd = true;
            return;
          }
          ++pos;
          ++k;
        }
        return cutShort();
      }
      // Past kMaxDepth no child is made. The open character has been passed, so the tag's text is
      // read as this node's content, where unquoted words are dropped.
      if (depth >= kMaxDepth) {
        if (status) status->tooDeep = true;
        continue;
      }
      auto child = std::make_unique<KVNode>();
      child->Parse(text, pos, syntax, depth + 1, status);
      m_children.push_back(std::move(child));
      continue;
    }
    if (syntax.IsSeparator(c) || c == syntax.close) {
      // A stray close character among the content is skipped like a separator.
      ++pos;
      continue;
    }
    auto value = std::make_unique<KVValue>();
    value->Parse(text, pos, syntax);
    // Unquoted words between tags are parsed and then dropped; only quoted values are kept.
    if (value->Quoted()) m_values.push_back(std::move(value));
  }
  cutShort();
}

namespace {

// Text the writer cannot represent: a value cannot hold a double quote, and a name cannot
// hold the open or close character or start with the end marker. Blanks, tabs and line ends
// are part of a name and read back as they stand.
std::u16string CleanValue(const std::u16string& text) {
  std::u16string out = text;
  for (auto& c : out)
    if (c == u'"') c = u'\'';
  return out;
}

// The stripped characters are those of the fixed header WriteKVText writes, not of any header read
// in.
std::u16string CleanName(const std::u16string& name) {
  std::u16string out;
  for (char16_t c : name) {
    if (c == u'<' || c == u'>') continue;
    if (out.empty() && c == u'\\') continue;
    out.push_back(c);
  }
  return out;
}

}  // namespace

// Example: a node A with values 1 and 2 and no children is written on one line as <A> "1" "2"
// <\A>. With children, the values go on their own indented line, each child on a line one tab
// deeper, and the end tag back at this node's indent.
void KVNode::WriteUnicode(std::u16string& out, int depth) const {
  const std::u16string name = CleanName(m_name);
  const bool hasChildren = !m_children.empty();
  out.append(size_t(depth), u'\t');
  out += u'<';
  out += name;
  out += u'>';
  out += hasChildren ? u'\n' : u' ';
  if (hasChildren && !m_values.empty()) out.append(size_t(depth), u'\t');
  for (size_t i = 0; i < m_values.size(); ++i) {
    out += u'"';
    out += CleanValue(m_values[i]->Text());
    out += u'"';
    bool last = i + 1 == m_values.size();
    out += (last && hasChildren) ? u'\n' : u' ';
  }
  for (const auto& child : m_children) {
    child->WriteUnicode(out, depth + 1);
    out += u'\n';
  }
  if (hasChildren) out.append(size_t(depth), u'\t');
  out += u"<\\";
  out += name;
  out += u'>';
}

std::unique_ptr<KVNode> ParseKVText(std::u16string_view text, KVParseStatus* status) {
  auto root = std::make_unique<KVNode>();
  KVSyntax syntax;
  size_t pos = 0;
  if (!KVSyntax::FromText(text, syntax, pos)) {
    // A text without a readable header gives an empty root, not null, flagged as cut short.
    if (status) status->cutShort = true;
    return root;
  }
  root->Parse(text, pos, syntax, 0, status);
  return root;
}

std::u16string DecodeKVBytes(const uint8_t* bytes, size_t size, bool textMode) {
  if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return platform::Utf16LEToU16(bytes + 2, size - 2);
  std::u16string out;
  out.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = bytes[i];
    if (textMode) {
      // In text mode the byte 0x1A ends the text, and a carriage return directly before a line
      // feed is dropped, so "a\r\nb" decodes to "a\nb".
      if (b == 0x1A) break;
      if (b == '\r' && i + 1 < size && bytes[i + 1] == '\n') continue;
    }
    out.push_back(platform::Cp1252ToUnit(b));
  }
  return out;
}

std::u16string WriteKVText(const KVNode& root) {
  std::u16string out = u"<>\n \t<\\>\n";
  root.WriteUnicode(out, 0);
  return out;
}

namespace {

// A document whose header cannot be read, or that is not whole, is said once: what could be
// read of it is used all the same.
std::unique_ptr<KVNode> ParseDocument(std::u16string_view name, const std::vector<uint8_t>& bytes,
                                      bool textMode, KVParseStatus* given) {
  const std::u16string text = DecodeKVBytes(bytes.data(), bytes.size(), textMode);
  KVSyntax syntax;
  size_t pos = 0;
  // Such a text still gives its empty root, as ParseKVText does.
  KVParseStatus own;
  KVParseStatus& status = given ? *given : own;
  if (!KVSyntax::FromText(text, syntax, pos)) {
    content::ReportFault(name, "no key/value header");
    // Parsing anyway hands the caller the empty root and the status that ParseKVText sets.
    return ParseKVText(text, &status);
  }
  std::unique_ptr<KVNode> root = ParseKVText(text, &status);
  // Only the first of the flags, in this order, is named; ReportFault would drop a second message
  // for the same name anyway.
  if (status.cutShort)
    content::ReportFault(name, "it ends inside an open node (cut short); what could be read is used");
  else if (status.tooDeep)
    content::ReportFault(name, "it is nested too deeply; what could be read is used");
  else if (status.strayEnd)
    content::ReportFault(name, "an end tag names another node (damaged); what could be read is used");
  return root;
}

}  // namespace

std::unique_ptr<KVNode> LoadKVFile(std::u16string_view path, KVParseStatus* status) {
  std::string error;
  auto bytes = platform::ReadFile(path, content::kMaxDocumentBytes, &error);
  if (!bytes) {
    // A missing file is an answer, not a fault: callers try names that may not be there.
    if (error != std::strerror(ENOENT)) content::ReportFault(path, error);
    return nullptr;
  }
  return ParseDocument(path, *bytes, true, status);
}

std::unique_ptr<KVNode> LoadKVFromArchive(std::u16string_view name, const DataArchive* archive,
                                          KVParseStatus* status) {
  // Without an archive, the name is used as a path on disk.
  if (!archive) return LoadKVFile(name, status);
  auto entry = archive->Find(name);
  // A missing entry returns null with no fault told, leaving the caller to decide whether content
  // is missing.
  if (!entry) return nullptr;
  // Checking the size here gives its own message; Read would otherwise refuse the entry as
  // unreadable.
  if (entry->size > content::kMaxDocumentBytes) {
    content::ReportFault(name,
                         "the entry is larger than " + std::to_string(content::kMaxDocumentBytes) + " bytes");
    return nullptr;
  }
  auto bytes = archive->Read(*entry, content::kMaxDocumentBytes);
  if (!bytes) {
    content::ReportFault(name, "the archive could not be read");
    return nullptr;
  }
  // Archive entries are decoded without text-mode handling, so their 0x1A and carriage-return
  // bytes are kept.
  return ParseDocument(name, *bytes, false, status);
}

bool SaveKVFile(std::u16string_view path, const KVNode& root, bool) {
  return platform::WriteFileAtomic(path, platform::U16ToUtf16LE(WriteKVText(root), true));
}
