// The two settings dialogs, driven through their real templates and procedures with keys
// and messages as the user would send them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "resources/resource.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "message_box_watch.h"
#include "win_test_support.h"
#include "window_class.h"

using namespace testing_support;

namespace {

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void PressFocused(UINT key) { PressKey(GetFocus(), key); }

class SettingsDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    ClearSettingsKey();
    FeedbackSettings = {0, 0, 10, 10, 10};
    RemoveRecordedEntries = 0;
    RecordingSplit = 0;
    RecordingForm = 0;
    RecordingWorkers = 0;
  }
  void TearDown() override { ClearSettingsKey(); }
};

// The ways of leaving a dialog that must change nothing.
struct Dismissal {
  const char* what;
  std::function<void(HWND)> step;
};
std::vector<Dismissal> Dismissals() {
  return {
      {"Cancel button", [](HWND d) { SendMessageA(d, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(d, IDCANCEL))); }},
      {"Esc", [](HWND) { PressFocused(VK_ESCAPE); }},
      {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
}

}  // namespace

TEST_F(SettingsDialogs, OptionDialogShowsTheStoredFlagsWithFocusOnTheFirstBox) {
  const std::pair<int, int> cases[] = {{1, 0}, {0, 1}, {1, 1}, {0, 0}, {2, -1}};
  for (const auto& [update, remove] : cases) {
    SCOPED_TRACE(std::to_string(update) + "," + std::to_string(remove));
    WriteDword("Opetion1", update);
    WriteDword("Opetion2", remove);
    bool box101 = false, box102 = false, focusOn101 = false;
    std::string title;
    const INT_PTR result = RunDialog("OptionDialog", OptionDialogProc,
                                     {[&](HWND d) {
                                        box101 = Checked(d, IDC_OPTION_UPDATE_CHECK);
                                        box102 = Checked(d, IDC_OPTION_REMOVE_RECORDED);
                                        focusOn101 = GetFocus() == GetDlgItem(d, IDC_OPTION_UPDATE_CHECK);
                                        char text[64] = {};
                                        GetWindowTextA(d, text, sizeof text);
                                        title = text;
                                      },
                                      [](HWND) { PressFocused(VK_ESCAPE); }});
    EXPECT_EQ(result, 2);
    EXPECT_EQ(box101, update == 1);
    EXPECT_EQ(box102, remove == 1);
    EXPECT_TRUE(focusOn101);
    EXPECT_EQ(title, "全般設定");
  }
}

TEST_F(SettingsDialogs, OptionDialogMissingValuesShowTheirDefaults) {
  WriteDword("Opetion3", 1);  // the key exists, the two flags do not
  bool box101 = false, box102 = true;
  RunDialog("OptionDialog", OptionDialogProc,
            {[&](HWND d) {
               box101 = Checked(d, IDC_OPTION_UPDATE_CHECK);
               box102 = Checked(d, IDC_OPTION_REMOVE_RECORDED);
             },
             [](HWND) { PressFocused(VK_ESCAPE); }});
  EXPECT_TRUE(box101);
  EXPECT_FALSE(box102);
}

TEST_F(SettingsDialogs, OptionDialogSpaceFlipsACheckBoxOnceAndOkStoresBoth) {
  WriteDword("Opetion1", 1);
  WriteDword("Opetion2", 0);
  bool afterSpace = true, afterTabSpace = false;
  const INT_PTR result = RunDialog("OptionDialog", OptionDialogProc,
                                   {[](HWND) { PressFocused(VK_SPACE); },
                                    [&](HWND d) {
                                      afterSpace = Checked(d, IDC_OPTION_UPDATE_CHECK);
                                      PressFocused(VK_TAB);
                                    },
                                    [](HWND) { PressFocused(VK_SPACE); },
                                    [&](HWND d) {
                                      afterTabSpace = Checked(d, IDC_OPTION_REMOVE_RECORDED);
                                      PressFocused(VK_RETURN);
                                    }});
  EXPECT_FALSE(afterSpace);
  EXPECT_TRUE(afterTabSpace);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadDword("Opetion1"), 0);
  EXPECT_EQ(ReadDword("Opetion2"), 1);
  EXPECT_EQ(RemoveRecordedEntries, 1) << "applies at once";
}

TEST_F(SettingsDialogs, OptionDialogOkWithTheRemovalBoxClearedTurnsRemovalOff) {
  WriteDword("Opetion1", 0);
  WriteDword("Opetion2", 1);
  RemoveRecordedEntries = 1;
  const INT_PTR result = RunDialog(
      "OptionDialog", OptionDialogProc,
      {[](HWND d) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_OPTION_REMOVE_RECORDED, BN_CLICKED), 0); },
       [](HWND d) { SendMessageA(d, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK))); }});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadDword("Opetion1"), 0);
  EXPECT_EQ(ReadDword("Opetion2"), 0);
  EXPECT_EQ(RemoveRecordedEntries, 0);
}

// A key written before the Aozora settings existed has neither value: the clean-up is on and
// rubies speak their readings. Tab reaches both boxes in order; the ruby box is named by its
// label and changed with the arrow keys.
TEST_F(SettingsDialogs, OptionDialogAozoraBoxesShowTheirDefaultsAndKeysChangeThem) {
  WriteDword("Opetion1", 1);
  WriteDword("Opetion2", 0);
  AozoraCleanup = 1;
  AozoraRubyBase = 0;
  bool cleanupShown = false, focusOnCleanup = false, focusOnRuby = false;
  int rubyShown = -1;
  std::string rubyLabel, rubyRow;
  const INT_PTR result = RunDialog(
      "OptionDialog", OptionDialogProc,
      {[&](HWND d) {
         cleanupShown = Checked(d, IDC_OPTION_AOZORA);
         rubyShown = SelectedIndex(GetDlgItem(d, IDC_OPTION_RUBY));
         PressFocused(VK_TAB);
         PressFocused(VK_TAB);
       },
       [&](HWND d) {
         focusOnCleanup = GetFocus() == GetDlgItem(d, IDC_OPTION_AOZORA);
         PressFocused(VK_SPACE);
         PressFocused(VK_TAB);
       },
       [&](HWND d) {
         const HWND ruby = GetDlgItem(d, IDC_OPTION_RUBY);
         focusOnRuby = GetFocus() == ruby;
         char text[64] = {};
         GetWindowTextA(GetWindow(ruby, GW_HWNDPREV), text, sizeof text);
         rubyLabel = text;
         PressFocused(VK_DOWN);
       },
       [&](HWND d) {
         char text[64] = {};
         GetWindowTextA(GetDlgItem(d, IDC_OPTION_RUBY), text, sizeof text);
         rubyRow = text;
         SendMessageA(d, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
       }});
  EXPECT_TRUE(cleanupShown);
  EXPECT_EQ(rubyShown, 0);
  EXPECT_TRUE(focusOnCleanup);
  EXPECT_TRUE(focusOnRuby);
  EXPECT_EQ(rubyLabel, "ルビ :");
  EXPECT_EQ(rubyRow, "本文を読む");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadDword("Opetion4"), 0);
  EXPECT_EQ(ReadDword("Opetion5"), 1);
  EXPECT_EQ(AozoraCleanup, 0) << "applies at once";
  EXPECT_EQ(AozoraRubyBase, 1);
}

// The split box takes its row from the key, not from memory; a value that is no row shows
// the unsplit row, so that the box never comes up empty.
TEST_F(SettingsDialogs, OptionDialogSplitBoxShowsTheStoredRow) {
  const std::vector<std::string> rows = {"分割しない", "見出しごと", "約10分ごと", "約20分ごと", "約30分ごと", "約60分ごと"};
  struct Case {
    const char* what;
    std::optional<int> stored;
    int shown;
  };
  const Case cases[] = {
      {"missing: a key from before the setting", std::nullopt, 0},
      {"at headings", 1, 1},
      {"about 60 minutes, the last row", 5, 5},
      {"past the rows", 6, 0},
      {"negative", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSettingsKey();
    WriteDword("Opetion1", 0);
    if (c.stored) WriteDword("Opetion6", *c.stored);
    RecordingSplit = 3;  // memory is not what the dialog shows
    std::vector<std::string> shownRows;
    int shown = -2;
    const INT_PTR result = RunDialog("OptionDialog", OptionDialogProc,
                                     {[&](HWND d) {
                                        const HWND split = GetDlgItem(d, IDC_OPTION_SPLIT);
                                        for (int i = 0; i < RowCount(split); ++i) shownRows.push_back(RowText(split, i));
                                        shown = SelectedRow(split);
                                      },
                                      [](HWND) { PressFocused(VK_ESCAPE); }});
    EXPECT_EQ(result, 2);
    EXPECT_EQ(shownRows, rows);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(RecordingSplit, 3) << "Esc changed nothing";
  }
}

// Tab walks the boxes in their order on screen and reaches the split box after the ruby box;
// the label is the control just before the box, which is what a screen reader speaks as its
// name. The arrow keys change the row, and OK stores it and applies it at once.
TEST_F(SettingsDialogs, OptionDialogSplitBoxIsReachedByTabNamedByItsLabelAndStoredByOk) {
  WriteDword("Opetion1", 1);
  WriteDword("Opetion6", 2);
  RecordingSplit = 2;
  std::vector<int> focusAfterEachTab;
  std::string label, rowAfterDown;
  auto tab = [&](HWND) {
    focusAfterEachTab.push_back(GetDlgCtrlID(GetFocus()));
    PressFocused(VK_TAB);
  };
  const INT_PTR result = RunDialog(
      "OptionDialog", OptionDialogProc,
      {tab, tab, tab, tab,
       [&](HWND d) {
         const HWND split = GetDlgItem(d, IDC_OPTION_SPLIT);
         focusAfterEachTab.push_back(GetDlgCtrlID(GetFocus()));
         char text[64] = {};
         GetWindowTextA(GetWindow(split, GW_HWNDPREV), text, sizeof text);
         label = text;
         PressFocused(VK_DOWN);
         PressFocused(VK_DOWN);
       },
       [&](HWND d) {
         rowAfterDown = SelectedText(GetDlgItem(d, IDC_OPTION_SPLIT));
         PressFocused(VK_TAB);
       },
       tab, tab,
       [&](HWND d) {
         focusAfterEachTab.push_back(GetDlgCtrlID(GetFocus()));
         SendMessageA(d, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
       }});
  EXPECT_EQ(focusAfterEachTab,
            (std::vector<int>{IDC_OPTION_UPDATE_CHECK, IDC_OPTION_REMOVE_RECORDED, IDC_OPTION_AOZORA, IDC_OPTION_RUBY,
                              IDC_OPTION_SPLIT, IDC_OPTION_FORM, IDC_OPTION_WORKERS, IDOK}));
  EXPECT_EQ(label, "録音の分割 :");
  EXPECT_EQ(rowAfterDown, "約30分ごと");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadDword("Opetion6"), 4);
  EXPECT_EQ(RecordingSplit, 4) << "applies at once";
  EXPECT_EQ(ReadDword("Opetion1"), 1) << "the other values are written as shown";
}

// The two boxes after the split box, each named by the label just before it, with their rows;
// the stored value picks the row, and a value that is no row's shows the default one.
TEST_F(SettingsDialogs, OptionDialogFormAndWorkersBoxesShowTheStoredRow) {
  struct Box {
    int id;
    const char* value;
    const char* label;
    std::vector<std::string> rows;
  };
  const Box boxes[] = {
      {IDC_OPTION_FORM, "Opetion7", "録音の形式 :", {"音声ファイル", "DAISY図書"}},
      {IDC_OPTION_WORKERS, "Opetion8", "同時に録音する数 :", {"自動", "1", "2", "3", "4", "6", "8"}},
  };
  struct Case {
    int box;
    std::optional<int> stored;
    int shown;
  };
  const Case cases[] = {
      {0, std::nullopt, 0}, {0, 0, 0}, {0, 1, 1}, {0, 2, 0}, {0, -1, 0},
      {1, std::nullopt, 0}, {1, 0, 0}, {1, 1, 1}, {1, 4, 4}, {1, 5, 0}, {1, 6, 5}, {1, 8, 6}, {1, 9, 0}, {1, -2, 0},
  };
  for (const Case& c : cases) {
    const Box& box = boxes[c.box];
    SCOPED_TRACE(std::string(box.value) + " " + (c.stored ? std::to_string(*c.stored) : "missing"));
    ClearSettingsKey();
    WriteDword("Opetion1", 0);
    if (c.stored) WriteDword(box.value, *c.stored);
    RecordingForm = 1;  // memory is not what the dialog shows
    RecordingWorkers = 3;
    std::vector<std::string> shownRows;
    std::string label;
    int shown = -2;
    bool tabStop = false;
    const INT_PTR result = RunDialog("OptionDialog", OptionDialogProc,
                                     {[&](HWND d) {
                                        const HWND combo = GetDlgItem(d, box.id);
                                        for (int i = 0; i < RowCount(combo); ++i) shownRows.push_back(RowText(combo, i));
                                        shown = SelectedRow(combo);
                                        char text[64] = {};
                                        GetWindowTextA(GetWindow(combo, GW_HWNDPREV), text, sizeof text);
                                        label = text;
                                        tabStop = (GetWindowLongA(combo, GWL_STYLE) & (WS_TABSTOP | WS_GROUP)) ==
                                                  (WS_TABSTOP | WS_GROUP);
                                      },
                                      [](HWND) { PressFocused(VK_ESCAPE); }});
    EXPECT_EQ(result, 2);
    EXPECT_EQ(shownRows, box.rows);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(label, box.label);
    EXPECT_TRUE(tabStop) << "a group of its own, so the arrow keys change its row";
    EXPECT_EQ(RecordingForm, 1) << "Esc changed nothing";
    EXPECT_EQ(RecordingWorkers, 3);
    if (c.stored) {
      EXPECT_EQ(ReadDword(box.value), *c.stored) << "Esc wrote nothing";
    }
  }
}

// Tab from the split box reaches the form box, then the workers box; the arrow keys change
// their rows, and OK stores what each row means (the number of the workers row, 0 for 自動)
// and applies it at once.
TEST_F(SettingsDialogs, OptionDialogFormAndWorkersBoxesAreChangedByKeysAndStoredByOk) {
  struct Case {
    const char* what;
    int formDowns, workersDowns;
    int form, workers;
    std::string formRow, workersRow;
  };
  const Case cases[] = {
      {"the defaults as they stand", 0, 0, 0, 0, "音声ファイル", "自動"},
      {"a book, one at a time", 1, 1, 1, 1, "DAISY図書", "1"},
      {"six at once", 0, 5, 0, 6, "音声ファイル", "6"},
      {"the last rows, and a Down past them", 2, 7, 1, 8, "DAISY図書", "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSettingsKey();
    WriteDword("Opetion1", 1);
    RecordingForm = 0;
    RecordingWorkers = 0;
    std::vector<int> focus;
    std::string formRow, workersRow;
    auto press = [](UINT key, int times) {
      for (int i = 0; i < times; ++i) PressFocused(key);
    };
    const INT_PTR result = RunDialog(
        "OptionDialog", OptionDialogProc,
        {[&](HWND d) {
           SetFocus(GetDlgItem(d, IDC_OPTION_SPLIT));
           PressFocused(VK_TAB);
         },
         [&](HWND) {
           focus.push_back(GetDlgCtrlID(GetFocus()));
           press(VK_DOWN, c.formDowns);
         },
         [&](HWND d) {
           formRow = SelectedText(GetDlgItem(d, IDC_OPTION_FORM));
           PressFocused(VK_TAB);
         },
         [&](HWND) {
           focus.push_back(GetDlgCtrlID(GetFocus()));
           press(VK_DOWN, c.workersDowns);
         },
         [&](HWND d) {
           workersRow = SelectedText(GetDlgItem(d, IDC_OPTION_WORKERS));
           PressFocused(VK_RETURN);
         }});
    EXPECT_EQ(focus, (std::vector<int>{IDC_OPTION_FORM, IDC_OPTION_WORKERS}));
    EXPECT_EQ(formRow, c.formRow);
    EXPECT_EQ(workersRow, c.workersRow);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ReadDword("Opetion7"), c.form);
    EXPECT_EQ(ReadDword("Opetion8"), c.workers);
    EXPECT_EQ(RecordingForm, c.form) << "applies at once";
    EXPECT_EQ(RecordingWorkers, c.workers);
    EXPECT_EQ(ReadDword("Opetion1"), 1) << "the other values are written as shown";
  }
}

// Every control of a settings dialog shows whole: none covers another, none reaches past the
// dialog's edge, and a label's text fits its width. A combo box is measured closed, as the
// user sees it. Controls that meet edge
// to edge in dialog units may share one pixel, because each edge and width is rounded on its
// own; anything more is a real overlap.
TEST_F(SettingsDialogs, NoControlOverlapsAnotherOrLeavesTheDialog) {
  const std::pair<const char*, DLGPROC> dialogs[] = {{"OptionDialog", OptionDialogProc},
                                                     {"SpeechDialog", SpeechDialogProc}};
  for (const auto& [name, procedure] : dialogs) {
    SCOPED_TRACE(name);
    std::vector<std::string> faults;
    int controls = 0;
    RunDialog(name, procedure,
              {[&](HWND d) {
                 RECT client{};
                 GetClientRect(d, &client);
                 std::vector<std::pair<int, RECT>> placed;
                 for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                   RECT r{};
                   GetWindowRect(c, &r);
                   MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
                   const int id = GetDlgCtrlID(c);
                   if (r.left < client.left || r.top < client.top || r.right > client.right || r.bottom > client.bottom) {
                     faults.push_back("control " + std::to_string(id) + " leaves the dialog");
                   }
                   for (const auto& [otherId, other] : placed) {
                     RECT both{};
                     if (IntersectRect(&both, &r, &other) && both.right - both.left > 1 && both.bottom - both.top > 1) {
                       faults.push_back("controls " + std::to_string(otherId) + " and " + std::to_string(id) + " overlap");
                     }
                   }
                   placed.emplace_back(id, r);
                   if (lstrcmpiA(testwindows::ClassOf(c).c_str(), "Static") == 0) {
                     // Laid out as the label draws itself: wrapped at its width.
                     char text[64] = {};
                     const int length = GetWindowTextA(c, text, sizeof text);
                     RECT inside{};
                     GetClientRect(c, &inside);
                     RECT needed = inside;
                     const HDC dc = GetDC(c);
                     const HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(c, WM_GETFONT, 0, 0)));
                     DrawTextA(dc, text, length, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
                     SelectObject(dc, before);
                     ReleaseDC(c, dc);
                     if (needed.right > inside.right || needed.bottom > inside.bottom) {
                       faults.push_back("the label " + std::string(text) + " cannot show all of its text");
                     }
                   }
                 }
                 controls = static_cast<int>(placed.size());
                 PressFocused(VK_ESCAPE);
               }});
    EXPECT_GT(controls, 0);
    EXPECT_EQ(faults, std::vector<std::string>{});
  }
}

TEST_F(SettingsDialogs, OptionDialogCancelEscAndCloseBoxChangeNothing) {
  for (const Dismissal& way : Dismissals()) {
    SCOPED_TRACE(way.what);
    WriteDword("Opetion1", 1);
    WriteDword("Opetion2", 0);
    WriteDword("Opetion6", 2);
    RemoveRecordedEntries = 0;
    RecordingSplit = 2;
    const INT_PTR result = RunDialog("OptionDialog", OptionDialogProc,
                                     {[](HWND d) {
                                        SendMessageA(d, WM_COMMAND, IDC_OPTION_UPDATE_CHECK, 0);
                                        SendMessageA(d, WM_COMMAND, IDC_OPTION_REMOVE_RECORDED, 0);
                                        SendMessageA(GetDlgItem(d, IDC_OPTION_SPLIT), CB_SETCURSEL, 5, 0);
                                        SendMessageA(GetDlgItem(d, IDC_OPTION_FORM), CB_SETCURSEL, 1, 0);
                                        SendMessageA(GetDlgItem(d, IDC_OPTION_WORKERS), CB_SETCURSEL, 2, 0);
                                      },
                                      way.step});
    EXPECT_EQ(result, 2);
    EXPECT_EQ(ReadDword("Opetion1"), 1);
    EXPECT_EQ(ReadDword("Opetion2"), 0);
    EXPECT_EQ(ReadDword("Opetion6"), 2);
    EXPECT_EQ(ReadDword("Opetion7"), std::nullopt);
    EXPECT_EQ(ReadDword("Opetion8"), std::nullopt);
    EXPECT_EQ(RemoveRecordedEntries, 0);
    EXPECT_EQ(RecordingSplit, 2);
    EXPECT_EQ(RecordingForm, 0);
    EXPECT_EQ(RecordingWorkers, 0);
  }
}

TEST_F(SettingsDialogs, SpeechDialogShowsTheFeedbackSettingsFromMemory) {
  WriteDword("Opetion21", 3);  // the registry is not what the dialog shows
  FeedbackSettings = {2, 0, 4, 12, 16};
  HWND engine = nullptr;
  std::vector<std::string> engineRows;
  std::string volume, rate, pitch, title;
  int percentRows = 0;
  bool sapiBoxesEnabled = true, focusOnEngine = false;
  const INT_PTR result = RunDialog("SpeechDialog", SpeechDialogProc,
                                   {[&](HWND d) {
                                      engine = GetDlgItem(d, IDC_SPEECH_ENGINE);
                                      for (int i = 0; i < RowCount(engine); ++i) engineRows.push_back(RowText(engine, i));
                                      engineRows.push_back(SelectedText(engine));
                                      volume = SelectedText(GetDlgItem(d, IDC_SPEECH_VOLUME));
                                      rate = SelectedText(GetDlgItem(d, IDC_SPEECH_RATE));
                                      pitch = SelectedText(GetDlgItem(d, IDC_SPEECH_PITCH));
                                      percentRows = RowCount(GetDlgItem(d, IDC_SPEECH_PITCH));
                                      sapiBoxesEnabled = false;
                                      for (int id : {IDC_SPEECH_VOICE, IDC_SPEECH_VOLUME, IDC_SPEECH_RATE, IDC_SPEECH_PITCH}) {
                                        sapiBoxesEnabled = sapiBoxesEnabled || IsWindowEnabled(GetDlgItem(d, id));
                                      }
                                      focusOnEngine = GetFocus() == engine;
                                      char text[64] = {};
                                      GetWindowTextA(d, text, sizeof text);
                                      title = text;
                                    },
                                    [](HWND) { PressFocused(VK_ESCAPE); }});
  EXPECT_EQ(result, 2);
  EXPECT_EQ(engineRows, (std::vector<std::string>{"音声なし", "SAPI5", "PCTalker", "NVDA", "PCTalker"}));
  EXPECT_EQ(volume, "20%");
  EXPECT_EQ(rate, "60%");
  EXPECT_EQ(pitch, "80%");
  EXPECT_EQ(percentRows, 21);
  EXPECT_FALSE(sapiBoxesEnabled) << "voice, volume, rate and pitch apply to SAPI only";
  EXPECT_TRUE(focusOnEngine);
  EXPECT_EQ(title, "音声設定");
}

TEST_F(SettingsDialogs, SpeechDialogEnablesTheVoiceBoxesExactlyForSapi) {
  std::vector<bool> enabledAfterEachStep;
  auto record = [&](HWND d) {
    bool all = true;
    for (int id : {IDC_SPEECH_VOICE, IDC_SPEECH_VOLUME, IDC_SPEECH_RATE, IDC_SPEECH_PITCH}) {
      all = all && IsWindowEnabled(GetDlgItem(d, id));
    }
    enabledAfterEachStep.push_back(all);
  };
  FeedbackSettings = {0, 0, 10, 10, 10};
  const INT_PTR result = RunDialog("SpeechDialog", SpeechDialogProc,
                                   {[&](HWND d) {
                                      record(d);
                                      PressFocused(VK_DOWN);  // "SAPI5"
                                    },
                                    [&](HWND d) {
                                      record(d);
                                      PressFocused(VK_DOWN);  // "PCTalker"
                                    },
                                    [&](HWND d) {
                                      record(d);
                                      PressFocused(VK_UP);  // back to "SAPI5"
                                    },
                                    [&](HWND d) {
                                      record(d);
                                      PressFocused(VK_ESCAPE);
                                    }});
  EXPECT_EQ(result, 2);
  EXPECT_EQ(enabledAfterEachStep, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(FeedbackSettings.engine, 0) << "Esc changed nothing";

  FeedbackSettings = {1, 0, 10, 10, 10};
  enabledAfterEachStep.clear();
  RunDialog("SpeechDialog", SpeechDialogProc, {record, [](HWND) { PressFocused(VK_ESCAPE); }});
  EXPECT_EQ(enabledAfterEachStep, (std::vector<bool>{true}));
}

TEST_F(SettingsDialogs, SpeechDialogOkStoresAllFiveAndTheNextAnnouncementUsesThem) {
  FeedbackSettings = {1, 0, 10, 10, 10};
  const INT_PTR result = RunDialog("SpeechDialog", SpeechDialogProc,
                                   {[](HWND d) {
                                      SendMessageA(GetDlgItem(d, IDC_SPEECH_VOLUME), CB_SETCURSEL, 20, 0);
                                      SendMessageA(GetDlgItem(d, IDC_SPEECH_RATE), CB_SETCURSEL, 3, 0);
                                      SendMessageA(GetDlgItem(d, IDC_SPEECH_PITCH), CB_SETCURSEL, 17, 0);
                                      PressFocused(VK_DOWN);  // engine "PCTalker": the boxes go grey, keep their rows
                                    },
                                    [](HWND) { PressFocused(VK_RETURN); }});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadDword("Opetion21"), 2);
  EXPECT_EQ(ReadDword("Opetion23"), 20);
  EXPECT_EQ(ReadDword("Opetion24"), 3);
  EXPECT_EQ(ReadDword("Opetion25"), 17);
  EXPECT_EQ(FeedbackSettings.engine, 2);
  EXPECT_EQ(FeedbackSettings.volume, 20);
  EXPECT_EQ(FeedbackSettings.rate, 3);
  EXPECT_EQ(FeedbackSettings.pitch, 17);
}

// The boxes seen over a dialog, less the dialogs themselves, which the watch also notes.
std::vector<SeenMessageBox> ProgramBoxes(const MessageBoxWatch& watch) {
  std::vector<SeenMessageBox> boxes;
  for (const SeenMessageBox& seen : watch.seen()) {
    if (seen.caption == kMessageCaption) boxes.push_back(seen);
  }
  return boxes;
}

// Each dialog's OK on a key that cannot be written: one box over the dialog, and the choice
// still holds for this run.
TEST_F(SettingsDialogs, OkOnAKeyThatCannotBeWrittenSaysSoOnceAndKeepsTheChoiceForThisRun) {
  struct Case {
    const char* dialog;
    DLGPROC procedure;
    std::function<void(HWND)> change;
    std::function<bool()> inEffect;
  };
  const Case cases[] = {
      {"SpeechDialog", SpeechDialogProc,
       [](HWND d) { SendMessageA(GetDlgItem(d, IDC_SPEECH_VOLUME), CB_SETCURSEL, 20, 0); },
       [] { return FeedbackSettings.volume == 20; }},
      {"OptionDialog", OptionDialogProc,
       [](HWND d) { SendMessageA(GetDlgItem(d, IDC_OPTION_SPLIT), CB_SETCURSEL, 3, 0); },
       [] { return RecordingSplit == 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    SetUp();
    std::vector<SeenMessageBox> boxes;
    HWND dialog = nullptr;
    {
      WriteDeniedSettingsKey denied;
      // Watched from the first step on: the watch would answer the dialog itself as it opens.
      std::optional<MessageBoxWatch> watch;
      const INT_PTR result = RunDialog(c.dialog, c.procedure,
                                       {[&](HWND d) {
                                          dialog = d;
                                          c.change(d);
                                          watch.emplace(IDOK);
                                        },
                                        [](HWND d) {
                                          SendMessageA(d, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
                                        }});
      EXPECT_EQ(result, 1);
      ASSERT_TRUE(watch);
      boxes = ProgramBoxes(*watch);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kSettingsNotSavedMessage);
    EXPECT_EQ(boxes[0].owner, dialog);
    EXPECT_TRUE(boxes[0].warningIcon);
    EXPECT_TRUE(c.inEffect());
    EXPECT_EQ(ReadDword("Opetion23"), std::nullopt);
    EXPECT_EQ(ReadDword("Opetion6"), std::nullopt);
  }
}

TEST_F(SettingsDialogs, SpeechDialogCancelEscAndCloseBoxChangeNothing) {
  for (const Dismissal& way : Dismissals()) {
    SCOPED_TRACE(way.what);
    ClearSettingsKey();
    WriteDword("Opetion21", 0);
    FeedbackSettings = {0, 0, 10, 10, 10};
    const INT_PTR result = RunDialog("SpeechDialog", SpeechDialogProc,
                                     {[](HWND d) {
                                        PressFocused(VK_DOWN);
                                        SendMessageA(GetDlgItem(d, IDC_SPEECH_VOLUME), CB_SETCURSEL, 2, 0);
                                      },
                                      way.step});
    EXPECT_EQ(result, 2);
    EXPECT_EQ(ReadDword("Opetion21"), 0);
    EXPECT_FALSE(ReadDword("Opetion23"));
    EXPECT_EQ(FeedbackSettings.engine, 0);
    EXPECT_EQ(FeedbackSettings.volume, 10);
  }
}

TEST_F(SettingsDialogs, TheToolsMenuOpensEachDialogOwnedByTheMainWindow) {
  HWND w = StartMainWindow();
  const std::pair<WORD, const char*> commands[] = {{551, "全般設定"}, {552, "音声設定"}};
  for (const auto& [command, expectedTitle] : commands) {
    SCOPED_TRACE(command);
    std::string title;
    HWND owner = nullptr;
    RunWhileModal([&] { SendMessageA(w, WM_COMMAND, command, 0); },
                  {[&](HWND d) {
                     char text[64] = {};
                     GetWindowTextA(d, text, sizeof text);
                     title = text;
                     owner = GetWindow(d, GW_OWNER);
                     PressFocused(VK_ESCAPE);
                   }});
    EXPECT_EQ(title, expectedTitle);
    EXPECT_EQ(owner, w);
  }
  CloseMainWindow(w);
}
