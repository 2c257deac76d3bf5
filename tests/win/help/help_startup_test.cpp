// The start-up form of the update check as the program runs it: inside the creation of the
// main window, when "Opetion1" is 1, against a web server of the test's own on 127.0.0.1.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "feedback/update_check.h"
#include "local_http_server.h"
#include "message_box_watch.h"
#include "shell/main_window.h"

namespace {

constexpr char kSettingsKey[] = "Software\\Harrowfen\\Recitara";

// Sets "Opetion1" for one test and puts the earlier state back afterwards.
class StartupCheckSetting {
public:
  explicit StartupCheckSetting(DWORD value) {
    DWORD disposition = 0;
    RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, &disposition);
    keyExisted_ = disposition == REG_OPENED_EXISTING_KEY;
    DWORD size = sizeof saved_;
    had_ = RegQueryValueExA(key_, "Opetion1", nullptr, nullptr, reinterpret_cast<BYTE*>(&saved_), &size) == ERROR_SUCCESS;
    RegSetValueExA(key_, "Opetion1", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  ~StartupCheckSetting() {
    if (had_) {
      RegSetValueExA(key_, "Opetion1", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&saved_), sizeof saved_);
    } else {
      RegDeleteValueA(key_, "Opetion1");
    }
    RegCloseKey(key_);
    // A key made here would make the next start look like a second one.
    if (!keyExisted_) RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey);
  }
  StartupCheckSetting(const StartupCheckSetting&) = delete;
  StartupCheckSetting& operator=(const StartupCheckSetting&) = delete;

private:
  HKEY key_ = nullptr;
  DWORD saved_ = 0;
  bool had_ = false;
  bool keyExisted_ = false;
};

struct StartupRun {
  std::vector<SeenMessageBox> boxes;
  size_t requests;
  HWND window;
};

StartupRun StartWith(DWORD opetion1, const char* versionFile) {
  static bool registered = RegisterMainWindowClass(GetModuleHandleA(nullptr)) != 0;
  (void)registered;
  LocalHttpServer server;
  server.answer(200, versionFile);
  MakerSiteRoot = server.root();
  StartupCheckSetting setting(opetion1);
  MessageBoxWatch watch(IDNO);
  StartupRun run{};
  run.window = CreateMainWindow(GetModuleHandleA(nullptr));
  run.boxes = watch.seen();
  run.requests = server.requests().size();
  if (run.window) DestroyWindow(run.window);
  return run;
}

TEST(StartupUpdateCheck, ANewerVersionIsAnnouncedWhileTheMainWindowIsCreated) {
  StartupRun run = StartWith(1, "339\r\n");
  ASSERT_NE(run.window, nullptr);
  EXPECT_EQ(run.requests, 1u);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].caption, "更新通知");
  EXPECT_EQ(run.boxes[0].owner, run.window);
}

TEST(StartupUpdateCheck, TheCurrentVersionIsNotReportedAtStartup) {
  StartupRun run = StartWith(1, "338");
  ASSERT_NE(run.window, nullptr);
  EXPECT_EQ(run.requests, 1u);
  EXPECT_TRUE(run.boxes.empty());
}

TEST(StartupUpdateCheck, WithTheSettingOffTheSiteIsNotAsked) {
  StartupRun run = StartWith(0, "339");
  ASSERT_NE(run.window, nullptr);
  EXPECT_EQ(run.requests, 0u);
  EXPECT_TRUE(run.boxes.empty());
}

}  // namespace
