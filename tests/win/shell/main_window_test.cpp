// Drives the real main window: its controls, the focus ring, the voice-2 switch, the context
// menu and the single-instance rule.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/audio_list.h"
#include "resources/resource.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "window_class.h"

namespace {

using testwindows::ClassOf;

std::string TextOf(HWND w) {
  int n = GetWindowTextLengthA(w);
  std::string text(static_cast<size_t>(n) + 8, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(w, text.data(), n + 8)));
  return text;
}

void Command(int id, int code = 0, LPARAM lParam = 0) {
  SendMessageA(MainWindow, WM_COMMAND, MAKEWPARAM(id, code), lParam);
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

class MainWindowTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Started as a shortcut may start it, in a folder that is not the program's own.
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    SetCurrentDirectoryA(windows);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_NE(RegisterMainWindowClass(instance), 0);
    ASSERT_NE(CreateMainWindow(instance), nullptr);
    SetForegroundWindow(MainWindow);
    Pump();
    // Until the settings are loaded from the registry, give the voice-2 switch its two rows.
    if (SendMessageA(Voice2UseCombo, CB_GETCOUNT, 0, 0) == 0) {
      SendMessageA(Voice2UseCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("無効"));
      SendMessageA(Voice2UseCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("有効"));
    }
  }
  void SetVoice2(int index) {
    SendMessageA(Voice2UseCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Command(IDC_VOICE2_USE_COMBO, CBN_SELCHANGE);
  }
};

struct ExpectedChild {
  const char* className;
  int id;
  DWORD style;  // every bit here must be set; WS_VISIBLE is compared exactly
  int x, y, w, h;
  const char* text;
};

constexpr DWORD kEditStyle = WS_CHILD | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                             ES_AUTOHSCROLL | ES_WANTRETURN;
constexpr DWORD kCombo = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST;
constexpr DWORD kCaption = WS_CHILD | WS_VISIBLE | SS_CENTER;

const ExpectedChild kExpected[] = {
    {"RICHEDIT", 99, kEditStyle, 0, 0, 0, 0, ""},
    {"EDIT", 100, kEditStyle | ES_READONLY, 0, 0, 0, 0, ""},
    {"STATIC", 10, WS_CHILD | SS_CENTER, 0, 0, 0, 0, "テキストファイル一覧"},
    {"LISTBOX", 101, WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 400, 100, ""},
    {"STATIC", 10, WS_CHILD | SS_CENTER, 0, 0, 0, 0, "音声ファイル一覧"},
    {"LISTBOX", 113, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 20, 140, 400, 100, ""},
    {"STATIC", 10, WS_CHILD, 0, 0, 0, 0, "文字コード"},
    {"COMBOBOX", 102, kCombo, 20, 260, 80, 20, ""},
    {"STATIC", 10, WS_CHILD, 0, 0, 0, 0, "音声1 音声名"},
    {"COMBOBOX", 103, kCombo, 20, 300, 160, 20, ""},
    {"STATIC", 10, kCaption, 20, 330, 40, 20, "音量"},
    {"STATIC", 10, WS_CHILD, 0, 0, 0, 0, "音声1 音量"},
    {"COMBOBOX", 104, kCombo, 20, 350, 40, 20, ""},
    {"STATIC", 10, kCaption, 70, 330, 40, 20, "速さ"},
    {"STATIC", 10, WS_CHILD, 0, 0, 0, 0, "音声1 速さ"},
    {"COMBOBOX", 105, kCombo, 70, 350, 40, 20, ""},
    {"STATIC", 10, kCaption, 120, 330, 40, 20, "高さ"},
    {"STATIC", 10, WS_CHILD, 0, 0, 0, 0, "音声1 高さ"},
    {"COMBOBOX", 106, kCombo, 120, 350, 40, 20, ""},
    {"STATIC", 10, WS_CHILD, 0, 0, 0, 0, "音声2 使用設定"},
    {"COMBOBOX", 115, kCombo, 340, 260, 60, 20, ""},
    {"STATIC", 10, WS_CHILD, 0, 0, 0, 0, "音声2 音声名"},
    {"COMBOBOX", 116, kCombo, 220, 300, 160, 20, ""},
    {"STATIC", 10, kCaption, 220, 330, 40, 20, "音量"},
    {"STATIC", 10, WS_CHILD, 0, 0, 0, 0, "音声2 音量"},
    {"COMBOBOX", 117, kCombo, 220, 350, 40, 20, ""},
    {"STATIC", 10, kCaption, 270, 330, 40, 20, "速さ"},
    {"STATIC", 10, WS_CHILD, 0, 0, 0, 0, "音声2 速さ"},
    {"COMBOBOX", 118, kCombo, 270, 350, 40, 20, ""},
    {"STATIC", 10, kCaption, 320, 330, 40, 20, "高さ"},
    {"STATIC", 10, WS_CHILD, 0, 0, 0, 0, "音声2 高さ"},
    {"COMBOBOX", 119, kCombo, 320, 350, 40, 20, ""},
    {"STATIC", 10, WS_CHILD, 0, 0, 0, 0, "音質"},
    {"COMBOBOX", 107, kCombo, 110, 260, 220, 20, ""},
};

TEST_F(MainWindowTest, ChildControlsMatchTheLayoutInWindowOrder) {
  std::vector<HWND> children;
  for (HWND c = GetWindow(MainWindow, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  ASSERT_EQ(children.size(), std::size(kExpected));
  for (size_t i = 0; i < children.size(); ++i) {
    const ExpectedChild& e = kExpected[i];
    HWND c = children[i];
    SCOPED_TRACE("child " + std::to_string(i + 1) + " id " + std::to_string(e.id));
    EXPECT_STRCASEEQ(ClassOf(c).c_str(), e.className);
    EXPECT_EQ(GetDlgCtrlID(c), e.id);
    DWORD style = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE));
    // A list box drops WS_VSCROLL from its style while it has nothing to scroll.
    const bool isList = _stricmp(ClassOf(c).c_str(), "LISTBOX") == 0;
    const DWORD checked = isList ? e.style & ~static_cast<DWORD>(WS_VSCROLL) : e.style;
    EXPECT_EQ(style & checked, checked);
    EXPECT_EQ(style & WS_VISIBLE, e.style & WS_VISIBLE);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(c, GWL_EXSTYLE)) & ~static_cast<DWORD>(WS_EX_NOPARENTNOTIFY | WS_EX_CLIENTEDGE), 0u);
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, MainWindow, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, e.x);
    EXPECT_EQ(r.top, e.y);
    EXPECT_EQ(r.right - r.left, e.w);
    // A drop-down list sizes its own closed height from its font, and a list box without
    // LBS_NOINTEGRALHEIGHT shrinks to whole rows: both are the system's doing.
    if (isList) {
      const int row = static_cast<int>(SendMessageA(c, LB_GETITEMHEIGHT, 0, 0));
      EXPECT_LE(r.bottom - r.top, e.h);
      EXPECT_GT(r.bottom - r.top, e.h - row);
    } else if (_stricmp(ClassOf(c).c_str(), "COMBOBOX") != 0) {
      EXPECT_EQ(r.bottom - r.top, e.h);
    }
    // A combo box's text is its selected row, which the settings decide.
    if (std::string(e.className) == "STATIC" || std::string(e.className) == "LISTBOX") {
      EXPECT_EQ(TextOf(c), e.text);
    }
  }
}

TEST_F(MainWindowTest, EveryListAndComboIsNamedByTheHiddenLabelBeforeIt) {
  for (HWND c = GetWindow(MainWindow, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    std::string cls = ClassOf(c);
    if (_stricmp(cls.c_str(), "LISTBOX") != 0 && _stricmp(cls.c_str(), "COMBOBOX") != 0) continue;
    HWND label = GetWindow(c, GW_HWNDPREV);
    ASSERT_NE(label, nullptr);
    SCOPED_TRACE("control " + std::to_string(GetDlgCtrlID(c)));
    EXPECT_STRCASEEQ(ClassOf(label).c_str(), "STATIC");
    EXPECT_EQ(GetDlgCtrlID(label), IDC_LABEL);
    EXPECT_FALSE(GetWindowLongA(label, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(TextOf(label).empty());
  }
}

TEST_F(MainWindowTest, ClipboardEditHoldsAMillionCharacters) {
  EXPECT_EQ(SendMessageA(ClipboardEdit, EM_GETLIMITTEXT, 0, 0), 1024000);
}

TEST_F(MainWindowTest, StartUpLeavesTheDataFolderCurrentAndTheTextListFocused) {
  char cwd[MAX_PATH * 2] = {};
  GetCurrentDirectoryA(sizeof cwd, cwd);
  EXPECT_STRCASEEQ(cwd, "c:\\ProgramData\\Harrowfen\\Recitara");
  EXPECT_STRCASEEQ(DataFolder.c_str(), cwd);
  EXPECT_STRCASEEQ(TempFolder().c_str(), "c:\\ProgramData\\Harrowfen\\Recitara\\Temp");
  EXPECT_NE(GetFileAttributesA(TempFolder().c_str()), INVALID_FILE_ATTRIBUTES);
  // The converter and the help files lie beside the program, not where it was started.
  char program[MAX_PATH * 2] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  const std::string programFile = program;
  EXPECT_STRCASEEQ(ProgramFolder.c_str(), programFile.substr(0, programFile.find_last_of('\\')).c_str());
  EXPECT_EQ(TextList, LastFocus);
}

TEST_F(MainWindowTest, TabWalksTheRingBothWaysHonouringVoice2) {
  const std::vector<HWND> on = {TextList,          CharCodeCombo,   Voice1NameCombo, Voice1VolumeCombo,
                                Voice1RateCombo,   Voice1PitchCombo, Voice2UseCombo,  Voice2NameCombo,
                                Voice2VolumeCombo, Voice2RateCombo, Voice2PitchCombo, QualityCombo,
                                AudioList};
  const std::vector<HWND> off = {TextList,        CharCodeCombo,  Voice1NameCombo, Voice1VolumeCombo,
                                 Voice1RateCombo, Voice1PitchCombo, Voice2UseCombo, QualityCombo,
                                 AudioList};
  for (int voice2 : {1, 0}) {
    SetVoice2(voice2);
    const std::vector<HWND>& ring = voice2 ? on : off;
    SCOPED_TRACE(voice2 ? "voice 2 on" : "voice 2 off");
    SetFocus(TextList);
    for (size_t i = 1; i <= ring.size(); ++i) {
      Command(CMD_FOCUS_FORWARD);
      EXPECT_EQ(GetFocus(), ring[i % ring.size()]) << "forward step " << i;
      EXPECT_EQ(LastFocus, GetFocus());
    }
    for (size_t i = 1; i <= ring.size(); ++i) {
      Command(CMD_FOCUS_BACKWARD);
      EXPECT_EQ(GetFocus(), ring[(ring.size() * 2 - i) % ring.size()]) << "backward step " << i;
    }
  }
}

TEST_F(MainWindowTest, FocusOutsideTheRingGoesToTheAudioList) {
  for (int id : {CMD_FOCUS_FORWARD, CMD_FOCUS_BACKWARD}) {
    SetFocus(ClipboardEdit);  // a hidden control: outside the ring
    Command(id);
    EXPECT_EQ(GetFocus(), AudioList);
  }
}

TEST_F(MainWindowTest, LeavingTheAudioListByTabStopsPlaybackButOtherMovesDoNot) {
  for (int id : {CMD_FOCUS_FORWARD, CMD_FOCUS_BACKWARD}) {
    SetFocus(AudioList);
    PlaybackState = {1, 1};
    Command(id);
    EXPECT_EQ(PlaybackState.playing, 0);
    EXPECT_EQ(PlaybackState.paused, 1) << "the paused flag is left alone";
  }
  SetFocus(CharCodeCombo);
  PlaybackState = {1, 0};
  Command(CMD_FOCUS_FORWARD);
  EXPECT_EQ(PlaybackState.playing, 1);
  PlaybackState = {0, 0};
}

TEST_F(MainWindowTest, Voice2SwitchEnablesItsFourBoxesOnlyOnSelectionChange) {
  const HWND boxes[] = {Voice2NameCombo, Voice2VolumeCombo, Voice2RateCombo, Voice2PitchCombo};
  SetVoice2(1);
  for (HWND b : boxes) EXPECT_TRUE(IsWindowEnabled(b));
  SetVoice2(0);
  for (HWND b : boxes) EXPECT_FALSE(IsWindowEnabled(b));
  // Other notifications of the box change nothing.
  SendMessageA(Voice2UseCombo, CB_SETCURSEL, 1, 0);
  Command(IDC_VOICE2_USE_COMBO, CBN_DROPDOWN);
  for (HWND b : boxes) EXPECT_FALSE(IsWindowEnabled(b));
  SetVoice2(1);
}

TEST_F(MainWindowTest, FocusReturnsToTheLastControlReachedByTab) {
  SetFocus(TextList);
  Command(CMD_FOCUS_FORWARD);  // CharCodeCombo, remembered
  SetFocus(QualityCombo);      // as a mouse click would: not remembered
  SetFocus(MainWindow);        // the window itself gets the focus back, e.g. after a dialog
  EXPECT_EQ(GetFocus(), CharCodeCombo);
  EXPECT_EQ(LastFocus, CharCodeCombo);
}

// The popup that TrackPopupMenu opens, seen through the owner's WM_INITMENUPOPUP.
WNDPROC gOriginalProc;
HMENU gOpenedPopup;
LRESULT CALLBACK RecordPopup(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_INITMENUPOPUP) {
    gOpenedPopup = reinterpret_cast<HMENU>(wp);
    PostMessageA(w, WM_CANCELMODE, 0, 0);
  }
  return CallWindowProcA(gOriginalProc, w, m, wp, lp);
}

TEST_F(MainWindowTest, ApplicationsKeyOpensThePopupOfTheFocusedListOnly) {
  gOriginalProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(MainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordPopup)));
  struct Case {
    HWND focus;
    HMENU popup;
  };
  const Case cases[] = {{TextList, TextListPopup}, {AudioList, AudioListPopup}, {CharCodeCombo, nullptr},
                        {QualityCombo, nullptr}};
  for (const Case& c : cases) {
    SetFocus(c.focus);
    gOpenedPopup = nullptr;
    EXPECT_EQ(ContextPopupForFocus(), c.popup);
    Command(CMD_CONTEXT_MENU, 1, 0);
    EXPECT_EQ(gOpenedPopup, c.popup);
    EXPECT_EQ(GetFocus(), c.focus) << "the list keeps the focus, so 508 and 509 act on it";
  }
  SetWindowLongPtrA(MainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gOriginalProc));
  EXPECT_NE(TextListPopup, AudioListPopup);
  EXPECT_EQ(GetMenuItemID(TextListPopup, 0), 501u);
  EXPECT_EQ(GetMenuItemID(AudioListPopup, 0), 514u);
}

TEST_F(MainWindowTest, UnknownCommandsAndControlNotificationsDoNothing) {
  HWND before = GetFocus();
  for (int id : {IDC_AUDIO_LIST, IDC_CHAR_CODE_COMBO, IDC_QUALITY_COMBO, 0, 9999}) {
    EXPECT_EQ(SendMessageA(MainWindow, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), 0), 0);
  }
  EXPECT_EQ(GetFocus(), before);
  EXPECT_TRUE(IsWindow(MainWindow));
}

// A second start finds this window by class and title, brings it forward and ends with 0.
DWORD StartSecondCopy() {
  char commandLine[] = "Recitara.exe";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 12345;
  // Keep serving our own messages: the second copy talks to this window.
  while (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 30000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) Pump();
  DWORD code = 12346;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

TEST_F(MainWindowTest, SecondCopyRestoresAMinimisedFirstAndEndsWithZero) {
  ShowWindow(MainWindow, SW_MINIMIZE);
  Pump();
  ASSERT_TRUE(IsIconic(MainWindow));
  EXPECT_EQ(StartSecondCopy(), 0u);
  Pump();
  EXPECT_FALSE(IsIconic(MainWindow));
  EXPECT_EQ(FindWindowExA(nullptr, MainWindow, "RCTAWC", "Recitara"), nullptr) << "no second window";
}

TEST_F(MainWindowTest, SecondCopyBringsAVisibleFirstForwardAndEndsWithZero) {
  EXPECT_EQ(StartSecondCopy(), 0u);
  EXPECT_TRUE(IsWindowVisible(MainWindow));
}

TEST(MainWindowExit, ExitCommandClosesTheWindowAndPostsQuitWithZero) {
  if (!IsWindow(MainWindow)) {
    RegisterMainWindowClass(GetModuleHandleA(nullptr));
    ASSERT_NE(CreateMainWindow(GetModuleHandleA(nullptr)), nullptr);
  }
  SendMessageA(MainWindow, WM_COMMAND, CMD_EXIT, 0);
  EXPECT_FALSE(IsWindow(MainWindow));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u);
}

}  // namespace

namespace {

// With the class already registered by this process (the tests above), registration fails
// and the entry ends with -1 without creating anything.
TEST(MainWindowEntry, EndsWithMinusOneWhenTheClassCannotBeRegistered) {
  ASSERT_EQ(FindWindowA("RCTAWC", "Recitara"), nullptr);
  WNDCLASSA existing{};
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "RCTAWC", &existing));
  EXPECT_EQ(RunRecitara(GetModuleHandleA(nullptr)), -1);
  EXPECT_EQ(FindWindowA("RCTAWC", "Recitara"), nullptr);
}

// A message source that hands out a thread message with a code of its own, then ends the
// way the case says: a quit message with code 7, or a failure of the call (-1).
BOOL endWith = 0;
int calls = 0;
BOOL WINAPI ScriptedGetMessage(LPMSG msg, HWND, UINT, UINT) {
  if (++calls == 1) {
    *msg = MSG{};
    msg->message = WM_NULL;
    msg->wParam = 1234;
    return TRUE;
  }
  if (endWith == 0) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = 7;
  }
  return endWith;  // a failed call fills in nothing
}

TEST(MainWindowEntry, TheLoopEndsWithTheQuitCodeOrMinusOneWhenGettingAMessageFails) {
  const struct {
    BOOL endWith;
    int exitCode;
  } cases[] = {{0, 7}, {-1, -1}};
  for (const auto& c : cases) {
    endWith = c.endWith;
    calls = 0;
    // The code of the last message got is no exit code when the next call failed.
    EXPECT_EQ(RunMessageLoop(nullptr, ScriptedGetMessage), c.exitCode) << c.endWith;
    EXPECT_EQ(calls, 2);
  }
}

}  // namespace
