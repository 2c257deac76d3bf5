// What the settings and feedback tests share: a clean settings key, the real main window,
// modal dialogs driven step by step from a timer, and the screen-reader stand-ins' log.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

inline constexpr char kSettingsKey[] = "Software\\Harrowfen\\Recitara";

void ClearSettingsKey();
bool SettingsKeyExists();
std::optional<std::int32_t> ReadDword(const char* name);
// Type code and size of a stored value; nullopt when it is missing.
std::optional<std::pair<DWORD, DWORD>> ValueShape(const char* name);
void WriteDword(const char* name, std::int32_t value);
void WriteRaw(const char* name, DWORD type, const void* data, DWORD size);
void DeleteValue(const char* name);

// While it lives, the settings key (created when missing) may be read, deleted and have its
// permissions changed, but not opened for writing: the program's writes fail as they do when
// a policy or security software guards the key.
class WriteDeniedSettingsKey {
public:
  WriteDeniedSettingsKey();
  ~WriteDeniedSettingsKey();
  WriteDeniedSettingsKey(const WriteDeniedSettingsKey&) = delete;
  WriteDeniedSettingsKey& operator=(const WriteDeniedSettingsKey&) = delete;
};

// The real main window, created as the program creates it (start-up sequence included).
HWND StartMainWindow();
// Closes it as the user does (the close message: farewell, destruction, settings saved) and
// takes the quit message it posts, so that later message loops of the test still run.
void CloseMainWindow(HWND window);
void DrainQuitMessage();

std::string SelectedText(HWND combo);
int SelectedRow(HWND combo);
int RowCount(HWND combo);
std::string RowText(HWND combo, int row);

// Runs a dialog template modally with the program's procedure. Each step runs on its own
// tick of a thread timer with the dialog's handle, so that what one step posted has been
// handled before the next runs. A dialog still open after the last step is ended with -99.
INT_PTR RunDialog(const char* templateName, DLGPROC procedure, std::vector<std::function<void(HWND)>> steps,
                  HWND owner = nullptr);

// The same for any call that runs a dialog of its own, such as a menu command.
void RunWhileModal(const std::function<void()>& blockingCall, std::vector<std::function<void(HWND)>> steps);

// A key press posted to a window, as the keyboard would deliver it through the queue.
void PressKey(HWND target, UINT virtualKey);

std::uint64_t NowMs();  // the clock of the stand-ins' log
std::string Utf8FromShiftJis(const std::string& text);

struct LogLine {
  std::uint64_t time = 0;
  std::string library;
  std::string entry;
  std::string args;
  std::string text;  // UTF-8, escapes undone
};

// Points the stand-ins at a fresh log file for the lifetime of this object; PC-Talker
// answers "running" unless told otherwise.
class ScreenReaderLog {
public:
  ScreenReaderLog();
  ~ScreenReaderLog();
  ScreenReaderLog(const ScreenReaderLog&) = delete;
  ScreenReaderLog& operator=(const ScreenReaderLog&) = delete;

  std::vector<LogLine> Lines() const;
  // Lines whose entry speaks (PC-Talker #69 or NVDA), in order.
  std::vector<LogLine> Spoken() const;
  void SetPcTalkerRunning(bool running);
  void Clear();

private:
  std::string path_;
};

}  // namespace testing_support
