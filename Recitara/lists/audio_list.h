// The list of recordings in the data folder, and their playback under the MCI alias "Play".
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

struct PlaybackStateRecord {
  int playing;  // 1 while the device "Play" is open for playback
  int paused;   // toggled by 529 alone; says which of pause and resume the next 529 sends
};
extern PlaybackStateRecord PlaybackState;

// Adds the recordings of the current directory: the .wav files, the .mp3 files, then the
// talking books (folders holding ncc.html), each as its folder name with the book marking.
void FillAudioList(HWND audioList);
// Adds the names in the current directory that match pattern, at most 500, each where the
// recordings' order puts it. 1 when it stopped at 500 names, 0 when the names ran out or
// none matched.
int FillAudioListWith(HWND audioList, const char* pattern);
// Adds the talking books of the current directory in the same way, at most 500 of them.
int FillAudioListWithBooks(HWND audioList);
// The position of the entry for a recording's full path, the path of a book's folder
// included; LB_ERR when it is not listed.
int AudioListEntryOf(const std::string& path);
void RefreshAudioList(HWND mainWindow);
// Stops and closes the device silently; the paused flag is left as it is.
void StopPlayback();

void OpenDataFolder(HWND mainWindow);           // 504
void RefreshAudioListCommand(HWND mainWindow);  // 514
void DeleteSelectedAudioFile(HWND mainWindow);  // 508, AudioList half
void DeleteAllAudioFiles(HWND mainWindow);      // 509, AudioList half
void TogglePlayback(HWND mainWindow);           // 521
void PlayFromStart(HWND mainWindow);            // 522
void SeekPlayback(HWND mainWindow, int stepMs); // 523 to 528
void TogglePause(HWND mainWindow);              // 529
void SpeakRecordingLength(HWND mainWindow);     // 531
void SpeakPlaybackPosition(HWND mainWindow);    // 532
// "%d分%d秒" for a length or position in milliseconds: minutes are not carried into hours.
std::string FormatPlayTime(std::int64_t milliseconds);
// MM_MCINOTIFY; true when the message was handled (end of playback).
bool OnMciNotify(HWND mainWindow, WPARAM wParam, LPARAM lParam);
