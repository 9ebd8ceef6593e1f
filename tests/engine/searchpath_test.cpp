/*
 * Checks how JoinPath lower-cases, trims and joins a folder and a file, and how a SearchPath takes
 * its folders from a node, from one string or from nothing.
 */
#include "engine/data/searchpath.h"

#include <gtest/gtest.h>

#include "engine/data/kvnode.h"

TEST(SearchPath, JoinsTrimmedLowerCasedParts) {
  struct Case {
    const char16_t* folder;
    const char16_t* file;
    const char16_t* joined;
  };
  // Backslashes are trimmed from both ends of each part, and one backslash joins them unless the
  // folder is empty; only A to Z are lower-cased.
  const Case cases[] = {
      {u"\\Texturen\\Menu\\", u"Button.PNG", u"texturen\\menu\\button.png"},
      {u"", u"Misc.prt", u"misc.prt"},
      {u"\\\\", u"\\A.wav", u"a.wav"},
      {u"Sounds", u"", u"sounds\\"},
      {u"\u00C4rger", u"\u00DCber.WAV", u"\u00C4rger\\\u00DCber.wav"},  // A to Z only
  };
  for (const Case& c : cases) {
    std::u16string folder = c.folder, file = c.file;
    EXPECT_EQ(JoinPath(&folder, &file), c.joined);
  }
  std::u16string file = u"X.wav";
  EXPECT_EQ(JoinPath(nullptr, &file), u"x.wav");
  EXPECT_EQ(JoinPath(nullptr, nullptr), u"");
}

TEST(SearchPath, FoldersFromANodeKeepTheirCase) {
  // The node dies at the end of the lambda, so these checks pass only if the path keeps folder
  // strings of its own.
  auto path = [&] {
    KVNode n(u"SEARCHPATH");
    for (const char16_t* v : {u"\\Sounds\\", u"b", u"", u"b"}) n.InsertValue(std::make_unique<KVValue>(v));
    return SearchPath(&n);
  }();
  ASSERT_EQ(path.GetCount(), 4);
  EXPECT_EQ(path.GetFolder(0), u"Sounds");
  EXPECT_EQ(path.GetFolder(2), u"");
  EXPECT_EQ(path.GetFolder(4), u"");
  EXPECT_TRUE(path.Contains(u"Sounds"));
  EXPECT_FALSE(path.Contains(u"sounds"));
  EXPECT_TRUE(path.Contains(u""));

  // Without a node the path still holds one empty folder.
  SearchPath none(nullptr);
  ASSERT_EQ(none.GetCount(), 1);
  EXPECT_EQ(none.GetFolder(0), u"");
  std::u16string folder = u"\\a\\";
  // This constructor trims the caller's string in place, as the next check shows.
  SearchPath one(folder);
  EXPECT_EQ(folder, u"a");
  EXPECT_TRUE(one.Contains(u"a"));
}
