#include "shell/settings_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using recitara::Setting;
using recitara::StoredValue;

TEST(SettingsTable, NamesDefaultsAndOrderAreTheStoredOnes) {
  struct Expected {
    const char* name;
    int defaultValue;
  };
  const std::vector<Expected> expected = {
      {"Opetion1", 1},   {"Opetion2", 0},   {"Opetion3", 1},   {"Opetion4", 1},   {"Opetion5", 0},   {"Opetion6", 0},   {"Opetion7", 0},   {"Opetion8", 0},   {"Opetion11", 0},  {"Opetion12", 0},
      {"Opetion13", 10}, {"Opetion14", 10}, {"Opetion15", 10}, {"Opetion16", 9},  {"Opetion17", 0},
      {"Opetion18", 0},  {"Opetion21", 0},  {"Opetion22", 0},  {"Opetion23", 10}, {"Opetion24", 10},
      {"Opetion25", 10}, {"Opetion26", 0},  {"Opetion27", 0},  {"Opetion28", 10}, {"Opetion29", 10},
      {"Opetion30", 10},
  };
  const auto& table = recitara::SettingsTable();
  ASSERT_EQ(table.size(), expected.size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(table[i].name), expected[i].name);
    EXPECT_EQ(table[i].defaultValue, expected[i].defaultValue);
    EXPECT_EQ(static_cast<size_t>(table[i].setting), i) << "the enum indexes the table";
    EXPECT_EQ(&recitara::SpecOf(table[i].setting), &table[i]);
  }
}

TEST(SettingsTable, DefaultValuesFollowTheTable) {
  const recitara::SettingsValues values = recitara::DefaultSettingsValues();
  EXPECT_EQ(recitara::Get(values, Setting::UpdateCheck), 1);
  EXPECT_EQ(recitara::Get(values, Setting::Quality), 9);
  EXPECT_EQ(recitara::Get(values, Setting::FeedbackEngine), 0);
  EXPECT_EQ(recitara::Get(values, Setting::Voice2Pitch), 10);
}

TEST(ValueOrDefault, OnlyAFourByteDwordCountsAsStored) {
  struct Case {
    const char* what;
    StoredValue stored;
    int expected;
  };
  const Case cases[] = {
      {"a stored dword", {true, 4, 4, 7}, 7},
      {"a stored negative dword", {true, 4, 4, -1}, -1},
      {"a stored zero", {true, 4, 4, 0}, 0},
      {"missing", {false, 0, 0, 7}, 10},
      {"a string value", {true, 1, 4, 7}, 10},
      {"binary of four bytes", {true, 3, 4, 7}, 10},
      {"a big-endian dword", {true, 5, 4, 7}, 10},
      {"a qword", {true, 11, 8, 7}, 10},
      {"a dword of two bytes", {true, 4, 2, 7}, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recitara::ValueOrDefault(Setting::Voice1Volume, c.stored), c.expected) << c.what;
  }
  EXPECT_EQ(recitara::ValueOrDefault(Setting::UpdateCheck, {}), 1);
  EXPECT_EQ(recitara::ValueOrDefault(Setting::Quality, {}), 9);
}

TEST(QualityIndexFromStored, AboveTenAsUnsignedFallsBackToNine) {
  const std::pair<int, int> cases[] = {
      {0, 0}, {9, 9}, {10, 10}, {11, 9}, {-1, 9}, {INT32_MIN, 9}, {INT32_MAX, 9},
  };
  for (const auto& [stored, row] : cases) EXPECT_EQ(recitara::QualityIndexFromStored(stored), row) << stored;
}

TEST(FlagFromStored, OnlyOneIsOn) {
  EXPECT_EQ(recitara::FlagFromStored(1), 1);
  EXPECT_EQ(recitara::FlagFromStored(0), 0);
  EXPECT_EQ(recitara::FlagFromStored(2), 0);
  EXPECT_EQ(recitara::FlagFromStored(-1), 0);
}

// Every row of the split box, and the values around them: a stored value that is no row
// (a damaged key, or one written by a later version with more rows) reads as the first row.
TEST(RecordingSplit, StoredValueAndRow) {
  struct Case {
    std::int32_t stored;
    int row;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 0}, {-1, 0}, {INT32_MAX, 0}, {INT32_MIN, 0}};
  for (const Case& c : cases) EXPECT_EQ(recitara::SplitPositionFromStored(c.stored), c.row) << c.stored;
  EXPECT_EQ(recitara::kSplitRowCount, 6);
  EXPECT_EQ(recitara::ValueOrDefault(Setting::RecordingSplit, {}), 0) << "a key from before the setting";
}

// The form box has two rows; only 1 makes books, so a damaged key or one from before the
// setting records sound files as every earlier version did.
TEST(RecordingForm, OnlyOneMakesBooks) {
  const std::pair<std::int32_t, int> cases[] = {{0, 0}, {1, 1}, {2, 0}, {-1, 0}, {INT32_MAX, 0}, {INT32_MIN, 0}};
  for (const auto& [stored, form] : cases) EXPECT_EQ(recitara::RecordingFormFromStored(stored), form) << stored;
  EXPECT_EQ(recitara::ValueOrDefault(Setting::RecordingForm, {}), 0) << "a key from before the setting";
}

// The workers box stores 0 for 自動 and the number for the others; a number that is no row's
// (5, 7, 9 and beyond, negatives) reads as 自動, never as a count the box cannot show.
TEST(RecordingWorkers, StoredValuesAndRows) {
  struct Case {
    std::int32_t stored;
    int value, row;
  };
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 0, 0},
                        {6, 6, 5}, {7, 0, 0}, {8, 8, 6}, {9, 0, 0}, {16, 0, 0}, {-1, 0, 0},
                        {INT32_MAX, 0, 0}, {INT32_MIN, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(recitara::WorkersFromStored(c.stored), c.value) << c.stored;
    EXPECT_EQ(recitara::WorkersRowOfStored(c.stored), c.row) << c.stored;
  }
  ASSERT_EQ(recitara::kWorkersRowCount, 7);
  const int rowValues[] = {0, 1, 2, 3, 4, 6, 8};
  for (int row = 0; row < recitara::kWorkersRowCount; ++row) {
    EXPECT_EQ(recitara::WorkersRowValue(row), rowValues[row]) << row;
    EXPECT_EQ(recitara::WorkersRowOfStored(rowValues[row]), row) << "a row's value reads back as that row";
  }
  EXPECT_EQ(recitara::WorkersRowValue(-1), -1) << "no selection";
  EXPECT_EQ(recitara::WorkersRowValue(7), -1);
  EXPECT_EQ(recitara::ValueOrDefault(Setting::RecordingWorkers, {}), 0) << "a key from before the setting";
}

TEST(PercentRows, TwentyOneRowsInStepsOfFive) {
  EXPECT_EQ(recitara::kPercentRowCount, 21);
  EXPECT_EQ(recitara::PercentRowText(0), "0%");
  EXPECT_EQ(recitara::PercentRowText(1), "5%");
  EXPECT_EQ(recitara::PercentRowText(10), "50%");
  EXPECT_EQ(recitara::PercentRowText(19), "95%");
  EXPECT_EQ(recitara::PercentRowText(20), "100%");
}

TEST(ValueScales, IndexMapsToSpeechParameters) {
  EXPECT_EQ(recitara::VolumeFromIndex(0), 0);
  EXPECT_EQ(recitara::VolumeFromIndex(10), 50);
  EXPECT_EQ(recitara::VolumeFromIndex(20), 100);
  EXPECT_EQ(recitara::RateFromIndex(0), -10);
  EXPECT_EQ(recitara::RateFromIndex(10), 0);
  EXPECT_EQ(recitara::RateFromIndex(20), 10);
  EXPECT_EQ(recitara::PitchFromIndex(3), -7);
}
