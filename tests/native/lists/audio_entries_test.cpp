#include "lists/audio_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lists/playback_core.h"

namespace {

using namespace recitara;

// Shift_JIS, as the list holds names.
const std::string kMark = "\x81\x6D" "DAISY" "\x90\x7D\x8F\x91\x81\x6E";  // ［DAISY図書］
const std::string kGojo = "\x8C\xE5\x8F\xF2\x8F\x6F\x90\xA2";             // 悟浄出世
// （2027年1月3日10時5分7秒）
std::string Stamp(int second) {
  return "\x81\x69" "2027\x94\x4E" "1\x8C\x8E" "3\x93\xFA" "10\x8E\x9E" "5\x95\xAA" + std::to_string(second) +
         "\x95\x62\x81\x6A";
}

TEST(BookEntry, TheMarkingIsTheProgramsOwn) { EXPECT_EQ(std::string(kBookMarking), kMark); }

// Each folder name gives an entry that gives the folder back, and only book entries give one.
TEST(BookEntry, FolderAndEntryMapBothWays) {
  const std::string folders[] = {
      kGojo,
      kGojo + Stamp(7),
      "memo",
      "a",
      kMark,                          // a folder named like the marking alone
      "x" + kMark,                    // a folder whose name ends with the marking
      "x" + kMark + kMark,            // and with it twice
      "memo.wav",                     // a folder named like a recording
      "\x88\x81" "mDAISY",            // a trail byte 81 before "m": no "［" in it
  };
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    const std::string entry = BookEntryText(folder);
    EXPECT_EQ(entry, folder + kMark);
    EXPECT_EQ(BookFolderOfEntry(entry), folder);
    EXPECT_FALSE(ListsAsRecordingFile(entry));
  }
}

TEST(BookEntry, FileEntriesAndOtherTextsAreNoBooks) {
  const std::string texts[] = {
      "memo.wav",
      kGojo + Stamp(7) + ".mp3",
      "",
      kMark,                                   // the marking alone names no folder
      kMark + ".wav",                          // a file that holds the marking, then its extension
      "x" + kMark.substr(0, kMark.size() - 1), // the marking cut short
      "x\x81\x6D" "daisy\x90\x7D\x8F\x91\x81\x6E",  // another case is another text
      // The marking's bytes, but its first byte is the trail of 88 81: the text ends with
      // "mDAISY図書］", not with "［DAISY図書］".
      "\x88" + kMark,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(BookFolderOfEntry(text), std::nullopt);
  }
  EXPECT_TRUE(ListsAsRecordingFile("memo.wav"));
  EXPECT_TRUE(ListsAsRecordingFile("\x88" + kMark));
  // Only a short-name match brings such a file to a fill; listed, it would read as a book.
  EXPECT_FALSE(ListsAsRecordingFile("x.wav" + kMark));
}

TEST(BookEntry, WhichFoldersAreListed) {
  struct Case {
    std::string folder;
    bool reparsePoint;
    bool navigation;
    bool listed;
  };
  const Case cases[] = {
      {kGojo, false, true, true},
      {kGojo + Stamp(7), false, true, true},
      {kGojo, false, false, false},               // no ncc.html
      {kGojo, true, true, false},                 // a link to a folder elsewhere
      {kGojo + ".tmp", false, true, false},       // still being made
      {kGojo + Stamp(7) + ".tmp", false, true, false},
      {"memo.TMP", false, true, false},
      {"memo.Tmp", false, true, false},
      {"memo.tmp.old", false, true, true},        // not being made by that name
      {"memo.tm", false, true, true},
      {".tmp", false, true, false},
      {"tmp", false, true, true},
      {".", false, true, false},                  // the data folder itself
      {"..", false, true, false},                 // its parent
      {"", false, true, false},
      // "．ｔｍｐ" in full-width letters is no extension.
      {"memo\x81\x44\x82\x94\x82\x8D\x82\x90", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(ListsAsBook(c.folder, c.reparsePoint, c.navigation), c.listed);
  }
}

// Entries as the list holds them, in the order it shows them.
std::vector<std::string> EntriesInOrder() {
  const std::string g = kGojo;
  return {
      "ClipText.wav",
      BookEntryText("memo"),  // a book stands just before the recording of its name
      "memo.wav",
      BookEntryText("memo.wav"),  // a folder named like the file: after the file
      "memo1.wav",                // a number before "_" and "（", as for recordings
      "memo_2.wav",
      "memo_10.wav",
      BookEntryText("memo" + Stamp(6)),
      "memo" + Stamp(6) + ".mp3",
      "memo" + Stamp(23) + ".wav",
      BookEntryText("memo" + Stamp(59)),
      BookEntryText(g),
      g + ".wav",
      BookEntryText(g + Stamp(7)),
      BookEntryText(g + Stamp(7) + kMark),  // a folder whose own name ends with the marking
      BookEntryText(g + Stamp(8)),
      g + Stamp(9) + ".wav",
  };
}

TEST(AudioEntryOrder, BooksStandAmongTheRecordingsByTheirFolderNames) {
  const std::vector<std::string> expected = EntriesInOrder();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    for (std::size_t j = 0; j < expected.size(); ++j) {
      EXPECT_EQ(AudioEntryBefore(expected[i], expected[j]), i < j) << expected[i] << " / " << expected[j];
    }
  }
  // For recordings alone the order is the recordings' own.
  EXPECT_TRUE(AudioEntryBefore("memo_2.wav", "memo_10.wav"));
  EXPECT_FALSE(AudioEntryBefore("memo_10.wav", "memo_2.wav"));
}

TEST(AudioEntryOrder, TheListInsertsEveryEntryWhereTheOrderPutsIt) {
  const std::vector<std::string> expected = EntriesInOrder();
  std::vector<std::string> order = expected;
  std::mt19937 shuffle(7);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(order.begin(), order.end(), shuffle);
    std::vector<std::string> list;
    for (const std::string& entry : order) {
      const std::size_t at = RecordingInsertPosition(list.size(), [&](std::size_t i) { return list.at(i); }, entry);
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), entry);
    }
    EXPECT_EQ(list, expected);
  }
}

}  // namespace
