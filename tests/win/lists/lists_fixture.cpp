#include "lists_fixture.h"

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "lists/mci_sender.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "window_class.h"

namespace liststest {

namespace {

std::vector<std::string> MciCommandLog;
std::vector<std::string> MciReplyLog;

std::string AnnouncementLogPath() { return TempRoot() + "\\announcements.log"; }

// The screen reader's log holds UTF-8; the program's texts are Shift_JIS.
std::string Utf8ToShiftJis(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), wide);
  const int narrow = WideCharToMultiByte(932, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(narrow), '\0');
  WideCharToMultiByte(932, 0, w.data(), wide, out.data(), narrow, nullptr, nullptr);
  return out;
}

std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
  }
  return out;
}

MCIERROR WINAPI RecordMci(LPCSTR command, LPSTR reply, UINT replySize, HWND notifyWindow) {
  MciCommandLog.emplace_back(command);
  const MCIERROR result = mciSendStringA(command, reply, replySize, notifyWindow);
  if (reply && replySize > 0) MciReplyLog.emplace_back(result == 0 ? reply : "");
  return result;
}

using testwindows::ClassOf;

struct FindDialog {
  const std::string* caption;  // nullptr: any dialog
  HWND found = nullptr;
};

BOOL CALLBACK FindDialogProc(HWND w, LPARAM param) {
  auto* find = reinterpret_cast<FindDialog*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != GetCurrentProcessId() || !IsWindowVisible(w) || ClassOf(w) != "#32770") return TRUE;
  if (find->caption && WindowText(w) != *find->caption) return TRUE;
  find->found = w;
  return FALSE;
}

HWND FindVisibleDialog(const std::string* caption) {
  FindDialog find{caption};
  EnumWindows(FindDialogProc, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

BOOL CALLBACK LongestStaticProc(HWND child, LPARAM param) {
  auto* out = reinterpret_cast<std::string*>(param);
  if (_stricmp(ClassOf(child).c_str(), "Static") == 0) {
    std::string t = WindowText(child);
    if (t.size() > out->size()) *out = t;
  }
  return TRUE;
}

// The message text of a message box: its longest static text.
std::string MessageText(HWND dialog) {
  std::string best;
  EnumChildWindows(dialog, LongestStaticProc, reinterpret_cast<LPARAM>(&best));
  return best;
}

struct DescendantSearch {
  const char* name;
  HWND found;
};

BOOL CALLBACK DescendantProc(HWND child, LPARAM param) {
  auto* s = reinterpret_cast<DescendantSearch*>(param);
  if (_stricmp(ClassOf(child).c_str(), s->name) == 0) {
    s->found = child;
    return FALSE;
  }
  return TRUE;
}

HWND FindDescendant(HWND parent, const char* className) {
  DescendantSearch search{className, nullptr};
  EnumChildWindows(parent, DescendantProc, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

void EnsureMainWindow() {
  if (MainWindow) return;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // The NVDA stand-in logs every announcement it is handed.
  SetEnvironmentVariableA("RECITARA_SCREENREADER_LOG", AnnouncementLogPath().c_str());
  RegisterMainWindowClass(instance);
  CreateMainWindow(instance);
  SetForegroundWindow(MainWindow);
  FeedbackSettings.engine = kEngineNvda;
  SendMciCommand = RecordMci;
  Pump();
}

void Command(int id) { SendMessageA(MainWindow, WM_COMMAND, MAKEWPARAM(id, 1), 0); }

void FocusByKeyboard(HWND control) {
  SetFocus(control);
  LastFocus = GetFocus();
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (static_cast<int>(GetTickCount() - start) > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  }
  return true;
}

void ClearAnnouncements() { DeleteFileA(AnnouncementLogPath().c_str()); }

std::vector<std::string> Announcements() {
  std::vector<std::string> texts;
  const std::string log = ReadWholeFile(AnnouncementLogPath());
  size_t from = 0;
  for (size_t end = log.find("\r\n"); end != std::string::npos; from = end + 2, end = log.find("\r\n", from)) {
    const std::string line = log.substr(from, end - from);
    const size_t text = line.rfind('\t');  // the text is the last field; tabs in it are escaped
    texts.push_back(Utf8ToShiftJis(Unescaped(line.substr(text + 1))));
  }
  return texts;
}
void ClearMciLog() {
  MciCommandLog.clear();
  MciReplyLog.clear();
}
std::vector<std::string> MciLog() { return MciCommandLog; }
std::vector<std::string> MciReplies() { return MciReplyLog; }

std::vector<SeenDialog> RunAnswering(const std::function<void()>& command, const std::vector<DialogStep>& steps) {
  std::vector<SeenDialog> seen;
  std::atomic<bool> finished{false};
  std::thread helper([&] {
    for (const DialogStep& step : steps) {
      HWND dialog = nullptr;
      for (int waited = 0; !dialog && waited < 15000 && !finished; waited += 20) {
        dialog = FindVisibleDialog(&step.caption);
        if (!dialog) Sleep(20);
      }
      if (!dialog) break;
      Sleep(100);  // let the dialog finish setting itself up
      seen.push_back({step.caption, MessageText(dialog)});
      step.act(dialog);
      // Give the dialog time to act (navigate, close) before the next step looks for a window.
      for (int waited = 0; waited < 500 && IsWindow(dialog) && IsWindowVisible(dialog); waited += 20) Sleep(20);
    }
    // Anything still opening is not expected: record it and close it, so no test hangs.
    while (!finished) {
      if (HWND extra = FindVisibleDialog(nullptr)) {
        Sleep(100);
        seen.push_back({"unexpected: " + WindowText(extra), MessageText(extra)});
        PostMessageA(extra, WM_COMMAND, IDCANCEL, 0);
        PostMessageA(extra, WM_COMMAND, IDNO, 0);
        Sleep(300);
      }
      Sleep(20);
    }
  });
  command();
  finished = true;
  helper.join();
  Pump();
  return seen;
}

void PressButton(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void TypeFileNameAndConfirm(HWND dialog, const std::string& text) {
  // The Explorer-style dialog keeps its file name in a combo box (cmb13) or an edit (edt1).
  HWND box = GetDlgItem(dialog, 0x47c);
  if (!box) box = GetDlgItem(dialog, 0x480);
  SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  Sleep(50);
  PressButton(dialog, IDOK);
}

void SelectAllFilesAndConfirm(HWND dialog) {
  HWND view = FindDescendant(dialog, "SysListView32");
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  SendMessageA(view, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  Sleep(300);
  PressButton(dialog, IDOK);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

void WriteWave(const std::string& path, int milliseconds) {
  const std::uint32_t rate = 8000;
  const std::uint32_t samples = static_cast<std::uint32_t>(static_cast<std::uint64_t>(rate) * milliseconds / 1000);
  std::string bytes;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](std::uint16_t v) {
    bytes.push_back(static_cast<char>(v & 0xff));
    bytes.push_back(static_cast<char>(v >> 8));
  };
  bytes += "RIFF";
  u32(36 + samples);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);     // PCM
  u16(1);     // mono
  u32(rate);
  u32(rate);  // bytes per second
  u16(1);     // block align
  u16(8);     // bits per sample
  bytes += "data";
  u32(samples);
  bytes.append(samples, static_cast<char>(0x80));  // silence
  WriteFile(path, bytes);
}

void MakeFolder(const std::string& path) {
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
  }
}

void RemoveFiles(const std::string& folder, const char* pattern) {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    DeleteFileA((folder + "\\" + found.cFileName).c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

std::string TempRoot() {
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  std::string root = std::string(temp) + "recitara-lists";
  MakeFolder(root);
  return root;
}

std::vector<std::string> ListItems(HWND list) {
  std::vector<std::string> items;
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    items.push_back(text);
  }
  return items;
}


}  // namespace liststest
