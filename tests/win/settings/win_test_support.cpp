#include "win_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>

#include "scoped_win.h"
#include "feedback/update_check.h"
#include "shell/main_window.h"
#include "window_class.h"

namespace testing_support {

namespace {

scoped::RegKey OpenKey() {
  scoped::RegKey key;
  RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, key.put());
  return key;
}

scoped::RegKey CreateKey() {
  scoped::RegKey key;
  RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                  key.put(), nullptr);
  return key;
}

struct DialogRun {
  std::vector<std::function<void(HWND)>> steps;
  size_t next = 0;
  int idleTicks = 0;
  UINT_PTR timer = 0;
};
DialogRun* currentRun = nullptr;

BOOL CALLBACK FindDialog(HWND window, LPARAM out) {
  if (testwindows::ClassOf(window) == "#32770" && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK DialogTick(HWND, UINT, UINT_PTR, DWORD) {
  if (!currentRun) return;
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  if (currentRun->next < currentRun->steps.size()) {
    currentRun->steps[currentRun->next++](dialog);
  } else if (++currentRun->idleTicks > 20) {
    EndDialog(dialog, -99);
  }
}

std::string Unescaped(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    switch (field[++i]) {
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      default: out += field[i]; break;
    }
  }
  return out;
}

}  // namespace

void ClearSettingsKey() {
  RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
  RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey);
  ASSERT_FALSE(SettingsKeyExists());
}

bool SettingsKeyExists() { return static_cast<bool>(OpenKey()); }

std::optional<std::int32_t> ReadDword(const char* name) {
  scoped::RegKey key = OpenKey();
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof data;
  if (!key || RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != 4) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(data);
}

std::optional<std::pair<DWORD, DWORD>> ValueShape(const char* name) {
  scoped::RegKey key = OpenKey();
  DWORD type = 0;
  DWORD size = 0;
  if (!key || RegQueryValueExA(key.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  return std::make_pair(type, size);
}

void WriteDword(const char* name, std::int32_t value) {
  const DWORD data = static_cast<DWORD>(value);
  WriteRaw(name, REG_DWORD, &data, sizeof data);
}

void WriteRaw(const char* name, DWORD type, const void* data, DWORD size) {
  scoped::RegKey key = CreateKey();
  ASSERT_TRUE(key);
  ASSERT_EQ(RegSetValueExA(key.get(), name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
}

void DeleteValue(const char* name) {
  scoped::RegKey key = OpenKey();
  if (key) RegDeleteValueA(key.get(), name);
}

namespace {

// Everyone gets `rights` on the key and nothing else.
void SetSettingsKeyRights(DWORD rights) {
  scoped::RegKey key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, WRITE_DAC, key.put()), ERROR_SUCCESS);
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  std::vector<unsigned char> aclBytes(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(everyone));
  ACL* acl = reinterpret_cast<ACL*>(aclBytes.data());
  const bool made = InitializeAcl(acl, static_cast<DWORD>(aclBytes.size()), ACL_REVISION) &&
                    AddAccessAllowedAce(acl, ACL_REVISION, rights, everyone);
  FreeSid(everyone);
  ASSERT_TRUE(made);
  SECURITY_DESCRIPTOR descriptor;
  ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
  ASSERT_EQ(RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &descriptor), ERROR_SUCCESS);
}

}  // namespace

WriteDeniedSettingsKey::WriteDeniedSettingsKey() {
  CreateKey();
  SetSettingsKeyRights(KEY_READ | DELETE | WRITE_DAC);
  scoped::RegKey probe;
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, probe.put()), ERROR_SUCCESS)
      << "the key still opens for writing";
}

WriteDeniedSettingsKey::~WriteDeniedSettingsKey() { SetSettingsKeyRights(KEY_ALL_ACCESS); }

HWND StartMainWindow() {
  static const ATOM registered = RegisterMainWindowClass(GetModuleHandleA(nullptr));
  (void)registered;
  // The start-up update check of a first start goes to a port where nothing listens, so it
  // fails at once instead of waiting for a name lookup of the maker's host.
  MakerSiteRoot = "http://127.0.0.1:9";
  HWND window = CreateMainWindow(GetModuleHandleA(nullptr));
  EXPECT_NE(window, nullptr);
  return window;
}

void DrainQuitMessage() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void CloseMainWindow(HWND window) {
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  DrainQuitMessage();
}

int SelectedRow(HWND combo) { return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)); }
int RowCount(HWND combo) { return static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0)); }

std::string RowText(HWND combo, int row) {
  const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length == CB_ERR) return "<no row>";
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

std::string SelectedText(HWND combo) {
  const int row = SelectedRow(combo);
  return row < 0 ? "<none>" : RowText(combo, row);
}

void RunWhileModal(const std::function<void()>& blockingCall, std::vector<std::function<void(HWND)>> steps) {
  DialogRun run;
  run.steps = std::move(steps);
  DialogRun* outer = std::exchange(currentRun, &run);
  run.timer = SetTimer(nullptr, 0, 30, DialogTick);
  blockingCall();
  KillTimer(nullptr, run.timer);
  currentRun = outer;
}

INT_PTR RunDialog(const char* templateName, DLGPROC procedure, std::vector<std::function<void(HWND)>> steps,
                  HWND owner) {
  INT_PTR result = 0;
  RunWhileModal([&] { result = DialogBoxParamA(GetModuleHandleA(nullptr), templateName, owner, procedure, 0); },
                std::move(steps));
  return result;
}

void PressKey(HWND target, UINT virtualKey) {
  const UINT scan = MapVirtualKeyA(virtualKey, 0);
  PostMessageA(target, WM_KEYDOWN, virtualKey, static_cast<LPARAM>(1 | (scan << 16)));
  PostMessageA(target, WM_KEYUP, virtualKey, static_cast<LPARAM>(1 | (scan << 16) | (1u << 30) | (1u << 31)));
}

std::uint64_t NowMs() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  const std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return (ticks - 116444736000000000ull) / 10000ull;
}

std::string Utf8FromShiftJis(const std::string& text) {
  if (text.empty()) return {};
  const int units = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data(), bytes, nullptr, nullptr);
  return out;
}

ScreenReaderLog::ScreenReaderLog() {
  char folder[MAX_PATH + 1] = {};
  GetTempPathA(sizeof folder, folder);
  path_ = std::string(folder) + "recitara-screenreaders-" + std::to_string(GetCurrentProcessId()) + ".log";
  DeleteFileA(path_.c_str());
  SetEnvironmentVariableA("RECITARA_SCREENREADER_LOG", path_.c_str());
  SetEnvironmentVariableA("RECITARA_PCTALKER_RUNNING", nullptr);
}

ScreenReaderLog::~ScreenReaderLog() {
  SetEnvironmentVariableA("RECITARA_SCREENREADER_LOG", nullptr);
  SetEnvironmentVariableA("RECITARA_PCTALKER_RUNNING", nullptr);
  DeleteFileA(path_.c_str());
}

void ScreenReaderLog::SetPcTalkerRunning(bool running) {
  SetEnvironmentVariableA("RECITARA_PCTALKER_RUNNING", running ? nullptr : "0");
}

void ScreenReaderLog::Clear() { DeleteFileA(path_.c_str()); }

std::vector<LogLine> ScreenReaderLog::Lines() const {
  std::vector<LogLine> lines;
  std::ifstream in(path_, std::ios::binary);
  std::string raw;
  while (std::getline(in, raw)) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::vector<std::string> fields;
    std::stringstream split(raw);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    while (fields.size() < 5) fields.emplace_back();
    LogLine line;
    line.time = std::stoull(fields[0]);
    line.library = fields[1];
    line.entry = fields[2];
    line.args = fields[3];
    line.text = Unescaped(fields[4]);
    lines.push_back(line);
  }
  return lines;
}

std::vector<LogLine> ScreenReaderLog::Spoken() const {
  std::vector<LogLine> spoken;
  for (const LogLine& line : Lines()) {
    if (line.entry == "#69" || line.entry == "nvdaController_speakText") spoken.push_back(line);
  }
  return spoken;
}

}  // namespace testing_support
