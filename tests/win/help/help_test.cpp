// The help menu and the update check, on the real main window, against a web server of the
// test's own on 127.0.0.1 (plain HTTP: the scheme is a build setting, and nothing here needs
// a certificate).
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_state.h"
#include "feedback/help_commands.h"
#include "feedback/help_config.h"
#include "feedback/update_check.h"
#include "lists/audio_list.h"
#include "local_http_server.h"
#include "message_box_watch.h"
#include "shell/main_window.h"
#include "win_test_support.h"

namespace {

struct Opened {
  HWND owner;
  std::string target;
  std::string directory;  // the current directory when the shell was asked
};
std::vector<Opened> opened;
// What the shell answers: above 32 when it opened the file, else the reason it did not.
INT_PTR shellAnswer = 42;

std::string CurrentDirectory() {
  char buffer[MAX_PATH * 4] = {};
  GetCurrentDirectoryA(sizeof buffer, buffer);
  return buffer;
}

INT_PTR RecordShellOpen(HWND owner, const char* target) {
  opened.push_back({owner, target, CurrentDirectory()});
  return shellAnswer;
}

std::string ModuleFolder() {
  char path[MAX_PATH * 4] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of("\\/"));
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

constexpr char kNewerText[] =
    "Recitaraの新しいバージョンが、作者サイトで公開されています。今すぐ、Recitaraの紹介ページを開いて確認しますか？";
constexpr char kLatestText[] = "お使いのRecitaraは最新版です。";
constexpr char kNotCheckedText[] =
    "作者サイトから答えが得られなかったため、更新を確認できませんでした。\n"
    "インターネットにつながっているかを確かめてから、もう一度お試しください。";
constexpr char kChecking[] = "更新を確認しています";

class Help : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The help files lie beside the program in the dist folder of this tree.
    char dist[MAX_PATH * 2] = {};
    GetFullPathNameA((ModuleFolder() + "\\..\\..\\dist").c_str(), sizeof dist, dist, nullptr);
    distFolder_ = dist;
    // A start-up check during creation must not reach out anywhere.
    MakerSiteRoot = LocalHttpServer::UnusedRoot();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterMainWindowClass(instance);
    window_ = CreateMainWindow(instance);
    // This test program does not lie there itself.
    ProgramFolder = distFolder_;
  }
  static void TearDownTestSuite() {
    if (window_) DestroyWindow(window_);
  }
  void SetUp() override {
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(server_.listening());
    MakerSiteRoot = server_.root();
    opened.clear();
    shellAnswer = 42;
    ShellOpen = RecordShellOpen;
    // The NVDA stand-in writes down what the checks say.
    FeedbackSettings.engine = kEngineNvda;
  }
  void TearDown() override {
    ShellOpen = ShellOpenWithDefaultVerb;
    FeedbackSettings.engine = kEngineNone;
  }
  // The texts handed to the screen reader since the log was made, in Shift_JIS order of
  // appearance (the log holds UTF-8).
  std::vector<std::string> Spoken() const {
    std::vector<std::string> texts;
    for (const testing_support::LogLine& line : screenReader_.Spoken()) texts.push_back(line.text);
    return texts;
  }
  enum class Icon { Information, Warning };
  // The one box seen: a notice with an OK button alone, owned by the main window.
  static void ExpectNotice(const std::vector<SeenMessageBox>& seen, const char* caption, const std::string& text,
                           Icon icon) {
    ASSERT_EQ(seen.size(), 1u);
    const SeenMessageBox& box = seen[0];
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.owner, window_);
    EXPECT_TRUE(box.hasOk);
    EXPECT_FALSE(box.hasYes || box.hasNo || box.hasCancel);
    EXPECT_TRUE(icon == Icon::Information ? box.informationIcon : box.warningIcon);
  }
  static std::vector<std::string> Said(std::initializer_list<const char*> texts) {
    std::vector<std::string> utf8;
    for (const char* text : texts) utf8.push_back(testing_support::Utf8FromShiftJis(text));
    return utf8;
  }

  static HWND window_;
  static std::string distFolder_;
  LocalHttpServer server_;
  testing_support::ScreenReaderLog screenReader_;
};
HWND Help::window_ = nullptr;
std::string Help::distFolder_;

TEST_F(Help, ANewerVersionBringsTheQuestionBoxForBothFormsAndYesOpensTheProductPage) {
  for (int manual : {kUpdateCheckManual, kUpdateCheckAtStartup}) {
    opened.clear();
    server_.answer(200, "339");
    MessageBoxWatch watch(IDYES);
    EXPECT_EQ(CheckForUpdate(window_, manual), 1);
    ASSERT_EQ(watch.seen().size(), 1u) << "manual=" << manual;
    const SeenMessageBox& box = watch.seen()[0];
    EXPECT_EQ(box.caption, "更新通知");
    EXPECT_EQ(box.text, kNewerText);
    EXPECT_EQ(box.owner, window_);
    EXPECT_TRUE(box.hasYes && box.hasNo);
    EXPECT_FALSE(box.hasOk);
    EXPECT_TRUE(box.questionIcon);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].target, server_.root() + "/rcta/");
    EXPECT_EQ(opened[0].owner, window_);
  }
}

TEST_F(Help, NoToTheQuestionOpensNothingAndTheCheckStillSucceeds) {
  server_.answer(200, "339");
  MessageBoxWatch watch(IDNO);
  EXPECT_EQ(CheckForUpdate(window_, kUpdateCheckManual), 1);
  EXPECT_EQ(watch.seen().size(), 1u);
  EXPECT_TRUE(opened.empty());
}

TEST_F(Help, TheCurrentVersionIsReportedOnlyWhenTheUserAsked) {
  server_.answer(200, "338");
  {
    MessageBoxWatch watch(IDOK);
    EXPECT_EQ(CheckForUpdate(window_, kUpdateCheckManual), 1);
    ExpectNotice(watch.seen(), "更新チェック", kLatestText, Icon::Information);
  }
  {
    MessageBoxWatch watch(IDOK);
    EXPECT_EQ(CheckForUpdate(window_, kUpdateCheckAtStartup), 1);
    EXPECT_TRUE(watch.seen().empty());
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(Help, TheVersionFileIsReadByItsFirstFourBytes) {
  struct Case {
    const char* body;
    bool newer;
  };
  const Case cases[] = {
      {"12345", true},   // read as 1234
      {"339\r\n", true},
      {"339\n", true},
      {" 339", true},
      {"3380", true},    // four digits
      {"33800", true},   // 3380
      {"338\r\n", false},
      {"0338", false},
      {"-339", false},
  };
  for (const Case& c : cases) {
    server_.answer(200, c.body);
    MessageBoxWatch watch(IDNO);
    EXPECT_EQ(CheckForUpdate(window_, kUpdateCheckManual), 1) << c.body;
    ASSERT_EQ(watch.seen().size(), 1u) << c.body;
    EXPECT_EQ(watch.seen()[0].text, c.newer ? kNewerText : kLatestText) << c.body;
  }
}

// The round trip can take long: a user who asked hears at once that the check is under way.
// At start-up the check stays as quiet as ever.
TEST_F(Help, AManualCheckSaysThatItIsChecking) {
  for (const char* version : {"338", "339"}) {
    server_.answer(200, version);
    for (int manual : {kUpdateCheckManual, kUpdateCheckAtStartup}) {
      screenReader_.Clear();
      MessageBoxWatch watch(IDNO);
      EXPECT_EQ(CheckForUpdate(window_, manual), 1);
      EXPECT_EQ(Spoken(), manual == kUpdateCheckManual ? Said({kChecking}) : Said({})) << version << " " << manual;
    }
  }
}

// No connection, no answer, an error page or a page that holds no number: nothing is known
// about the newest version. A manual check says so in its own box (never "up to date"); the
// start-up check is silent. An error status counts as not reaching the file.
TEST_F(Help, AManualCheckThatLearnsNothingSaysSo) {
  struct Case {
    const char* label;
    std::string root;  // empty: the test's server, answering as below
    int status;
    const char* body;
    int result;
  };
  const Case cases[] = {
      {"nothing listens", LocalHttpServer::UnusedRoot(), 0, "", 0},
      {"not found", "", 404, "339", 0},
      {"server error", "", 500, "<html>error</html>", 0},
      {"a login page", "", 200, "<html><body>login</body></html>", 1},
      {"an empty answer", "", 200, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MakerSiteRoot = c.root.empty() ? server_.root() : c.root;
    server_.answer(c.status, c.body);
    {
      screenReader_.Clear();
      MessageBoxWatch watch(IDOK);
      EXPECT_EQ(CheckForUpdate(window_, kUpdateCheckManual), c.result);
      EXPECT_EQ(Spoken(), Said({kChecking}));
      ExpectNotice(watch.seen(), "更新チェック", kNotCheckedText, Icon::Warning);
    }
    {
      screenReader_.Clear();
      MessageBoxWatch watch(IDOK);
      EXPECT_EQ(CheckForUpdate(window_, kUpdateCheckAtStartup), c.result);
      EXPECT_TRUE(watch.seen().empty());
      EXPECT_TRUE(Spoken().empty());
    }
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(Help, EachCheckAsksTheServerForTheVersionFileAgain) {
  server_.answer(200, "338");
  for (int i = 0; i < 2; ++i) {
    MessageBoxWatch watch(IDOK);
    EXPECT_EQ(CheckForUpdate(window_, kUpdateCheckManual), 1);
  }
  std::vector<std::string> requests = server_.requests();
  // The answer is cacheable; every check must still reach the server.
  ASSERT_EQ(requests.size(), 2u);
  for (const std::string& head : requests) {
    const std::string r = head + "\r\n";
    EXPECT_EQ(r.rfind("GET /appversion/Recitara.ver HTTP/1.1\r\n", 0), 0u) << r;
    EXPECT_NE(r.find("\r\nUser-Agent: RCTA\r\n"), std::string::npos) << r;
  }
}

TEST_F(Help, Command564IsTheManualCheckOwnedByTheMainWindow) {
  server_.answer(200, "338");
  MessageBoxWatch watch(IDOK);
  SendMessageA(window_, WM_COMMAND, MAKEWPARAM(564, 0), 0);
  ASSERT_EQ(watch.seen().size(), 1u);
  EXPECT_EQ(watch.seen()[0].text, kLatestText);
  EXPECT_EQ(watch.seen()[0].owner, window_);
  EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(Help, TheHelpFilesOpenFromTheProgramFolderAndTheDataFolderIsCurrentAgain) {
  // A recording in the data folder, to be found by a fill of the audio list afterwards.
  const std::string recording = DataFolder + "\\help-check recording.wav";
  HANDLE file = CreateFileA(recording.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  for (int id : {561, 562}) {
    const char* name = id == 561 ? "manual.txt" : "command.txt";
    opened.clear();
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    ASSERT_EQ(opened.size(), 1u) << id;
    EXPECT_EQ(opened[0].target, name);
    EXPECT_EQ(opened[0].owner, nullptr);
    EXPECT_EQ(opened[0].directory, ProgramFolder) << id;
    // The bare name resolves beside the program, where the build put the file.
    EXPECT_TRUE(FileExists(ProgramFolder + "\\" + name)) << ProgramFolder << "\\" << name;
    EXPECT_EQ(CurrentDirectory(), DataFolder) << id;

    SendMessageA(AudioList, LB_RESETCONTENT, 0, 0);
    FillAudioList(AudioList);
    EXPECT_NE(SendMessageA(AudioList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>("help-check recording.wav")),
              LB_ERR)
        << id;
  }
  DeleteFileA(recording.c_str());
  SendMessageA(AudioList, LB_RESETCONTENT, 0, 0);
}

// Without a program for .txt (a fresh Wine prefix, or a Windows whose association was
// removed) the shell opens nothing and shows nothing: the box names the file and the reason.
TEST_F(Help, AHelpFileThatCannotBeOpenedIsReportedByName) {
  struct Case {
    INT_PTR answer;
    const char* reason;
  };
  const Case cases[] = {
      {SE_ERR_NOASSOC, "この種類のファイルを開くプログラムが、Windowsに設定されていません。"},
      {ERROR_FILE_NOT_FOUND, "ファイルが見つかりません。"},
      {SE_ERR_ACCESSDENIED, "ファイルを開くプログラムを起動できませんでした。"},
  };
  for (int id : {561, 562}) {
    const std::string path = ProgramFolder + "\\" + (id == 561 ? "manual.txt" : "command.txt");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(id) + " " + std::to_string(c.answer));
      shellAnswer = c.answer;
      opened.clear();
      MessageBoxWatch watch(IDOK);
      SendMessageA(window_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
      EXPECT_EQ(opened.size(), 1u);
      ExpectNotice(watch.seen(), "Recitara", path + "を開けませんでした。\n" + c.reason, Icon::Warning);
      EXPECT_EQ(CurrentDirectory(), DataFolder);
    }
  }
  // Opened: nothing to say.
  shellAnswer = 42;
  MessageBoxWatch watch(IDOK);
  for (int id : {561, 562}) SendMessageA(window_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  EXPECT_TRUE(watch.seen().empty());
}

TEST_F(Help, TheWebPagesOpenWithoutOwnerAtTheirAddresses) {
  struct Case {
    int id;
    const char* path;
  };
  const Case cases[] = {{563, "/rcta/history.html"}, {566, "/rcta/"}, {567, "/"}, {568, "/inquiry/"}};
  for (const Case& c : cases) {
    opened.clear();
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    ASSERT_EQ(opened.size(), 1u) << c.id;
    EXPECT_EQ(opened[0].target, server_.root() + c.path) << c.id;
    EXPECT_EQ(opened[0].owner, nullptr) << c.id;
  }
  EXPECT_TRUE(server_.requests().empty());  // opening a page is the browser's business
}

TEST_F(Help, TheVersionBoxShowsTheVersionAndTheReleaseDate) {
  MessageBoxWatch watch(IDOK);
  SendMessageA(window_, WM_COMMAND, MAKEWPARAM(565, 0), 0);
  ASSERT_EQ(watch.seen().size(), 1u);
  const SeenMessageBox& box = watch.seen()[0];
  EXPECT_EQ(box.caption, "バージョン情報");
  EXPECT_EQ(box.text, "Recitara Ver3.38\n" + std::to_string(RECITARA_RELEASE_YEAR) + "年" +
                          std::to_string(RECITARA_RELEASE_MONTH) + "月" +
                          std::to_string(RECITARA_RELEASE_DAY) + "日公開");
  EXPECT_EQ(box.owner, window_);
  EXPECT_TRUE(box.hasOk);
  EXPECT_TRUE(box.informationIcon);
  EXPECT_TRUE(opened.empty());
}

TEST_F(Help, IdentifiersBesideTheHelpMenuDoNothing) {
  MessageBoxWatch watch(IDOK);
  for (int id : {560, 569}) HelpCommand(window_, id);
  EXPECT_TRUE(watch.seen().empty());
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
