// The settings key through the real main window: first start, later starts, the values that
// a damaged key holds, and what a normal exit stores.
#include <gtest/gtest.h>

#include <string>

#include "resources/resource.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "message_box_watch.h"
#include "win_test_support.h"

using namespace testing_support;

namespace {

// The two arrays are parallel: entry i of kDefaults is the value expected for name i. The
// numbering has gaps (no 9, 10, 19 or 20), so a position is not the number in the name;
// "Opetion16" sits at index 13 and its default is 9. A new setting needs an entry at the same
// place in both, and the static_assert catches only a difference in length, not in order.
const char* const kAllValues[] = {"Opetion1",  "Opetion2",  "Opetion3",  "Opetion4",  "Opetion5",  "Opetion6",
                                  "Opetion7",  "Opetion8",  "Opetion11", "Opetion12", "Opetion13", "Opetion14", "Opetion15", "Opetion16",
                                  "Opetion17", "Opetion18", "Opetion21", "Opetion22", "Opetion23", "Opetion24",
                                  "Opetion25", "Opetion26", "Opetion27", "Opetion28", "Opetion29", "Opetion30"};
const int kDefaults[] = {1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 10, 10, 10, 9, 0, 0, 0, 0, 10, 10, 10, 0, 0, 10, 10, 10};
static_assert(std::size(kAllValues) == std::size(kDefaults));

// These six boxes share one list of 21 rows in steps of 5%, so row n reads n * 5 percent: the
// default row 10 is "50%" and row 20 is "100%".
const int kPercentBoxes[] = {IDC_VOICE1_VOLUME_COMBO, IDC_VOICE1_RATE_COMBO, IDC_VOICE1_PITCH_COMBO,
                             IDC_VOICE2_VOLUME_COMBO, IDC_VOICE2_RATE_COMBO, IDC_VOICE2_PITCH_COMBO};
// The boxes that are enabled or disabled by the voice 2 use value. The use box itself is left out
// because it stays enabled even when the value is 0.
const int kVoice2Boxes[] = {IDC_VOICE2_NAME_COMBO, IDC_VOICE2_VOLUME_COMBO, IDC_VOICE2_RATE_COMBO,
                            IDC_VOICE2_PITCH_COMBO};

HWND Box(HWND window, int id) { return GetDlgItem(window, id); }

// Gives each test an empty settings key and known globals, then drives the real main window
// through Start and Close. The settings globals live in the test process and outlast a window, so
// values would otherwise leak from one test or start into the next. Tests write the key before
// Start to control what is loaded, and read it after Close to see what the exit stored.
class SettingsStore : public ::testing::Test {
protected:
  void SetUp() override {
    ClearSettingsKey();
    FeedbackSettings = {0, 0, 10, 10, 10};
    ShowFullPath = 1;
    RemoveRecordedEntries = 0;
    RecordingSplit = 0;
    RecordingForm = 0;
    RecordingWorkers = 0;
  }
  // Closes a window that the test left open, or that a failed ASSERT left behind. The key is
  // cleared only afterwards, because a normal exit writes settings and would leave a key behind
  // for the next test.
  void TearDown() override {
    if (window_ && IsWindow(window_)) CloseMainWindow(window_);
    ClearSettingsKey();
  }
  // Remembers only the latest window, so a test that starts twice must call Close in between;
  // otherwise TearDown can't reach the first one.
  HWND Start() {
    window_ = StartMainWindow();
    return window_;
  }
  void Close() {
    CloseMainWindow(window_);
    // Reset so that TearDown does not close the same window a second time.
    window_ = nullptr;
  }
  HWND window_ = nullptr;
};

}  // namespace

TEST_F(SettingsStore, FirstStartCreatesTheKeyWithTheDefaultsAndShowsThem) {
  // Created before the start so that anything spoken during start-up would be in the log.
  ScreenReaderLog log;
  HWND w = Start();

  ASSERT_TRUE(SettingsKeyExists());
  for (size_t i = 0; i < std::size(kAllValues); ++i) {
    const auto shape = ValueShape(kAllValues[i]);
    // An ASSERT, because the lines below dereference the optional; a missing value ends the test
    // here.
    ASSERT_TRUE(shape) << kAllValues[i];
    EXPECT_EQ(shape->first, static_cast<DWORD>(REG_DWORD)) << kAllValues[i];
    EXPECT_EQ(shape->second, 4u) << kAllValues[i];
    EXPECT_EQ(ReadDword(kAllValues[i]), kDefaults[i]) << kAllValues[i];
  }

  EXPECT_EQ(RowCount(Box(w, IDC_CHAR_CODE_COMBO)), 5);
  EXPECT_EQ(SelectedText(Box(w, IDC_CHAR_CODE_COMBO)), "自動選択");
  EXPECT_EQ(RowText(Box(w, IDC_CHAR_CODE_COMBO), 4), "Unicode");
  for (int id : kPercentBoxes) {
    EXPECT_EQ(RowCount(Box(w, id)), 21) << id;
    EXPECT_EQ(RowText(Box(w, id), 0), "0%") << id;
    EXPECT_EQ(RowText(Box(w, id), 20), "100%") << id;
    EXPECT_EQ(SelectedText(Box(w, id)), "50%") << id;
  }
  // Rows 0 to 10. The default, row 9, is the 48kHz 16-bit stereo entry, and the one MP3 row
  // checked here comes after it.
  EXPECT_EQ(RowCount(Box(w, IDC_QUALITY_COMBO)), 11);
  EXPECT_EQ(SelectedText(Box(w, IDC_QUALITY_COMBO)), "48kHz 16ビット ステレオ");
  EXPECT_EQ(RowText(Box(w, IDC_QUALITY_COMBO), 0), "11.025kHz 16ビット モノラル");
  EXPECT_EQ(RowText(Box(w, IDC_QUALITY_COMBO), 10), "MP3形式 192KBPS");
  EXPECT_EQ(RowCount(Box(w, IDC_VOICE2_USE_COMBO)), 2);
  EXPECT_EQ(SelectedText(Box(w, IDC_VOICE2_USE_COMBO)), "無効");
  for (int id : kVoice2Boxes) EXPECT_FALSE(IsWindowEnabled(Box(w, id))) << id;
  for (int id : {IDC_VOICE1_NAME_COMBO, IDC_VOICE1_VOLUME_COMBO, IDC_QUALITY_COMBO, IDC_VOICE2_USE_COMBO}) {
    EXPECT_TRUE(IsWindowEnabled(Box(w, id))) << id;
  }

  EXPECT_EQ(FeedbackSettings.engine, 0);
  EXPECT_EQ(FeedbackSettings.voice, 0);
  EXPECT_EQ(FeedbackSettings.volume, 10);
  EXPECT_EQ(ShowFullPath, 1);
  EXPECT_EQ(RemoveRecordedEntries, 0);
  EXPECT_TRUE(log.Lines().empty()) << "the greeting of a first start is silent";
}

TEST_F(SettingsStore, ALaterStartWritesNoDefaultsEvenWithValuesMissing) {
  Start();
  Close();
  // The values are deleted after Close, since the exit stores the box selections and would put
  // "Opetion13" back.
  DeleteValue("Opetion13");
  DeleteValue("Opetion21");
  WriteDword("Opetion11", 3);
  // 0 differs from the default of 1, so finding 0 after the second start shows that the default
  // was not written over it.
  WriteDword("Opetion1", 0);

  HWND w = Start();
  EXPECT_FALSE(ValueShape("Opetion13")) << "an existing key is left alone";
  EXPECT_FALSE(ValueShape("Opetion21"));
  EXPECT_EQ(SelectedText(Box(w, IDC_VOICE1_VOLUME_COMBO)), "50%") << "a missing value reads as its default";
  EXPECT_EQ(FeedbackSettings.engine, 0);
  EXPECT_EQ(SelectedText(Box(w, IDC_CHAR_CODE_COMBO)), "UTF8");
  EXPECT_EQ(ReadDword("Opetion1"), 0);
}

// The quality box differs from the other boxes: a stored value outside 0 to 10 selects row 9
// instead of leaving the box empty. 10 and 11 test the two sides of the upper limit, 0 and -1
// those of the lower one.
TEST_F(SettingsStore, QualityAboveTenOrNegativeFallsBackToRowNine) {
  const std::pair<int, const char*> cases[] = {
      {11, "48kHz 16ビット ステレオ"}, {-1, "48kHz 16ビット ステレオ"}, {10, "MP3形式 192KBPS"},
      {0, "11.025kHz 16ビット モノラル"}, {1000, "48kHz 16ビット ステレオ"},
  };
  for (const auto& [stored, row] : cases) {
    SCOPED_TRACE(stored);
    // The exit stores the selected row, so each case starts from an empty key again.
    ClearSettingsKey();
    WriteDword("Opetion16", stored);
    HWND w = Start();
    EXPECT_EQ(SelectedText(Box(w, IDC_QUALITY_COMBO)), row);
    Close();
  }
}

TEST_F(SettingsStore, VoiceTwoBoxesFollowTheStoredUseValue) {
  struct Case {
    int stored;
    const char* shown;
    bool enabled;
  };
  // 7 shows that selection and enabling are decided separately: no row 7 exists, so nothing is
  // selected, yet a value other than 0 still enables the voice 2 boxes.
  const Case cases[] = {{1, "有効", true}, {0, "無効", false}, {7, "<none>", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ClearSettingsKey();
    WriteDword("Opetion26", c.stored);
    HWND w = Start();
    EXPECT_EQ(SelectedText(Box(w, IDC_VOICE2_USE_COMBO)), c.shown);
    for (int id : kVoice2Boxes) EXPECT_EQ(IsWindowEnabled(Box(w, id)) != FALSE, c.enabled) << id;
    Close();
  }
}

TEST_F(SettingsStore, AnIndexPastTheRowsLeavesTheBoxWithoutSelection) {
  // The character code box has rows 0 to 4 and the percent boxes 0 to 20, so 5 and 21 are the
  // first values past the end. -3 covers the negative side.
  WriteDword("Opetion11", 5);
  WriteDword("Opetion13", 21);
  WriteDword("Opetion29", -3);
  HWND w = Start();
  EXPECT_EQ(SelectedRow(Box(w, IDC_CHAR_CODE_COMBO)), -1);
  EXPECT_EQ(SelectedRow(Box(w, IDC_VOICE1_VOLUME_COMBO)), -1);
  EXPECT_EQ(SelectedRow(Box(w, IDC_VOICE2_RATE_COMBO)), -1);
  // "Opetion14" is missing here, so this box shows its default, row 10; bad values next to it do
  // not affect it.
  EXPECT_EQ(SelectedText(Box(w, IDC_VOICE1_RATE_COMBO)), "50%");
}

TEST_F(SettingsStore, AValueOfAnotherTypeOrSizeReadsAsItsDefault) {
  const DWORD three = 3;
  const unsigned long long qword = 3;
  const WORD shortValue = 3;
  // Two bytes with the terminating null, as REG_SZ data should include it.
  const char text[] = "3";
  struct Case {
    const char* what;
    DWORD type;
    const void* data;
    DWORD size;
  };
  const Case cases[] = {
      {"a string", REG_SZ, text, sizeof text},
      {"binary of four bytes", REG_BINARY, &three, sizeof three},
      {"a qword", REG_QWORD, &qword, sizeof qword},
      {"a dword of two bytes", REG_DWORD, &shortValue, sizeof shortValue},
      {"a big-endian dword", REG_DWORD_BIG_ENDIAN, &three, sizeof three},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSettingsKey();
    // The same bad data goes to three boxes, a flag and a feedback field, so each kind of setting
    // is tested. Accepting the 3 would show: the character code box would read "UTF8" and the rate
    // box "15%".
    WriteRaw("Opetion11", c.type, c.data, c.size);
    WriteRaw("Opetion14", c.type, c.data, c.size);
    WriteRaw("Opetion16", c.type, c.data, c.size);
    WriteRaw("Opetion3", c.type, c.data, c.size);
    WriteRaw("Opetion21", c.type, c.data, c.size);
    // Both globals are moved off their defaults first, so the checks below pass only if the start
    // really assigns the defaults.
    ShowFullPath = 0;
    FeedbackSettings.engine = 3;
    HWND w = Start();
    EXPECT_EQ(SelectedText(Box(w, IDC_CHAR_CODE_COMBO)), "自動選択");
    EXPECT_EQ(SelectedText(Box(w, IDC_VOICE1_RATE_COMBO)), "50%");
    EXPECT_EQ(SelectedText(Box(w, IDC_QUALITY_COMBO)), "48kHz 16ビット ステレオ");
    EXPECT_EQ(ShowFullPath, 1);
    EXPECT_EQ(FeedbackSettings.engine, 0);
    Close();
  }
}

// The recording job reads the split from memory, so the start-up load is what it gets until
// the option dialog changes it. Only a row of the dialog's box is taken as stored.
TEST_F(SettingsStore, RecordingSplitIsLoadedAndAValueOutsideTheRowsRecordsUnsplit) {
  // Pairs of stored and loaded value. Rows 0 to 5 load as they are, and anything else loads as 0.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {4, 4}, {5, 5}, {6, 0}, {-1, 0}, {1000, 0}};
  for (const auto& [stored, loaded] : cases) {
    SCOPED_TRACE(stored);
    ClearSettingsKey();
    WriteDword("Opetion6", stored);
    // 3 is not an expected result in any case, so a start that left the variable alone would fail.
    RecordingSplit = 3;
    Start();
    EXPECT_EQ(RecordingSplit, loaded);
    Close();
    // For a stored 6 the variable holds 0 while the key must still hold 6, so the fallback applies
    // in memory only.
    EXPECT_EQ(ReadDword("Opetion6"), stored) << "the main window's exit does not rewrite it";
  }
  ClearSettingsKey();
  WriteDword("Opetion3", 1);  // an existing key from before the setting
  RecordingSplit = 3;
  Start();
  EXPECT_EQ(RecordingSplit, 0);
}

// The form and the workers are read from memory by the job too: loaded at start-up, a value
// that is no row's read as the default, and left as stored by the exit.
TEST_F(SettingsStore, RecordingFormAndWorkersAreLoadedAndAValueOutsideTheRowsReadsAsTheDefault) {
  struct Case {
    const char* value;
    int stored, loaded;
    int* setting;
  };
  // The workers are checked against particular values, not a range: 2 and 8 load, but 5, which
  // lies between them, reads as 0. The form accepts 0 and 1.
  const Case cases[] = {
      {"Opetion7", 0, 0, &RecordingForm}, {"Opetion7", 1, 1, &RecordingForm},    {"Opetion7", 2, 0, &RecordingForm},
      {"Opetion7", -1, 0, &RecordingForm}, {"Opetion8", 0, 0, &RecordingWorkers}, {"Opetion8", 2, 2, &RecordingWorkers},
      {"Opetion8", 8, 8, &RecordingWorkers}, {"Opetion8", 5, 0, &RecordingWorkers}, {"Opetion8", 9, 0, &RecordingWorkers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + "=" + std::to_string(c.stored));
    ClearSettingsKey();
    WriteDword(c.value, c.stored);
    *c.setting = 7;
    Start();
    EXPECT_EQ(*c.setting, c.loaded);
    Close();
    EXPECT_EQ(ReadDword(c.value), c.stored) << "the main window's exit does not rewrite it";
  }
  ClearSettingsKey();
  WriteDword("Opetion3", 1);  // an existing key from before the settings
  RecordingForm = 7;
  RecordingWorkers = 7;
  Start();
  EXPECT_EQ(RecordingForm, 0);
  EXPECT_EQ(RecordingWorkers, 0);
}

TEST_F(SettingsStore, StoredValuesAreLoadedIntoBoxesFlagsAndFeedback) {
  // Neighbouring settings get different numbers, such as 4, 5 and 6 for the feedback volume, rate
  // and pitch, so two values loaded into each other's place would be noticed. Percent rows again
  // count in fives: 19 gives "95%" and 3 gives "15%".
  const std::pair<const char*, int> stored[] = {
      {"Opetion2", 1},   {"Opetion3", 0},   {"Opetion11", 2},  {"Opetion13", 0},  {"Opetion14", 20},
      {"Opetion15", 3},  {"Opetion21", 2},  {"Opetion22", 1},  {"Opetion23", 4},  {"Opetion24", 5},
      {"Opetion25", 6},  {"Opetion26", 1},  {"Opetion28", 19}, {"Opetion29", 1},  {"Opetion30", 2},
  };
  for (const auto& [name, value] : stored) WriteDword(name, value);
  HWND w = Start();
  EXPECT_EQ(RemoveRecordedEntries, 1);
  EXPECT_EQ(ShowFullPath, 0);
  EXPECT_EQ(SelectedText(Box(w, IDC_CHAR_CODE_COMBO)), "EUC");
  EXPECT_EQ(SelectedText(Box(w, IDC_VOICE1_VOLUME_COMBO)), "0%");
  EXPECT_EQ(SelectedText(Box(w, IDC_VOICE1_RATE_COMBO)), "100%");
  EXPECT_EQ(SelectedText(Box(w, IDC_VOICE1_PITCH_COMBO)), "15%");
  EXPECT_EQ(SelectedText(Box(w, IDC_VOICE2_VOLUME_COMBO)), "95%");
  EXPECT_EQ(SelectedText(Box(w, IDC_VOICE2_RATE_COMBO)), "5%");
  EXPECT_EQ(SelectedText(Box(w, IDC_VOICE2_PITCH_COMBO)), "10%");
  EXPECT_EQ(FeedbackSettings.engine, 2);
  EXPECT_EQ(FeedbackSettings.voice, 1);
  EXPECT_EQ(FeedbackSettings.volume, 4);
  EXPECT_EQ(FeedbackSettings.rate, 5);
  EXPECT_EQ(FeedbackSettings.pitch, 6);
}

TEST_F(SettingsStore, BoxesChangedInTheWindowAreSelectedAgainAfterANormalExit) {
  HWND w = Start();
  // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the window is not told of these changes.
  // The exit has to take the rows from the boxes themselves.
  SendMessageA(Box(w, IDC_CHAR_CODE_COMBO), CB_SETCURSEL, 4, 0);
  SendMessageA(Box(w, IDC_VOICE1_RATE_COMBO), CB_SETCURSEL, 15, 0);
  SendMessageA(Box(w, IDC_QUALITY_COMBO), CB_SETCURSEL, 10, 0);
  SendMessageA(Box(w, IDC_VOICE2_USE_COMBO), CB_SETCURSEL, 1, 0);
  SendMessageA(Box(w, IDC_VOICE2_PITCH_COMBO), CB_SETCURSEL, 0, 0);
  // An index of -1 clears the selection.
  SendMessageA(Box(w, IDC_VOICE1_PITCH_COMBO), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  // Held in memory only: these belong to the dialogs and are not written at exit.
  FeedbackSettings.engine = 3;
  RemoveRecordedEntries = 1;
  Close();

  EXPECT_EQ(ReadDword("Opetion11"), 4);
  EXPECT_EQ(ReadDword("Opetion14"), 15);
  EXPECT_EQ(ReadDword("Opetion15"), -1) << "a box without selection is stored as -1";
  EXPECT_EQ(ReadDword("Opetion16"), 10);
  EXPECT_EQ(ReadDword("Opetion26"), 1);
  EXPECT_EQ(ReadDword("Opetion30"), 0);
  EXPECT_EQ(ReadDword("Opetion21"), 0);
  EXPECT_EQ(ReadDword("Opetion2"), 0);

  // The second start must replace the engine 3 and the flag 1 still in memory with the stored
  // zeros, and must enable the voice 2 boxes from the stored use value.
  w = Start();
  EXPECT_EQ(SelectedText(Box(w, IDC_CHAR_CODE_COMBO)), "Unicode");
  EXPECT_EQ(SelectedText(Box(w, IDC_VOICE1_RATE_COMBO)), "75%");
  EXPECT_EQ(SelectedRow(Box(w, IDC_VOICE1_PITCH_COMBO)), -1);
  EXPECT_EQ(SelectedText(Box(w, IDC_QUALITY_COMBO)), "MP3形式 192KBPS");
  EXPECT_EQ(SelectedText(Box(w, IDC_VOICE2_USE_COMBO)), "有効");
  for (int id : kVoice2Boxes) EXPECT_TRUE(IsWindowEnabled(Box(w, id))) << id;
  EXPECT_EQ(SelectedText(Box(w, IDC_VOICE2_PITCH_COMBO)), "0%");
  EXPECT_EQ(FeedbackSettings.engine, 0);
  EXPECT_EQ(RemoveRecordedEntries, 0);
}

TEST_F(SettingsStore, ShowFullPathIsStoredAtExitAndRestoredAtTheNextStart) {
  // The key is kept between turns, so the exit has to replace a 1 with 0, a 0 with 1, and a 1 with
  // 0 again.
  for (int shown : {0, 1, 0}) {
    SCOPED_TRACE(shown);
    Start();
    ShowFullPath = shown;
    Close();
    EXPECT_EQ(ReadDword("Opetion3"), shown);
    // Memory gets the opposite value, so only loading from the key can bring back the expected
    // one.
    ShowFullPath = 1 - shown;
    Start();
    EXPECT_EQ(ShowFullPath, shown);
    Close();
  }
}

TEST_F(SettingsStore, VoiceBoxesListTheInstalledVoicesAndHoldNoTokens) {
  // Loaded only to find out whether the speech library is present, and released at once. Without
  // it the voice names below can't be expected, so the test is skipped.
  HMODULE speech = LoadLibraryA("HFSpeech.dll");
  if (!speech) GTEST_SKIP() << "HFSpeech.dll is not built in this tree";
  FreeLibrary(speech);
  WriteDword("Opetion12", 1);
  WriteDword("Opetion27", 99);
  HWND w = Start();
  for (int id : {IDC_VOICE1_NAME_COMBO, IDC_VOICE2_NAME_COMBO}) {
    HWND box = Box(w, id);
    // Guards the reads of rows 0 and 1 below.
    ASSERT_GE(RowCount(box), 2) << id;
    EXPECT_EQ(RowText(box, 0), "Recitara Tone 1");
    EXPECT_EQ(RowText(box, 1), "Recitara Tone 2");
    for (int row = 0; row < RowCount(box); ++row) {
      // Item data of 0 means that no pointer is left in the row. A failed query returns CB_ERR,
      // which is -1, and would fail the check too.
      EXPECT_EQ(SendMessageA(box, CB_GETITEMDATA, static_cast<WPARAM>(row), 0), 0) << "token released, row " << row;
    }
  }
  EXPECT_EQ(SelectedText(Box(w, IDC_VOICE1_NAME_COMBO)), "Recitara Tone 2");
  EXPECT_EQ(SelectedRow(Box(w, IDC_VOICE2_NAME_COMBO)), -1) << "a voice index past the list";
}

// The exit's writes all fail; the user is told once, in a box over the main window, and the
// next start, which cannot write either, says nothing.
TEST_F(SettingsStore, AnExitThatCannotStoreTheSettingsSaysSoOnceAndTheNextStartSaysNothing) {
  WriteDword("Opetion11", 2);
  HWND w = Start();
  SendMessageA(Box(w, IDC_CHAR_CODE_COMBO), CB_SETCURSEL, 4, 0);
  {
    // Covers both exits and the start between them. It ends before the last check, which reads the
    // key once writing is no longer denied.
    WriteDeniedSettingsKey denied;
    {
      // Must exist before Close, because a message box is modal and would hold up the exit until
      // someone answered it. Each step has its own watch, so the boxes are counted separately.
      MessageBoxWatch watch(IDOK);
      Close();
      // An ASSERT, because the next line takes the first element.
      ASSERT_EQ(watch.seen().size(), 1u);
      const SeenMessageBox& box = watch.seen()[0];
      EXPECT_EQ(box.text, kSettingsNotSavedMessage);
      EXPECT_EQ(box.caption, kMessageCaption);
      // The window is gone by now; w is only compared as a handle value.
      EXPECT_EQ(box.owner, w);
      EXPECT_TRUE(box.hasOk);
      EXPECT_TRUE(box.warningIcon);
    }
    {
      MessageBoxWatch watch(IDOK);
      w = Start();
      // The message after << is evaluated only when the check fails, and then the list has a first
      // element.
      EXPECT_TRUE(watch.seen().empty()) << watch.seen()[0].text;
    }
    MessageBoxWatch watch(IDOK);
    Close();
    EXPECT_EQ(watch.seen().size(), 1u);
  }
  // Still the 2 written at the beginning, although row 4 was selected at the first exit.
  EXPECT_EQ(ReadDword("Opetion11"), 2);
}

// A normal exit stores without a word.
TEST_F(SettingsStore, AnExitThatStoresTheSettingsShowsNoBox) {
  Start();
  // Set up after the start, so it covers the exit alone.
  MessageBoxWatch watch(IDOK);
  Close();
  EXPECT_TRUE(watch.seen().empty());
  EXPECT_EQ(ReadDword("Opetion11"), 0);
}
