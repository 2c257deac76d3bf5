// The audio list and its playback through the real main window and real MCI on generated
// wave files (the null sound device plays them faster than real time).
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lists/audio_list.h"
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
    RefreshAudioList(MainWindow);
    FocusByKeyboard(AudioList);
    Pump();
    ClearAnnouncements();
    ClearMciLog();
  }
  void TearDown() override {
    if (PlaybackState.playing) StopPlayback();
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
  for (int command : {CMD_DELETE_SELECTED, CMD_DELETE_ALL}) {
    const auto seen = RunAnswering([command] { Command(command); },
                                   {{"削除確認", [](HWND d) { PressButton(d, IDNO); }}});
    ASSERT_EQ(seen.size(), 1u);
  }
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
  for (int command : {CMD_DELETE_SELECTED, CMD_DELETE_ALL}) {
    const auto seen = RunAnswering([command] { Command(command); },
                                   {{"削除エラー", [](HWND d) { PressButton(d, IDOK); }}});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, kDeleteRefused);
  }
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

}  // namespace
