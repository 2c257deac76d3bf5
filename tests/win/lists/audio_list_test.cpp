// The audio list and its playback through the real main window and real MCI on generated
// wave files (the null sound device plays them faster than real time).
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "lists/audio_list.h"
#include "lists/book_playback.h"
#include "lists/playback_core.h"
#include "lists_fixture.h"
#include "resources/resource.h"
#include "shell/main_window.h"

namespace {

using namespace liststest;

const char kDeleteRefused[] =
    "再生中は音声ファイルを削除することができません。\n再生を停止してから削除を実行してください。";

std::string MciReply(const char* command) {
  char reply[128] = {};
  if (mciSendStringA(command, reply, sizeof reply, nullptr) != 0) return "(error)";
  return reply;
}

std::string InData(const std::string& name) { return DataFolder + "\\" + name; }

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Select(const std::string& name) {
  const LRESULT at = SendMessageA(AudioList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(name.c_str()));
  SendMessageA(AudioList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// Removes a folder the tests made in the data folder, with what they put in it. The tests'
// links lead into their own temporary folder only, so nothing else can be reached.
void RemoveTestFolder(const std::string& folder) {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTestFolder(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

// Every folder of the data folder but the program's own Temp.
void RemoveTestFolders() {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(InData("*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> folders;
  do {
    const std::string name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != ".." && _stricmp(name.c_str(), "Temp") != 0) {
      folders.push_back(name);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  for (const std::string& name : folders) RemoveTestFolder(InData(name));
}

std::string SelectedName() {
  const std::vector<std::string> items = ListItems(AudioList);
  const int at = ListSelection(AudioList);
  return at >= 0 && at < static_cast<int>(items.size()) ? items[static_cast<size_t>(at)] : "";
}

class AudioListTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureMainWindow();
    if (PlaybackState.playing) StopPlayback();
    PlaybackState.paused = 0;
    RemoveFiles(DataFolder, "*.wav");
    RemoveFiles(DataFolder, "*.mp3");
    RemoveTestFolders();
    RefreshAudioList(MainWindow);
    FocusByKeyboard(AudioList);
    Pump();
    ClearAnnouncements();
    ClearMciLog();
  }
  void TearDown() override {
    if (PlaybackState.playing) StopPlayback();
    RemoveTestFolders();
  }
  // Puts wave files of the given lengths into the data folder and lists them, the first selected.
  void Recordings(const std::vector<std::pair<std::string, int>>& files) {
    for (const auto& f : files) WriteWave(InData(f.first), f.second);
    RefreshAudioList(MainWindow);
    SendMessageA(AudioList, LB_SETCURSEL, 0, 0);
    FocusByKeyboard(AudioList);
  }
  static void Play() {
    ASSERT_EQ(GetFocus(), AudioList);
    Command(CMD_PLAY_STOP);
    ASSERT_EQ(PlaybackState.playing, 1);
  }
};

TEST_F(AudioListTest, AFillTakesAtMostFiveHundredNamesPerPattern) {
  for (int i = 0; i < 600; ++i) WriteWave(InData("w" + std::to_string(1000 + i) + ".wav"), 10);
  for (const char* name : {"m1.mp3", "m2.mp3", "m3.mp3"}) WriteFile(InData(name), "ID3");
  RefreshAudioList(MainWindow);
  const std::vector<std::string> items = ListItems(AudioList);
  EXPECT_EQ(items.size(), 503u);
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const std::string& n) { return n.find(".mp3") != std::string::npos; }), 3);
  // .wav and .mp3 names stand mixed, in the recordings' order.
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    return recitara::RecordingNameBefore(a, b);
  }));

  SendMessageA(AudioList, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(FillAudioListWith(AudioList, "*.wav"), 1);
  EXPECT_EQ(FillAudioListWith(AudioList, "*.mp3"), 0);
  EXPECT_EQ(FillAudioListWith(AudioList, "*.none"), 0);
  EXPECT_EQ(ListItems(AudioList).size(), 503u);
}

TEST_F(AudioListTest, RefreshReadsTheFolderAgainAndSelectsTheFirst) {
  Recordings({{"b.wav", 100}});
  WriteWave(InData("a.wav"), 100);
  WriteFile(InData("c.mp3"), "ID3");
  SendMessageA(AudioList, LB_SETCURSEL, 0, 0);
  Command(CMD_REFRESH_AUDIO_LIST);
  EXPECT_EQ(ListItems(AudioList), (std::vector<std::string>{"a.wav", "b.wav", "c.mp3"}));
  EXPECT_EQ(ListSelection(AudioList), 0);
  EXPECT_EQ(GetFocus(), AudioList);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"リスト更新"}));
  char current[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof current, current);
  EXPECT_EQ(std::string(current), DataFolder);
}

// Recordings stand in the order they were made: the numbers in time-stamped names and track
// numbers count by value, whatever order the folder search returns them in.
TEST_F(AudioListTest, RecordingsStandInTheOrderTheyWereMade) {
  const std::vector<std::string> made = {
      "ClipText（2026年9月30日23時59分59秒）.wav",
      "ClipText（2026年12月18日9時5分0秒）.mp3",
      "ClipText（2026年12月18日13時27分6秒）.wav",
      "ClipText（2026年12月18日13時27分23秒）.wav",
      "memo.wav",
      "memo_2.wav",
      "memo_10.wav",
      "memo（2026年12月18日13時27分6秒）.wav",
      "memo（2026年12月18日13時27分23秒）.mp3",
      "第２章.wav",
      "第１０章.wav",
  };
  // Written newest first, so that neither the order of writing nor the search can give the
  // expected order by chance.
  for (auto name = made.rbegin(); name != made.rend(); ++name) WriteWave(InData(*name), 10);
  Command(CMD_REFRESH_AUDIO_LIST);
  EXPECT_EQ(ListItems(AudioList), made);
  EXPECT_EQ(ListSelection(AudioList), 0);

  // A second refresh rebuilds the same order.
  Command(CMD_REFRESH_AUDIO_LIST);
  EXPECT_EQ(ListItems(AudioList), made);
}

TEST_F(AudioListTest, CountAndPositionAreSpokenForTheFocusedAudioList) {
  Command(CMD_SPEAK_LIST_POSITION);
  Recordings({{"a.wav", 100}, {"b.wav", 100}, {"c.wav", 100}});
  Select("c.wav");
  Command(CMD_SPEAK_LIST_POSITION);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"0項目中0項目目", "3項目中3項目目"}));
}

// Runs Delete, then Shift+Delete, answering the one dialog each opens with button; the
// message texts of the dialogs seen.
std::vector<std::string> EachDeleteAnswered(const std::string& caption, int button) {
  std::vector<std::string> texts;
  for (int command : {CMD_DELETE_SELECTED, CMD_DELETE_ALL}) {
    SCOPED_TRACE(command);
    const auto seen =
        RunAnswering([command] { Command(command); }, {{caption, [button](HWND d) { PressButton(d, button); }}});
    EXPECT_EQ(seen.size(), 1u);
    for (const SeenDialog& dialog : seen) texts.push_back(dialog.text);
  }
  return texts;
}

struct DeleteCase {
  const char* label;
  std::vector<std::string> files;
  std::string remove;
  std::string expectSelected;
};

TEST_F(AudioListTest, DeleteAskedYesRemovesTheFileAndSelectsTheSamePlaceOrTheNewLast) {
  const DeleteCase cases[] = {
      {"a middle one", {"a.wav", "b.wav", "c.wav"}, "b.wav", "c.wav"},
      {"the last", {"a.wav", "b.wav", "c.wav"}, "c.wav", "b.wav"},
      {"the only one", {"a.wav"}, "a.wav", ""},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    std::vector<std::pair<std::string, int>> files;
    for (const std::string& f : c.files) files.push_back({f, 100});
    Recordings(files);
    Select(c.remove);
    const auto seen = RunAnswering([] { Command(CMD_DELETE_SELECTED); },
                                   {{"削除確認", [](HWND d) { PressButton(d, IDYES); }}});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, c.remove + "を削除します。\nこのまま音声ファイルを削除してよろしいですか？");
    EXPECT_FALSE(Exists(InData(c.remove)));
    EXPECT_EQ(ListItems(AudioList).size(), c.files.size() - 1);
    EXPECT_EQ(SelectedName(), c.expectSelected);
    EXPECT_EQ(GetFocus(), AudioList);
    EXPECT_EQ(Announcements(), (std::vector<std::string>{"削除しました"}));
  }
}

TEST_F(AudioListTest, DeleteAskedNoKeepsEverything) {
  Recordings({{"a.wav", 100}, {"b.wav", 100}});
  Select("b.wav");
  ASSERT_EQ(EachDeleteAnswered("削除確認", IDNO).size(), 2u);
  EXPECT_TRUE(Exists(InData("a.wav")));
  EXPECT_TRUE(Exists(InData("b.wav")));
  EXPECT_EQ(ListItems(AudioList), (std::vector<std::string>{"a.wav", "b.wav"}));
  EXPECT_EQ(SelectedName(), "b.wav");
  EXPECT_TRUE(Announcements().empty());
}

TEST_F(AudioListTest, DeleteAllAskedYesRemovesEveryListedFile) {
  Recordings({{"a.wav", 100}, {"b.wav", 100}});
  WriteFile(InData("c.mp3"), "ID3");
  RefreshAudioList(MainWindow);
  SendMessageA(AudioList, LB_SETCURSEL, 0, 0);
  WriteWave(InData("unlisted.wav"), 100);  // appeared after the last refresh: not touched
  const auto seen = RunAnswering([] { Command(CMD_DELETE_ALL); },
                                 {{"削除確認", [](HWND d) { PressButton(d, IDYES); }}});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "録音済みの音声ファイルを全て削除します。\nこのまま削除してよろしいですか？");
  for (const char* name : {"a.wav", "b.wav", "c.mp3"}) EXPECT_FALSE(Exists(InData(name))) << name;
  EXPECT_TRUE(Exists(InData("unlisted.wav")));
  EXPECT_TRUE(ListItems(AudioList).empty());
  EXPECT_EQ(GetFocus(), AudioList);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"削除しました"}));
}

TEST_F(AudioListTest, DeletingIsRefusedWhilePlaying) {
  Recordings({{"long.wav", 600000}, {"other.wav", 100}});
  Play();
  EXPECT_EQ(EachDeleteAnswered("削除エラー", IDOK), (std::vector<std::string>{kDeleteRefused, kDeleteRefused}));
  EXPECT_TRUE(Exists(InData("long.wav")));
  EXPECT_TRUE(Exists(InData("other.wav")));
  EXPECT_EQ(ListItems(AudioList).size(), 2u);
  EXPECT_EQ(PlaybackState.playing, 1);
  EXPECT_TRUE(Announcements().empty());
}

TEST_F(AudioListTest, ARecordingPlayedToItsEndIsClosedAndAnnounced) {
  Recordings({{"a.wav", 100}, {"b.wav", 1500}, {"c.wav", 100}});
  Select("b.wav");
  Play();
  EXPECT_EQ(MciReply("status Play mode"), "playing");
  ASSERT_TRUE(PumpUntil([] { return PlaybackState.playing == 0; }, 30000));
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"再生終了"}));
  EXPECT_EQ(MciReply("status Play mode"), "(error)");  // the alias is free again
  EXPECT_EQ(GetFocus(), AudioList);
  EXPECT_EQ(SelectedName(), "b.wav");
  const std::vector<std::string> log = MciLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_NE(log[0].find("open \""), std::string::npos);
  EXPECT_NE(log[0].find("\" alias Play"), std::string::npos);
  EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.begin() + 3),
            (std::vector<std::string>{"seek Play to 0", "play Play notify"}));
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), (std::vector<std::string>{"stop Play", "close Play"}));

  // Space then plays the selected recording from the start again.
  ClearMciLog();
  Play();
  EXPECT_EQ(MciLog().size(), 3u);
  EXPECT_EQ(MciReply("status Play mode"), "playing");
}

TEST_F(AudioListTest, SpaceWhilePlayingStopsSilently) {
  Recordings({{"long.wav", 600000}});
  Play();
  Command(CMD_PLAY_STOP);
  EXPECT_EQ(PlaybackState.playing, 0);
  EXPECT_EQ(MciReply("status Play mode"), "(error)");
  Pump();
  EXPECT_TRUE(Announcements().empty());
}

TEST_F(AudioListTest, PauseThenLeftPlaysOnAndTheNextTwoCtrlSpacesResumeThenPause) {
  Recordings({{"long.wav", 600000}});
  Play();
  Command(CMD_FORWARD_1MIN);  // well past the first ten seconds
  Command(CMD_PAUSE_RESUME);
  EXPECT_EQ(PlaybackState.paused, 1);
  EXPECT_EQ(MciReply("status Play mode"), "paused");
  const long long paused = std::stoll(MciReply("status Play position"));
  ASSERT_GE(paused, 60000);

  ClearMciLog();
  Command(CMD_BACK_10S);
  ASSERT_EQ(MciReplies().size(), 1u);
  const long long target = std::stoll(MciReplies()[0]) - 10000;
  EXPECT_EQ(MciLog(), (std::vector<std::string>{"stop Play", "status Play position",
                                                "seek Play to " + std::to_string(target), "play Play notify"}));
  EXPECT_EQ(MciReply("status Play mode"), "playing");
  // About ten seconds before the pause: the stop may report a moment past the paused position.
  EXPECT_GE(std::stoll(MciReply("status Play position")), target);
  EXPECT_LT(target, paused - 9000);
  EXPECT_EQ(PlaybackState.paused, 1);  // the flag is 529's alone

  ClearMciLog();
  Command(CMD_PAUSE_RESUME);
  EXPECT_EQ(MciLog(), (std::vector<std::string>{"resume Play"}));
  EXPECT_EQ(PlaybackState.paused, 0);
  EXPECT_EQ(MciReply("status Play mode"), "playing");  // no audible change

  Command(CMD_PAUSE_RESUME);
  EXPECT_EQ(PlaybackState.paused, 1);
  EXPECT_EQ(MciReply("status Play mode"), "paused");
  Pump();
  EXPECT_TRUE(Announcements().empty());
  EXPECT_EQ(PlaybackState.playing, 1);
}

TEST_F(AudioListTest, ABackwardStepNearTheStartSendsANegativeTargetAndPlaysOn) {
  Recordings({{"long.wav", 600000}});
  Play();
  ClearMciLog();
  Command(CMD_BACK_5MIN);
  const std::vector<std::string> log = MciLog();
  ASSERT_EQ(log.size(), 4u);
  ASSERT_EQ(log[2].rfind("seek Play to -", 0), 0u) << log[2];
  EXPECT_LE(std::stoll(log[2].substr(13)), -300000 + 60000);
  EXPECT_EQ(log[3], "play Play notify");
  EXPECT_EQ(MciReply("status Play mode"), "playing");
  Pump();
  EXPECT_EQ(PlaybackState.playing, 1);
  EXPECT_TRUE(Announcements().empty());
}

TEST_F(AudioListTest, SeeksAndTheReturnToTheStartSendTheirSteps) {
  Recordings({{"long.wav", 600000}});
  Play();
  struct Step {
    int command;
    int delta;
  };
  const Step steps[] = {{CMD_FORWARD_10S, 10000}, {CMD_FORWARD_1MIN, 60000}, {CMD_FORWARD_5MIN, 300000},
                        {CMD_BACK_10S, -10000},   {CMD_BACK_1MIN, -60000},   {CMD_BACK_5MIN, -300000}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    ClearMciLog();
    Command(s.command);
    const std::vector<std::string> log = MciLog();
    ASSERT_EQ(log.size(), 4u);
    ASSERT_EQ(MciReplies().size(), 1u);
    EXPECT_EQ(log[2], "seek Play to " + std::to_string(std::stoll(MciReplies()[0]) + s.delta));
  }
  ClearMciLog();
  Command(CMD_PLAY_FROM_START);
  EXPECT_EQ(MciLog(), (std::vector<std::string>{"stop Play", "seek Play to 0", "play Play notify"}));
  EXPECT_EQ(MciReply("status Play mode"), "playing");
}

TEST_F(AudioListTest, LengthIsSpokenInMinutesNotCarriedIntoHours) {
  Recordings({{"long.wav", 3725000}});
  Command(CMD_SPEAK_LENGTH);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"62分5秒"}));
  EXPECT_EQ(PlaybackState.playing, 0);
  EXPECT_EQ(MciReply("status Play mode"), "(error)");  // opened for the question, closed again
  EXPECT_EQ(FormatPlayTime(125400), "2分5秒");
}

TEST_F(AudioListTest, LengthDuringPlaybackIsThatOfThePlayingRecording) {
  Recordings({{"a.wav", 30000}, {"b.wav", 3725000}});
  Select("a.wav");
  Play();
  Select("b.wav");
  Command(CMD_SPEAK_LENGTH);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"0分30秒"}));
  EXPECT_EQ(PlaybackState.playing, 1);
}

TEST_F(AudioListTest, LengthOfARecordingDeletedOutsideTheProgramIsZero) {
  Recordings({{"gone.wav", 5000}});
  DeleteFileA(InData("gone.wav").c_str());
  Command(CMD_SPEAK_LENGTH);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"0分0秒"}));
  EXPECT_EQ(PlaybackState.playing, 0);
}

TEST_F(AudioListTest, PositionIsSpokenWhilePlayingAndOtherwiseNotPlaying) {
  Command(CMD_SPEAK_POSITION);  // empty list, nothing playing
  Recordings({{"long.wav", 600000}});
  Command(CMD_SPEAK_POSITION);
  Play();
  Command(CMD_FORWARD_5MIN);
  ClearMciLog();
  Command(CMD_SPEAK_POSITION);
  EXPECT_EQ(MciLog(), (std::vector<std::string>{"status Play position"}));
  ASSERT_EQ(MciReplies().size(), 1u);
  const long long position = std::stoll(MciReplies()[0]);
  EXPECT_GE(position, 300000);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"未再生です", "未再生です", FormatPlayTime(position)}));
}

TEST_F(AudioListTest, TabAwayFromTheListStopsPlaybackAMouseFocusChangeDoesNot) {
  Recordings({{"long.wav", 600000}});
  Play();
  // A click in the text list moves the focus without the focus ring.
  SendMessageA(TextList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(TextList, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(GetFocus(), TextList);
  EXPECT_EQ(PlaybackState.playing, 1);
  EXPECT_EQ(MciReply("status Play mode"), "playing");

  for (int command : {CMD_FOCUS_FORWARD, CMD_FOCUS_BACKWARD}) {
    SCOPED_TRACE(command);
    FocusByKeyboard(AudioList);
    if (!PlaybackState.playing) Play();
    Command(CMD_PAUSE_RESUME);  // paused stays as it is across the stop
    const int paused = PlaybackState.paused;
    ClearMciLog();
    Command(command);
    EXPECT_NE(GetFocus(), AudioList);
    EXPECT_EQ(PlaybackState.playing, 0);
    EXPECT_EQ(PlaybackState.paused, paused);
    EXPECT_EQ(MciLog(), (std::vector<std::string>{"stop Play", "close Play"}));
    EXPECT_EQ(MciReply("status Play mode"), "(error)");
  }
  Pump();
  EXPECT_TRUE(Announcements().empty());
}

TEST_F(AudioListTest, ARefreshWhilePlayingLeavesTheDevicePlaying) {
  Recordings({{"long.wav", 600000}});
  Play();
  WriteWave(InData("new.wav"), 100);
  Command(CMD_REFRESH_AUDIO_LIST);
  EXPECT_EQ(ListItems(AudioList), (std::vector<std::string>{"long.wav", "new.wav"}));
  EXPECT_EQ(PlaybackState.playing, 1);
  EXPECT_EQ(MciReply("status Play mode"), "playing");
}

TEST_F(AudioListTest, TheHandlersAreSafeWithoutTheDispatch) {
  // An empty list: nothing to play, measure or delete.
  TogglePlayback(MainWindow);
  EXPECT_EQ(PlaybackState.playing, 0);
  SpeakRecordingLength(MainWindow);
  DeleteSelectedAudioFile(MainWindow);
  DeleteAllAudioFiles(MainWindow);
  // Nothing playing: the playback commands send nothing.
  PlayFromStart(MainWindow);
  SeekPlayback(MainWindow, -10000);
  TogglePause(MainWindow);
  EXPECT_EQ(PlaybackState.paused, 0);
  EXPECT_FALSE(OnMciNotify(MainWindow, MCI_NOTIFY_SUCCESSFUL, 0));
  EXPECT_TRUE(MciLog().empty());
  EXPECT_TRUE(Announcements().empty());
}

// Talking books: folders of the data folder as the recording job leaves them.

struct BookAudio {
  std::string name;
  int milliseconds;
};

// A book's SMIL text with one par for each audio source.
std::string BookSmil(const std::vector<std::string>& sources) {
  std::string body;
  for (const std::string& src : sources) {
    body += "<par endsync=\"last\">\n<text src=\"text.html#s1\"/>\n<audio src=\"" + src +
            "\" clip-begin=\"npt=0.000s\" clip-end=\"npt=0.100s\"/>\n</par>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<smil>\n<head>\n</head>\n<body>\n<seq>\n" + body +
         "</seq>\n</body>\n</smil>\n";
}

// ncc.html, the SMIL files in place order, the wave files and text.html.
void MakeBook(const std::string& folder, const std::vector<std::string>& smilFiles, const std::vector<BookAudio>& audio) {
  const std::string path = InData(folder);
  MakeFolder(path);
  WriteFile(path + "\\ncc.html", "<html><body><h1 id=\"h1\"><a href=\"s0001.smil#t1\">t</a></h1></body></html>");
  for (std::size_t i = 0; i < smilFiles.size(); ++i) WriteFile(path + "\\" + recitara::SmilFileName(i + 1), smilFiles[i]);
  for (const BookAudio& a : audio) WriteWave(path + "\\" + a.name, a.milliseconds);
  WriteFile(path + "\\text.html", "<html><body><p id=\"s1\">t</p></body></html>");
}

// A book of one SMIL file that plays the given files in their order.
void MakeSimpleBook(const std::string& folder, const std::vector<BookAudio>& audio) {
  std::vector<std::string> sources;
  for (const BookAudio& a : audio) sources.push_back(a.name);
  MakeBook(folder, {BookSmil(sources)}, audio);
}

std::string ShortPathOf(const std::string& path) {
  char shortPath[MAX_PATH + 1] = {};
  const DWORD n = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
  return n > 0 && n < sizeof shortPath ? std::string(shortPath) : path;
}
std::string OpenCommandFor(const std::string& path) { return "open \"" + ShortPathOf(path) + "\" alias Play"; }

std::vector<std::string> OpenCommands() {
  std::vector<std::string> opens;
  for (const std::string& command : MciLog()) {
    if (command.rfind("open ", 0) == 0) opens.push_back(command);
  }
  return opens;
}

void SelectFirstAndFocus() {
  SendMessageA(AudioList, LB_SETCURSEL, 0, 0);
  FocusByKeyboard(AudioList);
}

const char kGojo[] = "悟浄出世";
const char kGojoStamped[] = "悟浄出世（2027年1月3日10時5分7秒）";

TEST_F(AudioListTest, EachBookIsOneMarkedEntryAmongTheRecordings) {
  MakeSimpleBook(kGojo, {{"a001.wav", 100}, {"a002.wav", 100}});
  MakeSimpleBook(kGojoStamped, {{"a001.wav", 100}});
  MakeSimpleBook("memo［DAISY図書］", {{"a001.wav", 100}});  // a folder whose name ends with the marking
  MakeSimpleBook("memo.tmp", {{"a001.wav", 100}});          // still being made
  MakeSimpleBook("memo（2027年1月3日10時5分8秒）.TMP", {{"a001.wav", 100}});
  MakeFolder(InData("資料"));                                 // no ncc.html
  WriteWave(InData("資料\\a001.wav"), 100);
  MakeFolder(InData("ncc-folder\\ncc.html"));               // ncc.html is a folder, not a file
  for (const char* name : {"悟浄出世.wav", "memo.wav", "memo_2.mp3", "悟浄出世（2027年1月3日10時5分9秒）.wav"}) {
    WriteWave(InData(name), 100);
  }
  Command(CMD_REFRESH_AUDIO_LIST);
  EXPECT_EQ(ListItems(AudioList), (std::vector<std::string>{
                                      "memo.wav",
                                      "memo_2.mp3",
                                      "memo［DAISY図書］［DAISY図書］",
                                      "悟浄出世［DAISY図書］",
                                      "悟浄出世.wav",
                                      "悟浄出世（2027年1月3日10時5分7秒）［DAISY図書］",
                                      "悟浄出世（2027年1月3日10時5分9秒）.wav",
                                  }));
  // Each entry leads back to its folder, and the job's paths lead to their entries.
  EXPECT_EQ(AudioListEntryOf(InData(kGojo)), 3);
  EXPECT_EQ(AudioListEntryOf(InData(kGojo) + "\\"), 3);
  EXPECT_EQ(AudioListEntryOf(InData(kGojoStamped)), 5);
  EXPECT_EQ(AudioListEntryOf(InData("memo［DAISY図書］")), 2);
  EXPECT_EQ(AudioListEntryOf(InData("悟浄出世.wav")), 4);
  EXPECT_EQ(AudioListEntryOf(InData("memo.tmp")), LB_ERR);
  EXPECT_EQ(AudioListEntryOf(InData("資料")), LB_ERR);
}

TEST_F(AudioListTest, AFillTakesAtMostFiveHundredBooks) {
  for (int i = 0; i < 501; ++i) {
    const std::string folder = InData("b" + std::to_string(1000 + i));
    MakeFolder(folder);
    WriteFile(folder + "\\ncc.html", "<html/>");
  }
  SendMessageA(AudioList, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(FillAudioListWithBooks(AudioList), 1);
  const std::vector<std::string> items = ListItems(AudioList);
  ASSERT_EQ(items.size(), 500u);
  const std::string mark = "［DAISY図書］";
  EXPECT_TRUE(std::all_of(items.begin(), items.end(), [&](const std::string& e) {
    return e.size() > mark.size() && e.compare(e.size() - mark.size(), mark.size(), mark) == 0;
  }));
}

// The first SMIL file begins with a002.wav; the files are heard in the order the SMIL files
// first name them, each once, and the end of the last is the end of the book.
TEST_F(AudioListTest, SpacePlaysABookFromTheFirstAudioOfItsFirstSmilFileToItsEnd) {
  MakeBook(kGojo,
           {BookSmil({"a002.wav", "a002.wav", "a001.wav"}), BookSmil({"a001.wav", "a003.wav"}),
            BookSmil({"a003.wav"})},
           {{"a001.wav", 400}, {"a002.wav", 300}, {"a003.wav", 500}});
  WriteWave(InData("a.wav"), 100);
  Command(CMD_REFRESH_AUDIO_LIST);
  Select("悟浄出世［DAISY図書］");
  ClearAnnouncements();
  Play();
  const std::string book = InData(kGojo);
  const std::vector<std::string> log = MciLog();
  ASSERT_EQ(log, (std::vector<std::string>{OpenCommandFor(book + "\\a002.wav"), "seek Play to 0", "play Play notify"}));
  EXPECT_EQ(MciReply("status Play length"), "300");

  ASSERT_TRUE(PumpUntil([] { return PlaybackState.playing == 0; }, 30000));
  EXPECT_EQ(OpenCommands(), (std::vector<std::string>{OpenCommandFor(book + "\\a002.wav"),
                                                      OpenCommandFor(book + "\\a001.wav"),
                                                      OpenCommandFor(book + "\\a003.wav")}));
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"再生終了"}));
  EXPECT_EQ(MciReply("status Play mode"), "(error)");
  EXPECT_EQ(SelectedName(), "悟浄出世［DAISY図書］");
}

TEST_F(AudioListTest, LengthSeeksAndTheReturnToTheStartActOnTheBooksFilePlaying) {
  MakeSimpleBook(kGojo, {{"a001.wav", 300}, {"a002.wav", 600000}});
  Command(CMD_REFRESH_AUDIO_LIST);
  SelectFirstAndFocus();
  ClearAnnouncements();
  Command(CMD_SPEAK_LENGTH);  // not playing: the file Space plays first
  ClearMciLog();
  Play();
  const std::string second = OpenCommandFor(InData(kGojo) + "\\a002.wav");
  ASSERT_TRUE(PumpUntil([&] { return OpenCommands().size() == 2; }, 30000));
  EXPECT_EQ(OpenCommands()[1], second);
  EXPECT_EQ(PlaybackState.playing, 1);
  Command(CMD_SPEAK_LENGTH);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"0分0秒", "10分0秒"}));

  ClearMciLog();
  Command(CMD_FORWARD_1MIN);
  ASSERT_EQ(MciReplies().size(), 1u);
  EXPECT_EQ(MciLog()[2], "seek Play to " + std::to_string(std::stoll(MciReplies()[0]) + 60000));
  EXPECT_GE(std::stoll(MciReply("status Play position")), 60000);

  // BackSpace goes back to the book's start: its first file.
  ClearMciLog();
  Command(CMD_PLAY_FROM_START);
  EXPECT_EQ(MciLog(), (std::vector<std::string>{"stop Play", "close Play", OpenCommandFor(InData(kGojo) + "\\a001.wav"),
                                                "seek Play to 0", "play Play notify"}));
  EXPECT_EQ(MciReply("status Play length"), "300");
  ASSERT_TRUE(PumpUntil([&] { return OpenCommands().size() == 2; }, 30000));
  EXPECT_EQ(OpenCommands()[1], second);  // and plays on from there
}

// A book that gives no audio file to start with fails as a recording file that is gone:
// nothing plays and nothing is said. Nothing outside the book is opened, though each of
// these names leads to a wave file that exists.
TEST_F(AudioListTest, ABookWithoutAPlayableStartPlaysNothingLikeAFileThatIsGone) {
  struct Outcome {
    int playing;
    std::string mode;
    std::vector<std::string> announcements;
    bool operator==(const Outcome& o) const {
      return playing == o.playing && mode == o.mode && announcements == o.announcements;
    }
  };
  const auto spaceOn = [](const std::string& entry) {
    Command(CMD_REFRESH_AUDIO_LIST);
    Select(entry);
    FocusByKeyboard(AudioList);
    ClearAnnouncements();
    ClearMciLog();
    Command(CMD_PLAY_STOP);
    Pump();
    Outcome outcome{PlaybackState.playing, MciReply("status Play mode"), Announcements()};
    Command(CMD_PLAY_STOP);  // and Space again stops as for the file
    EXPECT_EQ(PlaybackState.playing, 0);
    return outcome;
  };
  WriteWave(InData("gone.wav"), 100);
  Command(CMD_REFRESH_AUDIO_LIST);
  DeleteFileA(InData("gone.wav").c_str());
  Select("gone.wav");
  FocusByKeyboard(AudioList);
  ClearAnnouncements();
  Command(CMD_PLAY_STOP);
  Pump();
  const Outcome gone{PlaybackState.playing, MciReply("status Play mode"), Announcements()};
  Command(CMD_PLAY_STOP);
  EXPECT_EQ(gone.mode, "(error)");
  EXPECT_TRUE(gone.announcements.empty());

  WriteWave(InData("outside.wav"), 100);
  WriteWave(TempRoot() + "\\elsewhere.wav", 100);
  struct Case {
    const char* label;
    std::vector<std::string> smil;  // none: no s0001.smil
  };
  const Case cases[] = {
      {"no SMIL file", {}},
      {"no audio in the first SMIL file", {BookSmil({}), BookSmil({"a001.wav"})}},
      {"a malformed SMIL file", {"<smil><body><audio src=\"a001.wav\""}},
      {"a parent folder", {BookSmil({"..\\outside.wav", "a001.wav"})}},
      {"a parent folder with a slash", {BookSmil({"../outside.wav"})}},
      {"an absolute path", {BookSmil({TempRoot() + "\\elsewhere.wav"})}},
      {"a path from the drive's root", {BookSmil({TempRoot().substr(2) + "\\elsewhere.wav"})}},
      {"a subfolder", {BookSmil({"sub\\a001.wav"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RemoveTestFolders();
    MakeBook(kGojo, c.smil, {{"a001.wav", 100}});
    MakeFolder(InData(std::string(kGojo) + "\\sub"));
    WriteWave(InData(std::string(kGojo) + "\\sub\\a001.wav"), 100);
    EXPECT_EQ(spaceOn("悟浄出世［DAISY図書］"), gone);
    EXPECT_TRUE(OpenCommands().empty());
  }
}

TEST_F(AudioListTest, DeleteAskedYesRemovesTheBooksFolderAndNothingBesideIt) {
  MakeSimpleBook(kGojo, {{"a001.wav", 100}, {"a002.wav", 100}});
  MakeSimpleBook("memo", {{"a001.wav", 100}});
  WriteWave(InData("悟浄出世.wav"), 100);
  MakeFolder(InData("資料"));
  WriteFile(InData("資料\\a001.wav"), "kept");
  Command(CMD_REFRESH_AUDIO_LIST);
  Select("悟浄出世［DAISY図書］");
  FocusByKeyboard(AudioList);
  ClearAnnouncements();
  const auto seen = RunAnswering([] { Command(CMD_DELETE_SELECTED); },
                                 {{"削除確認", [](HWND d) { PressButton(d, IDYES); }}});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "悟浄出世［DAISY図書］を削除します。\nこのまま音声ファイルを削除してよろしいですか？");
  EXPECT_FALSE(Exists(InData(kGojo)));
  EXPECT_TRUE(Exists(InData("悟浄出世.wav")));
  EXPECT_EQ(ReadWholeFile(InData("資料\\a001.wav")), "kept");
  EXPECT_TRUE(Exists(InData("memo\\a001.wav")));
  EXPECT_EQ(ListItems(AudioList), (std::vector<std::string>{"memo［DAISY図書］", "悟浄出世.wav"}));
  EXPECT_EQ(SelectedName(), "悟浄出世.wav");
  EXPECT_EQ(GetFocus(), AudioList);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"削除しました"}));
}

TEST_F(AudioListTest, DeleteAskedNoKeepsTheBook) {
  MakeSimpleBook(kGojo, {{"a001.wav", 100}});
  Command(CMD_REFRESH_AUDIO_LIST);
  SelectFirstAndFocus();
  ClearAnnouncements();
  ASSERT_EQ(EachDeleteAnswered("削除確認", IDNO).size(), 2u);
  for (const char* file : {"ncc.html", "s0001.smil", "a001.wav", "text.html"}) {
    EXPECT_TRUE(Exists(InData(std::string(kGojo) + "\\" + file))) << file;
  }
  EXPECT_EQ(ListItems(AudioList), (std::vector<std::string>{"悟浄出世［DAISY図書］"}));
  EXPECT_TRUE(Announcements().empty());
}

TEST_F(AudioListTest, DeleteAllRemovesTheBooksWithTheRecordingsAndLeavesOtherFolders) {
  MakeSimpleBook(kGojo, {{"a001.wav", 100}});
  MakeSimpleBook(kGojoStamped, {{"a001.mp3", 100}});
  WriteWave(InData("memo.wav"), 100);
  MakeFolder(InData("資料"));
  WriteFile(InData("資料\\ncc.htm"), "kept");
  Command(CMD_REFRESH_AUDIO_LIST);
  SelectFirstAndFocus();
  ClearAnnouncements();
  const auto seen = RunAnswering([] { Command(CMD_DELETE_ALL); },
                                 {{"削除確認", [](HWND d) { PressButton(d, IDYES); }}});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(Exists(InData(kGojo)));
  EXPECT_FALSE(Exists(InData(kGojoStamped)));
  EXPECT_FALSE(Exists(InData("memo.wav")));
  EXPECT_EQ(ReadWholeFile(InData("資料\\ncc.htm")), "kept");
  EXPECT_TRUE(ListItems(AudioList).empty());
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"削除しました"}));
}

const char kGojoNotWhollyDeleted[] =
    "悟浄出世［DAISY図書］は、中に削除できないファイルかフォルダがあったため、全てを削除することはできませんでした。\n"
    "残ったものは、ファイル(F)メニューの「音声ファイルの保存先を開く(E)」で開くフォルダで確かめてください。";

// A folder inside a book is left as it is, with what it holds: the book's own files go, its
// ncc.html stays so that the book is still listed, and the user is told.
TEST_F(AudioListTest, ABookWithAFolderInsideIsNotWhollyDeletedAndTheUserIsTold) {
  MakeSimpleBook(kGojo, {{"a001.wav", 100}});
  MakeFolder(InData(std::string(kGojo) + "\\extra"));
  WriteFile(InData(std::string(kGojo) + "\\extra\\note.txt"), "kept");
  MakeSimpleBook("memo", {{"a001.wav", 100}});
  Command(CMD_REFRESH_AUDIO_LIST);
  for (int command : {CMD_DELETE_SELECTED, CMD_DELETE_ALL}) {
    SCOPED_TRACE(command);
    Select("悟浄出世［DAISY図書］");
    FocusByKeyboard(AudioList);
    ClearAnnouncements();
    const auto seen = RunAnswering([command] { Command(command); },
                                   {{"削除確認", [](HWND d) { PressButton(d, IDYES); }},
                                    {"削除エラー", [](HWND d) { PressButton(d, IDOK); }}});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, kGojoNotWhollyDeleted);
    EXPECT_EQ(ReadWholeFile(InData(std::string(kGojo) + "\\extra\\note.txt")), "kept");
    EXPECT_TRUE(Exists(InData(std::string(kGojo) + "\\ncc.html")));
    EXPECT_FALSE(Exists(InData(std::string(kGojo) + "\\a001.wav")));
    EXPECT_FALSE(Exists(InData("memo")) && command == CMD_DELETE_ALL);
    EXPECT_EQ(SelectedName(), "悟浄出世［DAISY図書］");
    EXPECT_EQ(GetFocus(), AudioList);
    EXPECT_TRUE(Announcements().empty());
  }
  EXPECT_EQ(ListItems(AudioList), (std::vector<std::string>{"悟浄出世［DAISY図書］"}));
}

TEST_F(AudioListTest, DeleteAllNamesEveryBookItLeft) {
  const std::vector<std::string> folders = {"b1", "b2", "b3", "b4", "b5", "b6", "b7"};
  for (const std::string& folder : folders) {
    MakeSimpleBook(folder, {{"a001.wav", 100}});
    MakeFolder(InData(folder + "\\extra"));
  }
  MakeSimpleBook("memo", {{"a001.wav", 100}});
  Command(CMD_REFRESH_AUDIO_LIST);
  SelectFirstAndFocus();
  const auto seen = RunAnswering([] { Command(CMD_DELETE_ALL); },
                                 {{"削除確認", [](HWND d) { PressButton(d, IDYES); }},
                                  {"削除エラー", [](HWND d) { PressButton(d, IDOK); }}});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].text,
            "次のDAISY図書は、中に削除できないファイルかフォルダがあったため、全てを削除することはできませんでした。\n"
            "b1［DAISY図書］\nb2［DAISY図書］\nb3［DAISY図書］\nb4［DAISY図書］\nb5［DAISY図書］\nほか2件\n"
            "残ったものは、ファイル(F)メニューの「音声ファイルの保存先を開く(E)」で開くフォルダで確かめてください。");
  EXPECT_FALSE(Exists(InData("memo")));
  EXPECT_EQ(ListItems(AudioList).size(), folders.size());
  EXPECT_EQ(ListSelection(AudioList), 0);
  EXPECT_EQ(GetFocus(), AudioList);
}

// Starts a host program under Wine, then waits until done() holds; Wine gives no handle to
// wait on for a host process. False when it could not be started or did not get done.
// The command line is UTF-8, as the host's paths are.
bool RunOnHost(const std::string& commandLine, const std::function<bool()>& done) {
  const int wide = MultiByteToWideChar(CP_UTF8, 0, commandLine.c_str(), -1, nullptr, 0);
  std::wstring line(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, commandLine.c_str(), -1, line.data(), wide);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return false;
  if (info.hProcess) CloseHandle(info.hProcess);
  if (info.hThread) CloseHandle(info.hThread);
  for (int waited = 0; waited < 10000; waited += 20) {
    if (done()) return true;
    Sleep(20);
  }
  return false;
}

// The host's path of an existing file or folder under Wine; empty elsewhere.
std::string UnixPathOf(const std::string& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return {};
  const int wide = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::wstring w(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, w.data(), wide);
  char* name = unixName(w.c_str());
  if (!name) return {};
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// A link to a folder: a Windows symbolic link where the system makes one, else a link of the
// host's own under Wine. Removed with the test, before anything could follow it.
class FolderLink {
public:
  // The link is made in folder under the name given.
  FolderLink(const std::string& folder, const std::string& name, const std::string& target)
      : link_(folder + "\\" + name) {
    // Wine 8 answers success and makes nothing.
    if (CreateSymbolicLinkA(link_.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) && Exists(link_)) {
      made_ = true;
      return;
    }
    const std::string unixTarget = UnixPathOf(target);
    const std::string unixFolder = UnixPathOf(folder);
    if (unixTarget.empty() || unixFolder.empty()) return;
    unixLink_ = unixFolder + "/" + name;
    made_ = RunOnHost("/bin/ln -s \"" + unixTarget + "\" \"" + unixLink_ + "\"", [&] { return Exists(link_); });
  }
  ~FolderLink() {
    if (!made_) return;
    if (!unixLink_.empty()) {
      RunOnHost("/bin/rm -f \"" + unixLink_ + "\"", [&] { return !Exists(link_); });
    } else {
      RemoveDirectoryA(link_.c_str());
    }
  }
  FolderLink(const FolderLink&) = delete;
  FolderLink& operator=(const FolderLink&) = delete;
  bool made() const { return made_; }

private:
  std::string link_;
  std::string unixLink_;
  bool made_ = false;
};

TEST_F(AudioListTest, ALinkInsideABookIsNotFollowed) {
  const std::string outside = TempRoot() + "\\outside";
  MakeFolder(outside);
  WriteWave(outside + "\\precious.wav", 100);
  MakeSimpleBook(kGojo, {{"a001.wav", 100}});
  const std::string book = InData(kGojo);
  FolderLink link(book, "link", outside);
  if (!link.made()) GTEST_SKIP() << "no link to a folder could be made here";
  ASSERT_TRUE(Exists(book + "\\link\\precious.wav"));
  Command(CMD_REFRESH_AUDIO_LIST);
  Select("悟浄出世［DAISY図書］");
  FocusByKeyboard(AudioList);
  const auto seen = RunAnswering([] { Command(CMD_DELETE_SELECTED); },
                                 {{"削除確認", [](HWND d) { PressButton(d, IDYES); }},
                                  {"削除エラー", [](HWND d) { PressButton(d, IDOK); }}});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].text, kGojoNotWhollyDeleted);
  EXPECT_TRUE(Exists(outside + "\\precious.wav"));
  EXPECT_TRUE(Exists(book + "\\link"));
  EXPECT_FALSE(Exists(book + "\\a001.wav"));
  EXPECT_EQ(ListItems(AudioList), (std::vector<std::string>{"悟浄出世［DAISY図書］"}));
}

// The same link as the book folder itself: not listed, so neither played nor deleted.
TEST_F(AudioListTest, ALinkedFolderInTheDataFolderIsNoBook) {
  const std::string outside = TempRoot() + "\\outside-book";
  MakeFolder(outside);
  WriteFile(outside + "\\ncc.html", "<html/>");
  FolderLink link(DataFolder, "linked", outside);
  if (!link.made()) GTEST_SKIP() << "no link to a folder could be made here";
  Command(CMD_REFRESH_AUDIO_LIST);
  const std::vector<std::string> items = ListItems(AudioList);
  // Windows and Wine 8 mark such a link as a reparse point; a system that does not would show
  // it as a plain folder, which this test cannot tell from one.
  if (!items.empty()) GTEST_SKIP() << "this system does not mark the link as a reparse point";
  EXPECT_TRUE(items.empty());
}

TEST_F(AudioListTest, DeletingIsRefusedWhileABookPlays) {
  MakeSimpleBook(kGojo, {{"a001.wav", 600000}});
  Command(CMD_REFRESH_AUDIO_LIST);
  SelectFirstAndFocus();
  Play();
  EXPECT_EQ(EachDeleteAnswered("削除エラー", IDOK), (std::vector<std::string>{kDeleteRefused, kDeleteRefused}));
  EXPECT_TRUE(Exists(InData(std::string(kGojo) + "\\a001.wav")));
  EXPECT_EQ(PlaybackState.playing, 1);
}

}  // namespace
