/*
 * Reads key-value documents for tests through ParseKVText: a fixture file under the fixtures
 * folder decoded from UTF-8, or a bare body wrapped in a node named `root`.
 */
#include "support/kv_fixture.h"

#include <fstream>
#include <sstream>

#include "engine/data/kvnode.h"
#include "platform/text.h"

std::unique_ptr<KVNode> LoadFixture(const std::string& relativePath) {
  std::ifstream in(std::string(KRUMBOLT_FIXTURES) + "/" + relativePath, std::ios::binary);
  // A missing or unreadable file gives nullptr without parsing.
  if (!in) return nullptr;
  std::stringstream bytes;
  bytes << in.rdbuf();
  return ParseKVText(platform::Utf8ToU16(bytes.str()));
}

std::unique_ptr<KVNode> ParseBody(std::u16string_view body, std::u16string_view root) {
  std::u16string text = u"<>\n \t<\\>\n<";
  text.append(root).append(u">\n").append(body).append(u"\n<\\").append(root).append(u">\n");
  return ParseKVText(text);
}
