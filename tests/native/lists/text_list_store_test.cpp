#include "lists/text_list_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using recitara::ParseChosenFiles;
using recitara::TextEntry;
using recitara::TextListStore;

// A dialog result as the bytes the dialog writes, zeros included.
struct DialogResult {
  std::string bytes;
  std::size_t fileOffset;
  std::string title;
};

std::vector<std::pair<std::string, std::string>> Pairs(const std::vector<TextEntry>& entries) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const TextEntry& e : entries) out.emplace_back(e.fullPath, e.fileName);
  return out;
}

struct ParseCase {
  const char* label;
  DialogResult result;
  std::vector<std::pair<std::string, std::string>> expected;
};

TEST(ParseChosenFiles, TellsOneFileFromSeveralByTheDialogsOwnResult) {
  using std::string;
  const std::vector<ParseCase> cases = {
      {"one file", {string("C:\\texts\\a.txt\0", 15), 9, "a.txt"}, {{"C:\\texts\\a.txt", "a.txt"}}},
      {"two files in dialog order",
       {string("C:\\texts\0b.txt\0a.txt\0\0", 23), 9, ""},
       {{"C:\\texts\\b.txt", "b.txt"}, {"C:\\texts\\a.txt", "a.txt"}}},
      {"several files in a drive's root keep the doubled backslash",
       {string("C:\\\0a.txt\0b.rtf\0\0", 17), 4, ""},
       {{"C:\\\\a.txt", "a.txt"}, {"C:\\\\b.rtf", "b.rtf"}}},
      {"one file in a drive's root", {string("C:\\a.txt\0", 9), 3, "a.txt"}, {{"C:\\a.txt", "a.txt"}}},
      {"a folder whose name holds a dot",
       {string("C:\\v1.2\0a.txt\0b.txt\0\0", 22), 8, ""},
       {{"C:\\v1.2\\a.txt", "a.txt"}, {"C:\\v1.2\\b.txt", "b.txt"}}},
      {"one file without a dot", {string("C:\\texts\\README\0", 16), 9, "README"}, {{"C:\\texts\\README", "README"}}},
      {"one file in a dotted folder, the title missing",
       {string("C:\\v1.2\\notes\0", 14), 8, ""},
       {{"C:\\v1.2\\notes", "notes"}}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Stale bytes of an earlier, longer choice stand behind the result: never cleared.
    std::string buffer = c.result.bytes + std::string("old\\stale.txt\0x\0\0", 18);
    EXPECT_EQ(Pairs(ParseChosenFiles(buffer.data(), buffer.size(), c.result.fileOffset, c.result.title.c_str())),
              c.expected);
  }
}

TEST(ParseChosenFiles, KeepsShiftJisBytesAsTheyAre) {
  // "資料" (Shift_JIS 8E 91 97 BF) as a folder, "あ.txt" (82 A0) as a name.
  const std::string buffer("C:\\\x8e\x91\x97\xbf\0\x82\xa0.txt\0\0", 15);
  const auto chosen = ParseChosenFiles(buffer.data(), buffer.size(), 8, "");
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].fullPath, "C:\\\x8e\x91\x97\xbf\\\x82\xa0.txt");
  EXPECT_EQ(chosen[0].fileName, "\x82\xa0.txt");
}

TEST(ParseChosenFiles, ReadsNothingBeyondTheBuffer) {
  // A malformed result without its closing zeros: the names are cut at the end of the buffer.
  const std::string buffer("C:\\d\0a.txt\0bb", 13);
  const auto chosen = ParseChosenFiles(buffer.data(), buffer.size(), 5, "");
  EXPECT_EQ(Pairs(chosen), (std::vector<std::pair<std::string, std::string>>{{"C:\\d\\a.txt", "a.txt"},
                                                                              {"C:\\d\\bb", "bb"}}));
  EXPECT_TRUE(ParseChosenFiles(buffer.data(), buffer.size(), 13, "").empty());
  EXPECT_TRUE(ParseChosenFiles(buffer.data(), buffer.size(), 0, "").empty());
  EXPECT_TRUE(ParseChosenFiles(nullptr, 0, 0, "").empty());
  const std::string empty("\0\0", 2);
  EXPECT_TRUE(ParseChosenFiles(empty.data(), empty.size(), 1, "").empty());
}

TEST(ParseChosenFiles, HandlesOneHundredFullLengthNames) {
  const std::string folder = "C:\\" + std::string(200, 'd');
  std::string buffer = folder + '\0';
  for (int i = 0; i < 100; ++i) {
    std::string name = std::to_string(1000 + i) + std::string(50, 'n') + ".txt";
    buffer += name + '\0';
  }
  buffer += '\0';
  const auto chosen = ParseChosenFiles(buffer.data(), buffer.size(), folder.size() + 1, "");
  ASSERT_EQ(chosen.size(), 100u);
  EXPECT_EQ(chosen[99].fullPath, folder + "\\1099" + std::string(50, 'n') + ".txt");
}

std::vector<TextEntry> Entries(int from, int count) {
  std::vector<TextEntry> out;
  for (int i = from; i < from + count; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    out.push_back({"C:\\t\\" + name, name});
  }
  return out;
}

struct CapCase {
  int existing;
  int chosen;
  int expectAdded;
  bool expectOverflow;
};

TEST(TextListStore, KeepsAtMostOneHundredEntriesAndDropsTheLastChosen) {
  const CapCase cases[] = {
      {0, 1, 1, false}, {99, 3, 1, true}, {97, 3, 3, false}, {0, 100, 100, false},
      {100, 1, 0, true}, {50, 100, 50, true}, {0, 0, 0, false},
  };
  for (const CapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.existing << " existing + " << c.chosen << " chosen");
    TextListStore store;
    store.Add(Entries(0, c.existing));
    const auto result = store.Add(Entries(1000, c.chosen));
    EXPECT_EQ(result.added, c.expectAdded);
    EXPECT_EQ(result.overflow, c.expectOverflow);
    EXPECT_EQ(store.count(), c.existing + c.expectAdded);
    if (c.expectAdded > 0) {
      EXPECT_EQ(store.at(store.count() - 1).fileName, "f" + std::to_string(1000 + c.expectAdded - 1) + ".txt");
    }
  }
}

TEST(TextListStore, DisplaysFullPathOrFileName) {
  TextListStore store;
  store.Add({{"C:\\texts\\a.txt", "a.txt"}});
  EXPECT_EQ(store.DisplayText(0, true), "C:\\texts\\a.txt");
  EXPECT_EQ(store.DisplayText(0, false), "a.txt");
}

struct RemoveCase {
  const char* label;
  int count;
  int remove;
  int expectSelected;
  std::vector<std::string> expectNames;
};

TEST(TextListStore, RemovalSelectsTheEntryThatMovedInOrTheOneBefore) {
  const RemoveCase cases[] = {
      {"the last", 3, 2, 1, {"f0.txt", "f1.txt"}},
      {"a middle one", 3, 1, 1, {"f0.txt", "f2.txt"}},
      {"the first", 3, 0, 0, {"f1.txt", "f2.txt"}},
      {"the only one", 1, 0, -1, {}},
      {"outside the entries", 2, 2, -1, {"f0.txt", "f1.txt"}},
      {"no selection", 2, -1, -1, {"f0.txt", "f1.txt"}},
  };
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(c.label);
    TextListStore store;
    store.Add(Entries(0, c.count));
    EXPECT_EQ(store.Remove(c.remove), c.expectSelected);
    std::vector<std::string> names;
    for (int i = 0; i < store.count(); ++i) names.push_back(store.at(i).fileName);
    EXPECT_EQ(names, c.expectNames);
    // Full path and name stay paired after the shift.
    for (int i = 0; i < store.count(); ++i) EXPECT_EQ(store.at(i).fullPath, "C:\\t\\" + store.at(i).fileName);
  }
}

TEST(TextListStore, TruncateFollowsAListThatWasEmptiedElsewhere) {
  TextListStore store;
  store.Add(Entries(0, 5));
  store.Truncate(7);
  EXPECT_EQ(store.count(), 5);
  store.Truncate(2);
  EXPECT_EQ(store.count(), 2);
  store.Truncate(-1);
  EXPECT_EQ(store.count(), 0);
  store.Add(Entries(10, 1));
  EXPECT_EQ(store.at(0).fileName, "f10.txt");
}

}  // namespace
