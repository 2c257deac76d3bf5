#include "lists/playback_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "recording/recording_core.h"

namespace {

using namespace recitara;

TEST(SplitPlayTime, WholeMinutesAndTheSecondsLeftOver) {
  struct Case {
    std::int64_t ms;
    int minutes;
    int seconds;
  };
  const Case cases[] = {
      {0, 0, 0},         {999, 0, 0},      {1000, 0, 1},        {59999, 0, 59},
      {60000, 1, 0},     {125400, 2, 5},   {3725000, 62, 5},  // not carried into hours
      {36000000, 600, 0}, {4294967295LL, 71582, 47},
      {std::int64_t{1} << 62, 2147483647, 27},  // minutes held at the largest int
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    const PlayTime t = SplitPlayTime(c.ms);
    EXPECT_EQ(t.minutes, c.minutes);
    EXPECT_EQ(t.seconds, c.seconds);
  }
}

TEST(ParseMciNumber, LeadingDigitsOrZero) {
  struct Case {
    const char* reply;
    std::int64_t value;
  };
  const Case cases[] = {{"1234", 1234}, {"", 0},      {"abc", 0},          {"0", 0}, {"42ms", 42},
                        {"-5", 0},      {" 7", 0},    {"3725000", 3725000}, {nullptr, 0},
                        {"99999999999999999999999", 999999999999999999LL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply ? c.reply : "(null)");
    EXPECT_EQ(ParseMciNumber(c.reply), c.value);
  }
}

TEST(Seek, TargetIsNeitherClampedNorTested) {
  EXPECT_EQ(SeekTarget(5000, -10000), -5000);
  EXPECT_EQ(SeekTarget(30000, -10000), 20000);
  EXPECT_EQ(SeekTarget(30000, 300000), 330000);
  EXPECT_EQ(MciSeekCommand(-5000), "seek Play to -5000");
  EXPECT_EQ(MciSeekCommand(0), "seek Play to 0");
}

TEST(Playback, EndIsPositionEqualToLength) {
  EXPECT_TRUE(PlaybackReachedEnd(5000, 5000));
  EXPECT_FALSE(PlaybackReachedEnd(5000, 4999));
  EXPECT_FALSE(PlaybackReachedEnd(5000, 0));
  EXPECT_TRUE(PlaybackReachedEnd(0, 0));
}

TEST(Playback, CommandStringsAndPaths) {
  EXPECT_EQ(MciOpenCommand("C:\\PROGRA~1\\a.wav"), "open \"C:\\PROGRA~1\\a.wav\" alias Play");
  EXPECT_EQ(RecordingPath("c:\\ProgramData\\Harrowfen\\Recitara", "a.wav"),
            "c:\\ProgramData\\Harrowfen\\Recitara\\a.wav");
}

TEST(SelectionAfterDelete, SamePlaceOrTheNewLast) {
  EXPECT_EQ(SelectionAfterDelete(1, 3), 1);  // a middle item: the next one moved in
  EXPECT_EQ(SelectionAfterDelete(3, 3), 2);  // the last: the new last
  EXPECT_EQ(SelectionAfterDelete(0, 0), -1); // the only one: nothing left
  EXPECT_EQ(SelectionAfterDelete(2, 3), 2);  // the file stayed: the same item again
}

TEST(FillNames, StopsAfterFiveHundredPerFill) {
  struct Case {
    int available;
    int expectAdded;
    int expectResult;
  };
  const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {499, 499, 0}, {500, 500, 1}, {600, 500, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    int served = 0;
    std::vector<std::string> added;
    const int result = FillNames(
        [&](std::string& name) {
          if (served == c.available) return false;
          name = "n" + std::to_string(served++);
          return true;
        },
        [&](const std::string& name) { added.push_back(name); });
    EXPECT_EQ(result, c.expectResult);
    ASSERT_EQ(static_cast<int>(added.size()), c.expectAdded);
    if (!added.empty()) {
      EXPECT_EQ(added.back(), "n" + std::to_string(c.expectAdded - 1));
    }
    // The search is not asked for more once the limit is reached.
    EXPECT_EQ(served, c.expectAdded);
  }
}

// Names as the recording jobs make them (Shift_JIS), without their folder.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }
std::string ClipTextName(int hour, int minute, int second) {
  return NameOf(recording::ClipTextOutputPath("c:\\data", {2026, 12, 18, hour, minute, second}));
}
std::string StampedName(int month, int day, int hour) {
  return NameOf(recording::TimeStampedOutputPath("c:\\data", "memo.txt", {2026, month, day, hour, 0, 0}));
}

TEST(RecordingOrder, EarlierNamesComeFirst) {
  struct Case {
    const char* label;
    std::string earlier;
    std::string later;
  };
  const Case cases[] = {
      {"seconds by value", ClipTextName(13, 27, 6), ClipTextName(13, 27, 23)},
      {"minutes by value", ClipTextName(13, 9, 59), ClipTextName(13, 10, 0)},
      {"hours by value", ClipTextName(9, 59, 59), ClipTextName(13, 0, 0)},
      {"months and days by value", StampedName(9, 30, 23), StampedName(12, 1, 0)},
      {"days by value", StampedName(12, 2, 0), StampedName(12, 10, 0)},
      {"tracks by value", "memo_2.wav", "memo_10.wav"},
      {"tracks with leading zeros", "memo_09.wav", "memo_10.wav"},
      {"leading zeros do not weigh", "a007.wav", "a8.wav"},
      {"numbers longer than any integer", "a99999999999999999999.wav", "a100000000000000000000.wav"},
      {"a shorter name that the other begins with", "memo.wav", "memo1.wav"},
      {"letters without regard to case", "Apple.wav", "banana.wav"},
      {"letters without regard to case, the other way", "apple.wav", "Banana.wav"},
      // 第２章 and 第１０章: full-width digits count by value too, and mixed with ASCII ones.
      {"full-width digits", "\x91\xE6\x82\x51\x8F\xCD.wav", "\x91\xE6\x82\x50\x82\x4F\x8F\xCD.wav"},
      {"full-width and ASCII digits", "\x91\xE6" "2\x8F\xCD.wav", "\x91\xE6\x82\x50\x82\x4F\x8F\xCD.wav"},
      // ア (83 41) before ャ (83 61): a trail byte in the range of ASCII letters is not folded.
      {"trail bytes are not letters", "\x83\x41y.wav", "\x83\x61x.wav"},
      // A lead byte takes the next byte with it even when that looks like a digit: 88 31 then
      // "99" stands before 88 32 then "0", though 99 would be more than 20.
      {"trail bytes are not digits", "\x88\x31" "99.wav", "\x88\x32" "0.wav"},
      // Half-width katakana are single bytes: ｱ2 before ｱ10.
      {"half-width katakana are single characters", "\xB1" "2.wav", "\xB1" "10.wav"},
      {"punctuation below digits stays before numbers", "a.wav", "a1.wav"},
      {"a number before characters above the digits", "a1.wav", "a_1.wav"},
      {"a full-width number stands where an ASCII one would", "a\x82\x50.wav", "a_.wav"},
      {"a lone lead byte at the end", "a", "a\x82"},
      // Equal by value: a fixed order all the same, and never both ways.
      {"equal numbers with leading zeros", "a01.wav", "a1.wav"},
      {"equal names but for case", "A.wav", "a.wav"},
      {"equal numbers in both forms", "a1.wav", "a\x82\x50.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_TRUE(RecordingNameBefore(c.earlier, c.later));
    EXPECT_FALSE(RecordingNameBefore(c.later, c.earlier));
    EXPECT_FALSE(RecordingNameBefore(c.earlier, c.earlier));
  }
}

// The names of a folder as the jobs leave it, in the order they were made.
std::vector<std::string> NamesInTheOrderMade() {
  std::vector<std::string> names;
  for (int hour : {9, 13})
    for (int minute : {5, 27})
      for (int second : {0, 6, 9, 23, 59}) names.push_back(ClipTextName(hour, minute, second));
  names.push_back("memo.wav");
  for (std::size_t k = 1; k <= 12; ++k) names.push_back(NameOf(recording::TrackPath("c:\\data\\memo.wav", k, 12)));
  return names;
}

TEST(RecordingOrder, AShuffledFolderSortsIntoTheOrderOfMaking) {
  const std::vector<std::string> made = NamesInTheOrderMade();
  std::vector<std::string> names = made;
  std::mt19937 shuffle(22);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(names.begin(), names.end(), shuffle);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return RecordingNameBefore(a, b);
    });
    EXPECT_EQ(names, made);
  }
}

// std::sort and the list's insertion both need a strict weak order: checked over names that
// mix every kind of character the order treats apart.
TEST(RecordingOrder, IsAStrictWeakOrder) {
  std::vector<std::string> names = {"a",      "A",      "a1",         "a01",        "a\x82\x50", "a\x82\x4F\x82\x50",
                                    "a_",     "a.",     "a\x83\x41", "a\x83\x61", "a\xB1",     "a\x82",
                                    "a10",    "a9",     "a\x82\x58", "ab",         "aB",         "a1b",
                                    "a1\x83\x41", "", "0", "00", "\x82\x4F"};
  const auto before = [](const std::string& a, const std::string& b) { return RecordingNameBefore(a, b); };
  for (const std::string& a : names) {
    EXPECT_FALSE(before(a, a)) << a;
    for (const std::string& b : names) {
      EXPECT_FALSE(before(a, b) && before(b, a)) << a << " " << b;
      for (const std::string& c : names) {
        EXPECT_FALSE(before(a, b) && before(b, c) && !before(a, c)) << a << " " << b << " " << c;
        // Incomparability is transitive too.
        const bool abTied = !before(a, b) && !before(b, a);
        const bool bcTied = !before(b, c) && !before(c, b);
        EXPECT_FALSE(abTied && bcTied && (before(a, c) || before(c, a))) << a << " " << b << " " << c;
      }
    }
  }
}

TEST(RecordingOrder, EachNameIsInsertedAfterEveryNameThatDoesNotComeAfterIt) {
  const std::vector<std::string> made = NamesInTheOrderMade();
  std::vector<std::string> order = made;
  std::mt19937 shuffle(3);
  std::shuffle(order.begin(), order.end(), shuffle);
  std::vector<std::string> list;
  for (const std::string& name : order) {
    const std::size_t at =
        RecordingInsertPosition(list.size(), [&](std::size_t i) { return list.at(i); }, name);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), name);
  }
  EXPECT_EQ(list, made);

  const std::vector<std::string> three = {"a1.wav", "a2.wav", "a10.wav"};
  const auto itemAt = [&](std::size_t i) { return three.at(i); };
  EXPECT_EQ(RecordingInsertPosition(0, itemAt, "a5.wav"), 0u);
  EXPECT_EQ(RecordingInsertPosition(3, itemAt, "a0.wav"), 0u);
  EXPECT_EQ(RecordingInsertPosition(3, itemAt, "a5.wav"), 2u);
  EXPECT_EQ(RecordingInsertPosition(3, itemAt, "a2.wav"), 2u);  // after its equal
  EXPECT_EQ(RecordingInsertPosition(3, itemAt, "a11.wav"), 3u);
}

}  // namespace
