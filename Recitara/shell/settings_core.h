// The stored settings as plain data: value names, defaults and the rules that turn a stored
// value into what the program uses. No platform calls; the registry half is settings.cpp.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "value_scales.h"

namespace recitara {

// Every stored value, in the order in which the key is written and read.
enum class Setting : int {
  UpdateCheck,     // "Opetion1"
  RemoveRecorded,  // "Opetion2"
  ShowFullPath,    // "Opetion3"
  AozoraCleanup,   // "Opetion4"
  AozoraRuby,      // "Opetion5"
  RecordingSplit,  // "Opetion6"
  RecordingForm,   // "Opetion7"
  RecordingWorkers,  // "Opetion8"
  CharCode,        // "Opetion11"
  Voice1Name,      // "Opetion12"
  Voice1Volume,    // "Opetion13"
  Voice1Rate,      // "Opetion14"
  Voice1Pitch,     // "Opetion15"
  Quality,         // "Opetion16"
  Reserved17,      // "Opetion17"
  Reserved18,      // "Opetion18"
  FeedbackEngine,  // "Opetion21"
  FeedbackVoice,   // "Opetion22"
  FeedbackVolume,  // "Opetion23"
  FeedbackRate,    // "Opetion24"
  FeedbackPitch,   // "Opetion25"
  Voice2Use,       // "Opetion26"
  Voice2Name,      // "Opetion27"
  Voice2Volume,    // "Opetion28"
  Voice2Rate,      // "Opetion29"
  Voice2Pitch,     // "Opetion30"
};
inline constexpr int kSettingCount = 26;

struct SettingSpec {
  Setting setting;
  const char* name;
  std::int32_t defaultValue;
};

// Table order is write order and read order.
const std::array<SettingSpec, kSettingCount>& SettingsTable();
const SettingSpec& SpecOf(Setting setting);

// One registry read as it came back: whether the value was there, its type code and size.
struct StoredValue {
  bool found = false;
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  std::int32_t value = 0;
};
inline constexpr std::uint32_t kRegDwordType = 4;  // REG_DWORD

// Only a 4-byte REG_DWORD counts as stored; anything else (missing, another type, another
// size) yields the table's default, so a damaged key never leaves a setting undefined.
std::int32_t ValueOrDefault(Setting setting, const StoredValue& stored);

// Every value, indexed by Setting.
using SettingsValues = std::array<std::int32_t, kSettingCount>;
SettingsValues DefaultSettingsValues();
inline std::int32_t Get(const SettingsValues& values, Setting s) { return values[static_cast<int>(s)]; }
inline void Set(SettingsValues& values, Setting s, std::int32_t v) { values[static_cast<int>(s)] = v; }

// A yes/no value is on only when it is exactly 1.
inline int FlagFromStored(std::int32_t value) { return value == 1 ? 1 : 0; }

// The quality box has 11 rows; anything above 10 taken as unsigned (so every negative value
// too) falls back to row 9. It is the only clamped value.
inline constexpr int kQualityRowCount = 11;
inline constexpr int kQualityFallback = 9;
int QualityIndexFromStored(std::int32_t value);

// How a recording is cut into tracks: the row of the option dialog's box is the stored value
// (what each row cuts is the recording core's, recording/job_settings.h). A value outside the
// rows (a damaged or newer key) reads as the first row, unsplit, rather than guess at a length.
inline constexpr int kSplitRowCount = 6;
inline int SplitPositionFromStored(std::int32_t value) { return value >= 0 && value < kSplitRowCount ? value : 0; }

// What a job makes of each text: the row of the "録音の形式" box, 0 sound files, 1 a talking
// book. Anything else reads as sound files, the form every key before the setting made.
inline int RecordingFormFromStored(std::int32_t value) { return value == 1 ? 1 : 0; }

// How many tracks a job records at once: the "同時に録音する数" box's rows store 0 (as many as
// the machine has processors, which the recording core decides) or the number itself. A value
// that is no row's (5, 9, a damaged key) reads as 0.
inline constexpr int kWorkersRowCount = 7;
int WorkersRowValue(int row);  // -1 for no row
int WorkersFromStored(std::int32_t value);
int WorkersRowOfStored(std::int32_t value);

// The 21 rows of a volume, rate or pitch box: row i reads 5*i followed by "%".
inline constexpr int kPercentRowCount = 21;
std::string PercentRowText(int row);

}  // namespace recitara
