#include "feedback/spoken_feedback_core.h"

#include <gtest/gtest.h>

using recitara::FeedbackPath;

TEST(FeedbackPathFor, EachEngineValueTakesItsPath) {
  const std::pair<int, FeedbackPath> cases[] = {
      {0, FeedbackPath::Silent}, {1, FeedbackPath::Sapi},    {2, FeedbackPath::PcTalker},
      {3, FeedbackPath::Nvda},   {4, FeedbackPath::Silent},  {-1, FeedbackPath::Silent},
  };
  for (const auto& [engine, path] : cases) EXPECT_EQ(recitara::FeedbackPathFor(engine), path) << engine;
}

TEST(SapiSettingsFor, DialogPositionsBecomeSapiValues) {
  const recitara::SapiVoiceSettings s = recitara::SapiSettingsFor(2, 20, 0, 15);
  EXPECT_EQ(s.voice, 2);
  EXPECT_EQ(s.volume, 100);
  EXPECT_EQ(s.rate, -10);
  EXPECT_EQ(s.pitch, 5);
  const recitara::SapiVoiceSettings d = recitara::SapiSettingsFor(0, 10, 10, 10);
  EXPECT_EQ(d.volume, 50);
  EXPECT_EQ(d.rate, 0);
  EXPECT_EQ(d.pitch, 0);
}

TEST(PausesAfter, OnlyTextThatWasHandedOverIsWaitedFor) {
  EXPECT_TRUE(recitara::PausesAfter(FeedbackPath::Sapi, true));
  EXPECT_TRUE(recitara::PausesAfter(FeedbackPath::PcTalker, true));
  EXPECT_TRUE(recitara::PausesAfter(FeedbackPath::Nvda, true));
  EXPECT_FALSE(recitara::PausesAfter(FeedbackPath::PcTalker, false)) << "PC-Talker not running";
  EXPECT_FALSE(recitara::PausesAfter(FeedbackPath::Nvda, false)) << "no NVDA client";
  EXPECT_FALSE(recitara::PausesAfter(FeedbackPath::Silent, true));
}

TEST(WideBufferUnits, EveryByteAndTheTerminatorFit) {
  EXPECT_GE(recitara::WideBufferUnits(0), 1u);
  for (size_t n : {1u, 2u, 21u, 10240u, 50000u}) EXPECT_GE(recitara::WideBufferUnits(n), n + 1) << n;
}

TEST(PauseMilliseconds, NegativeMeansNone) {
  EXPECT_EQ(recitara::PauseMilliseconds(2000), 2000ul);
  EXPECT_EQ(recitara::PauseMilliseconds(0), 0ul);
  EXPECT_EQ(recitara::PauseMilliseconds(-5), 0ul);
}

TEST(FillPlaceholders, FillsTwoPlaceholdersInOrderAndLeavesTheRest) {
  // "%d項目中%d項目目" and "%d分%d秒" as Shift_JIS bytes.
  const std::string count = "%d\x8d\x80\x96\xda\x92\x86%d\x8d\x80\x96\xda\x96\xda";
  const std::string time = "%d\x95\xaa%d\x95\x62";
  const struct {
    std::string format;
    int first, second;
    std::string expected;
  } cases[] = {
      {count, 12, 3, "12\x8d\x80\x96\xda\x92\x86" "3\x8d\x80\x96\xda\x96\xda"},
      {time, 62, 5, "62\x95\xaa" "5\x95\x62"},
      {time, 0, 0, "0\x95\xaa" "0\x95\x62"},
      {time, -1, 7, "-1\x95\xaa" "7\x95\x62"},
      {"no placeholder", 1, 2, "no placeholder"},
      {"%d", 4, 5, "4"},
      {"%d %d %d", 1, 2, "1 2 %d"},
      {"100%", 1, 2, "100%"},
      {"", 1, 2, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(recitara::FillPlaceholders(c.format, c.first, c.second), c.expected) << c.format;
}
