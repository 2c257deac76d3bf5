// HFSpeech's RecSAPI as a job or a preview uses it: the library is loaded from the program's
// folder when the binding is made and freed when it goes. Each call of the library records
// with objects of its own, so a job's worker and a preview's worker record at the same time.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "recording/recording_core.h"
#include "scoped_win.h"

struct RecordingVoice {
  int voiceIndex;  // -1 when the box has no selection, passed on as it is
  int volume;      // position x 5
  int rate;        // position - 10
  int pitch;       // position - 10
};

// Reads a voice's four boxes now: name, volume, rate, pitch.
RecordingVoice ReadRecordingVoice(HWND nameCombo, HWND volumeCombo, HWND rateCombo, HWND pitchCombo);

// A Shift_JIS (ANSI) path as UTF-16, whatever its length.
std::wstring WidePath(const std::string& path);

class SpeechRecorder {
public:
  SpeechRecorder();
  SpeechRecorder(const SpeechRecorder&) = delete;
  SpeechRecorder& operator=(const SpeechRecorder&) = delete;

  // False when "HFSpeech.dll" beside the program, its "RecSAPI" or its "RecExSAPI" could not
  // be found.
  bool ok() const { return rec_ != nullptr && recEx_ != nullptr; }

  // Speaks the text into the wave file; returns when the file is complete, or at once when
  // `stop` (an event of the caller's, or null) is signalled, leaving the file unfinished.
  recording::RecordEnd Record(const std::wstring& path, const wchar_t* text, HWND owner, const RecordingVoice& voice,
                              bool xml, int formatCode, HANDLE stop = nullptr);
  // Record for a text with the marks <bookmark mark="0"/> to marks.size() - 1 (SAPI XML):
  // each entry becomes the byte offset in the file's sample data where the voice reached
  // its mark, or -1 where it did not say. A library without RecMarksSAPI records with Record
  // and reports none.
  recording::RecordEnd RecordMarked(const std::wstring& path, const wchar_t* text, HWND owner,
                                    const RecordingVoice& voice, int formatCode, HANDLE stop,
                                    std::vector<long long>& marks);
  // The library's tear-down form: nothing is spoken and no file is touched.
  void Abort(HWND owner, const RecordingVoice& voice, int formatCode);
  // The library's RecPositionSAPI, callable from any thread while this recorder lives; null
  // for a library without it.
  using PositionFn = int(__cdecl*)();
  PositionFn position() const { return position_; }

private:
  scoped::Module module_;
  void* rec_ = nullptr;
  void* recEx_ = nullptr;
  void* recMarks_ = nullptr;
  PositionFn position_ = nullptr;
};
