#include "lists/playback_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
