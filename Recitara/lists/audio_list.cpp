// Seam: the audio list and playback arrive with their own change. StopPlayback is real
// already because the focus ring depends on it.
#include "lists/audio_list.h"

#include <mmsystem.h>

PlaybackStateRecord PlaybackState{0, 0};

void StopPlayback() {
  mciSendStringA("stop Play", nullptr, 0, nullptr);
  mciSendStringA("close Play", nullptr, 0, nullptr);
  PlaybackState.playing = 0;
}

void FillAudioList(HWND) {}
void RefreshAudioList(HWND) {}
void OpenDataFolder(HWND) {}
void RefreshAudioListCommand(HWND) {}
void DeleteSelectedAudioFile(HWND) {}
void DeleteAllAudioFiles(HWND) {}
void TogglePlayback(HWND) {}
void PlayFromStart(HWND) {}
void SeekPlayback(HWND, int) {}
void TogglePause(HWND) {}
void SpeakRecordingLength(HWND) {}
void SpeakPlaybackPosition(HWND) {}
bool OnMciNotify(HWND, WPARAM, LPARAM) { return false; }
