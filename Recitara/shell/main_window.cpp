#include "shell/main_window.h"

#include <mmsystem.h>
#include <richedit.h>

#include <utility>

#include "feedback/spoken_feedback.h"
#include "lists/audio_list.h"
#include "resources/resource.h"
#include "shell/command_dispatch.h"
#include "program_files.h"
#include "win_text.h"
#include "shell/settings.h"

namespace {

constexpr DWORD kHiddenText = WS_CHILD | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                              ES_AUTOHSCROLL | ES_WANTRETURN;
constexpr DWORD kHiddenLabel = WS_CHILD;
constexpr DWORD kCaption = WS_CHILD | WS_VISIBLE | SS_CENTER;
constexpr DWORD kCombo = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST;
constexpr int kClipboardTextLimit = 1024000;

struct ChildSpec {
  const char* className;
  int id;
  DWORD style;
  int x, y, w, h;
  const char* text;
  HWND* handle;
};

// Creation order is window order: each hidden label stands directly before the control it
// names, which is how a screen reader finds a name for a list or combo box.
const ChildSpec kChildren[] = {
    {"RICHEDIT", IDC_RICH_TEXT_BUFFER, kHiddenText, 0, 0, 0, 0, nullptr, &RichTextBuffer},
    {"EDIT", IDC_CLIPBOARD_EDIT, kHiddenText | ES_READONLY, 0, 0, 0, 0, nullptr, &ClipboardEdit},
    {"STATIC", IDC_LABEL, WS_CHILD | SS_CENTER, 0, 0, 0, 0, "テキストファイル一覧", nullptr},
    {"LISTBOX", IDC_TEXT_LIST, WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 400, 100, nullptr, &TextList},
    {"STATIC", IDC_LABEL, WS_CHILD | SS_CENTER, 0, 0, 0, 0, "音声ファイル一覧", nullptr},
    {"LISTBOX", IDC_AUDIO_LIST, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY,
     20, 140, 400, 100, nullptr, &AudioList},
    {"STATIC", IDC_LABEL, kHiddenLabel, 0, 0, 0, 0, "文字コード", nullptr},
    {"COMBOBOX", IDC_CHAR_CODE_COMBO, kCombo, 20, 260, 80, 20, nullptr, &CharCodeCombo},
    {"STATIC", IDC_LABEL, kHiddenLabel, 0, 0, 0, 0, "音声1 音声名", nullptr},
    {"COMBOBOX", IDC_VOICE1_NAME_COMBO, kCombo, 20, 300, 160, 20, nullptr, &Voice1NameCombo},
    {"STATIC", IDC_LABEL, kCaption, 20, 330, 40, 20, "音量", nullptr},
    {"STATIC", IDC_LABEL, kHiddenLabel, 0, 0, 0, 0, "音声1 音量", nullptr},
    {"COMBOBOX", IDC_VOICE1_VOLUME_COMBO, kCombo, 20, 350, 40, 20, nullptr, &Voice1VolumeCombo},
    {"STATIC", IDC_LABEL, kCaption, 70, 330, 40, 20, "速さ", nullptr},
    {"STATIC", IDC_LABEL, kHiddenLabel, 0, 0, 0, 0, "音声1 速さ", nullptr},
    {"COMBOBOX", IDC_VOICE1_RATE_COMBO, kCombo, 70, 350, 40, 20, nullptr, &Voice1RateCombo},
    {"STATIC", IDC_LABEL, kCaption, 120, 330, 40, 20, "高さ", nullptr},
    {"STATIC", IDC_LABEL, kHiddenLabel, 0, 0, 0, 0, "音声1 高さ", nullptr},
    {"COMBOBOX", IDC_VOICE1_PITCH_COMBO, kCombo, 120, 350, 40, 20, nullptr, &Voice1PitchCombo},
    {"STATIC", IDC_LABEL, kHiddenLabel, 0, 0, 0, 0, "音声2 使用設定", nullptr},
    {"COMBOBOX", IDC_VOICE2_USE_COMBO, kCombo, 340, 260, 60, 20, nullptr, &Voice2UseCombo},
    {"STATIC", IDC_LABEL, kHiddenLabel, 0, 0, 0, 0, "音声2 音声名", nullptr},
    {"COMBOBOX", IDC_VOICE2_NAME_COMBO, kCombo, 220, 300, 160, 20, nullptr, &Voice2NameCombo},
    {"STATIC", IDC_LABEL, kCaption, 220, 330, 40, 20, "音量", nullptr},
    {"STATIC", IDC_LABEL, kHiddenLabel, 0, 0, 0, 0, "音声2 音量", nullptr},
    {"COMBOBOX", IDC_VOICE2_VOLUME_COMBO, kCombo, 220, 350, 40, 20, nullptr, &Voice2VolumeCombo},
    {"STATIC", IDC_LABEL, kCaption, 270, 330, 40, 20, "速さ", nullptr},
    {"STATIC", IDC_LABEL, kHiddenLabel, 0, 0, 0, 0, "音声2 速さ", nullptr},
    {"COMBOBOX", IDC_VOICE2_RATE_COMBO, kCombo, 270, 350, 40, 20, nullptr, &Voice2RateCombo},
    {"STATIC", IDC_LABEL, kCaption, 320, 330, 40, 20, "高さ", nullptr},
    {"STATIC", IDC_LABEL, kHiddenLabel, 0, 0, 0, 0, "音声2 高さ", nullptr},
    {"COMBOBOX", IDC_VOICE2_PITCH_COMBO, kCombo, 320, 350, 40, 20, nullptr, &Voice2PitchCombo},
    {"STATIC", IDC_LABEL, kHiddenLabel, 0, 0, 0, 0, "音質", nullptr},
    {"COMBOBOX", IDC_QUALITY_COMBO, kCombo, 110, 260, 220, 20, nullptr, &QualityCombo},
};

// The system reports the current directory in its own spelling, never cut.
std::string CurrentDirectory() { return wintext::CurrentDirectory().value_or(std::string()); }

void CreateChildren(HWND window, HINSTANCE instance) {
  for (const ChildSpec& c : kChildren) {
    HWND child = CreateWindowExA(0, c.className, c.text, c.style, c.x, c.y, c.w, c.h, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
    if (c.handle) *c.handle = child;
    if (c.handle == &ClipboardEdit) {
      SendMessageA(child, EM_LIMITTEXT, kClipboardTextLimit, 0);
    }
  }
}

DispatchTargets DispatchTargetsOf() {
  using recitara::RingControl;
  const std::pair<RingControl, HWND> ring[] = {
      {RingControl::TextList, TextList},           {RingControl::CharCode, CharCodeCombo},
      {RingControl::Voice1Name, Voice1NameCombo},   {RingControl::Voice1Volume, Voice1VolumeCombo},
      {RingControl::Voice1Rate, Voice1RateCombo},   {RingControl::Voice1Pitch, Voice1PitchCombo},
      {RingControl::Voice2Use, Voice2UseCombo},     {RingControl::Voice2Name, Voice2NameCombo},
      {RingControl::Voice2Volume, Voice2VolumeCombo}, {RingControl::Voice2Rate, Voice2RateCombo},
      {RingControl::Voice2Pitch, Voice2PitchCombo}, {RingControl::Quality, QualityCombo},
      {RingControl::AudioList, AudioList},
  };
  DispatchTargets targets;
  for (const auto& [control, handle] : ring) targets.ring[static_cast<std::size_t>(control)] = handle;
  targets.textListPopup = TextListPopup;
  targets.audioListPopup = AudioListPopup;
  targets.lastFocus = &LastFocus;
  return targets;
}

LRESULT OnCreate(HWND window, const CREATESTRUCTA* create) {
  // RichEdit 1.0 provides the "RICHEDIT" class; it stays loaded for the whole run.
  LoadLibraryA("RICHED32.DLL");
  MainWindow = window;
  HMENU menu = LoadMenuA(create->hInstance, "RMenu");
  TextListPopup = GetSubMenu(menu, 0);
  AudioListPopup = GetSubMenu(menu, 1);
  CreateChildren(window, create->hInstance);
  SetDispatchTargets(DispatchTargetsOf());

  WriteDefaultSettings();
  LoadSettings(window);

  CreateDirectoryA("c:\\ProgramData\\Harrowfen", nullptr);
  CreateDirectoryA(kDataFolderPath, nullptr);
  CreateDirectoryA("c:\\ProgramData\\Harrowfen\\Recitara\\Temp", nullptr);
  ProgramFolder = ExecutableFolder();
  SetCurrentDirectoryA(kDataFolderPath);
  DataFolder = CurrentDirectory();

  FillAudioList(AudioList);
  SendMessageA(AudioList, LB_SETCURSEL, 0, 0);

  SpeakFeedback(kAnnounceStarted);

  SetFocus(TextList);
  LastFocus = GetFocus();
  return 0;
}

LRESULT OnSetFocus() {
  SetFocus(LastFocus);
  LastFocus = GetFocus();
  return 0;
}

LRESULT OnClose(HWND window) {
  SpeakFeedback(kAnnounceClosing);
  return DefWindowProcA(window, WM_CLOSE, 0, 0);
}

LRESULT OnDestroy(HWND window) {
  SaveSettings(window);
  PostQuitMessage(0);
  return 0;
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  switch (message) {
    case WM_CREATE: return OnCreate(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_SETFOCUS: return OnSetFocus();
    case WM_CLOSE: return OnClose(window);
    case WM_DESTROY: return OnDestroy(window);
    case WM_COMMAND: return DispatchCommand(window, wParam, lParam);
    case MM_MCINOTIFY:
      if (OnMciNotify(window, wParam, lParam)) return 0;
      break;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszMenuName = "HFM";
  wc.lpszClassName = kWindowClassName;
  return RegisterClassExA(&wc);
}

HWND CreateMainWindow(HINSTANCE instance) {
  return CreateWindowExA(0, kWindowClassName, kWindowTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                         instance, nullptr);
}

int RunRecitara(HINSTANCE instance) {
  if (HWND running = FindWindowA(kWindowClassName, kWindowTitle)) {
    if (IsIconic(running)) {
      OpenIcon(running);
    } else {
      SetForegroundWindow(running);
    }
    return 0;
  }
  if (!RegisterMainWindowClass(instance)) return -1;
  HWND window = CreateMainWindow(instance);
  if (!window) return -1;
  HACCEL accelerators = LoadAcceleratorsA(instance, "RCTAAccelerator");
  return RunMessageLoop(accelerators, GetMessageA);
}

int RunMessageLoop(HACCEL accelerators, GetMessageFn getMessage) {
  MSG msg{};
  BOOL got;
  while ((got = getMessage(&msg, nullptr, 0, 0)) > 0) {
    if (!TranslateAcceleratorA(MainWindow, accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  // Only the quit message carries an exit code; a failed call leaves nothing in msg to return.
  return got == 0 ? static_cast<int>(msg.wParam) : -1;
}
