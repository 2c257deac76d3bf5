#include "shell/settings_core.h"

namespace recitara {

namespace {

const std::array<SettingSpec, kSettingCount> kTable{{
    {Setting::UpdateCheck, "Opetion1", 1},
    {Setting::RemoveRecorded, "Opetion2", 0},
    {Setting::ShowFullPath, "Opetion3", 1},
    // Added after the first release: a key written before has none of these, and reads the default.
    {Setting::AozoraCleanup, "Opetion4", 1},  // 1: Aozora Bunko notation is cleaned up
    {Setting::AozoraRuby, "Opetion5", 0},     // 0: a ruby's reading is spoken, 1: its base text
    {Setting::RecordingSplit, "Opetion6", 0},  // 0: each text is one file; see SplitPositionFromStored
    {Setting::RecordingForm, "Opetion7", 0},     // 0: sound files, 1: a talking book
    {Setting::RecordingWorkers, "Opetion8", 0},  // 0: as many as the processors; see WorkersFromStored
    {Setting::CharCode, "Opetion11", 0},
    {Setting::Voice1Name, "Opetion12", 0},
    {Setting::Voice1Volume, "Opetion13", 10},
    {Setting::Voice1Rate, "Opetion14", 10},
    {Setting::Voice1Pitch, "Opetion15", 10},
    {Setting::Quality, "Opetion16", 9},
    {Setting::Reserved17, "Opetion17", 0},
    {Setting::Reserved18, "Opetion18", 0},
    {Setting::FeedbackEngine, "Opetion21", 0},
    {Setting::FeedbackVoice, "Opetion22", 0},
    {Setting::FeedbackVolume, "Opetion23", 10},
    {Setting::FeedbackRate, "Opetion24", 10},
    {Setting::FeedbackPitch, "Opetion25", 10},
    {Setting::Voice2Use, "Opetion26", 0},
    {Setting::Voice2Name, "Opetion27", 0},
    {Setting::Voice2Volume, "Opetion28", 10},
    {Setting::Voice2Rate, "Opetion29", 10},
    {Setting::Voice2Pitch, "Opetion30", 10},
}};

// The rows of the "同時に録音する数" box, in order: what each stores.
constexpr std::int32_t kWorkersRows[kWorkersRowCount] = {0, 1, 2, 3, 4, 6, 8};

}  // namespace

const std::array<SettingSpec, kSettingCount>& SettingsTable() { return kTable; }

const SettingSpec& SpecOf(Setting setting) { return kTable[static_cast<int>(setting)]; }

std::int32_t ValueOrDefault(Setting setting, const StoredValue& stored) {
  if (stored.found && stored.type == kRegDwordType && stored.size == 4) return stored.value;
  return SpecOf(setting).defaultValue;
}

SettingsValues DefaultSettingsValues() {
  SettingsValues values{};
  for (const SettingSpec& row : kTable) Set(values, row.setting, row.defaultValue);
  return values;
}

int QualityIndexFromStored(std::int32_t value) {
  return static_cast<std::uint32_t>(value) > 10u ? kQualityFallback : value;
}

int WorkersRowValue(int row) { return row >= 0 && row < kWorkersRowCount ? kWorkersRows[row] : -1; }

int WorkersRowOfStored(std::int32_t value) {
  for (int row = 0; row < kWorkersRowCount; ++row)
    if (kWorkersRows[row] == value) return row;
  return 0;
}

int WorkersFromStored(std::int32_t value) { return kWorkersRows[WorkersRowOfStored(value)]; }

std::string PercentRowText(int row) { return std::to_string(row * 5) + "%"; }

}  // namespace recitara
