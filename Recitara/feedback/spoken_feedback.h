// Short spoken confirmations through the engine the user chose, and every announcement the
// program makes. Callers take text and pause from the table below and never write their own.
//
//   SpeakFeedback(kAnnounceDeleted);
//   SpeakFeedback(kAnnounceListPosition, count, position);   // "%d項目中%d項目目"
//
// The texts are Shift_JIS: include this header only from code of the program itself, which
// is compiled for code page 932.
#pragma once
#include <string>

static_assert(sizeof("起動") == 5, "announcement texts must be compiled as Shift_JIS (code page 932)");

struct Announcement {
  const char* text;  // zero-ended Shift_JIS; "%d" placeholders are filled by the caller
  int pauseMs;       // how long the UI thread waits after handing the text over
};

// The main window has been created; just before the focus goes to the text list.
inline constexpr Announcement kAnnounceStarted{"Recitaraを起動しました", 1000};
// The main window is asked to close, before it is destroyed.
inline constexpr Announcement kAnnounceClosing{"Recitaraを終了します", 2000};
// The update check asked for from the menu (564), before the site is asked.
inline constexpr Announcement kAnnounceCheckingForUpdate{"更新を確認しています", 100};
// Context menu of a list (571), spoken only when the engine is PC-Talker.
inline constexpr Announcement kAnnounceMenuOpen{"メニューオープン", 100};
// A recording job ended with success, after the audio list was refreshed and focused.
inline constexpr Announcement kAnnounceRecordingFinished{"テキスト録音が終了しました", 300};
// The same when a source was cut into tracks: the number of track files the job made; when
// only the wave format's size limit made the cuts, the second form says so.
inline constexpr Announcement kAnnounceTracksMade{"テキスト録音が終了しました。%d個のトラックに分けました。", 300};
inline constexpr Announcement kAnnounceTracksMadeForLimit{
    "テキスト録音が終了しました。WAV形式の上限を超えるため、%d個のトラックに分けました。", 300};
// A job of talking books ended with success: the book's folder name between the halves when
// it made one, otherwise how many it made.
inline constexpr char kAnnounceBookMadeHead[] = "テキスト録音が終了しました。";
inline constexpr char kAnnounceBookMadeTail[] = "をDAISY図書として保存しました。";
inline constexpr Announcement kAnnounceBooksMade{"テキスト録音が終了しました。%d冊のDAISY図書を保存しました。", 300};
// A cancelled job of talking books: how many whole books it kept (none is kept in part).
inline constexpr Announcement kAnnounceBooksKept{"録音を中止しました。%d冊のDAISY図書を残しました。", 300};
// The end of a cancelled job: how many files it kept (a track is a file), or that it kept none.
inline constexpr Announcement kAnnounceRecordingCancelled{"録音を中止しました。%d個のファイルを残しました。", 300};
inline constexpr Announcement kAnnounceRecordingCancelledNothingKept{"録音を中止しました", 300};
// The progress key in the recording dialog: the dialog's progress line as it stands.
inline constexpr int kProgressPauseMs = 100;
// 505 switched the text list to file names / to full paths.
inline constexpr Announcement kAnnounceFileNames{"ファイル名", 100};
inline constexpr Announcement kAnnounceFullPaths{"フルパス", 100};
// An entry of either list, or all of them, removed (508, 509).
inline constexpr Announcement kAnnounceDeleted{"削除しました", 100};
// 511: item count, then the 1-based position of the selection in the focused list.
inline constexpr Announcement kAnnounceListPosition{"%d項目中%d項目目", 100};
// 514 refreshed the audio list.
inline constexpr Announcement kAnnounceListRefreshed{"リスト更新", 300};
// 531: total length of the selected recording; minutes, then seconds.
inline constexpr Announcement kAnnounceRecordingLength{"%d分%d秒", 300};
// 532 during playback: current position; minutes, then seconds.
inline constexpr Announcement kAnnouncePlaybackPosition{"%d分%d秒", 300};
// 532 with nothing playing.
inline constexpr Announcement kAnnounceNotPlaying{"未再生です", 300};
// The pronunciation dictionary's dialog: an entry added, its reading replaced (an entry of
// the same written form was there), changed. A removed entry is kAnnounceDeleted; an import
// is told by the box of its counts alone.
inline constexpr Announcement kAnnounceEntryAdded{"追加しました", 100};
inline constexpr Announcement kAnnounceEntryReplaced{"置き換えました", 100};
inline constexpr Announcement kAnnounceEntryChanged{"変更しました", 100};
// Playback reached the end of the file.
inline constexpr Announcement kAnnouncePlaybackEnded{"再生終了", 100};

// Speaks a zero-ended Shift_JIS text, then holds the calling (UI) thread for the given
// milliseconds when the text was handed to a speaking engine. Always returns 1.
int SpeakFeedback(const char* text, int milliseconds);

inline int SpeakFeedback(const Announcement& announcement) {
  return SpeakFeedback(announcement.text, announcement.pauseMs);
}

// The text of an announcement with two "%d" placeholders filled in order.
std::string FormatAnnouncement(const Announcement& announcement, int first, int second);

inline int SpeakFeedback(const Announcement& announcement, int first, int second) {
  return SpeakFeedback(FormatAnnouncement(announcement, first, second).c_str(), announcement.pauseMs);
}
