// Turning one source (a registered text file, or the clipboard text held by ClipboardEdit)
// into the UTF-16 text that a recording speaks. Runs on the recording job's worker thread:
// every control of the main window is reached through window messages, which the
// user-interface thread serves inside the job's modal dialog.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "recording/job_settings.h"
#include "tracks.h"

namespace text {
class DictionaryMatcher;
}

enum class DecodeStatus {
  Ok,           // text holds what to speak (possibly empty, for an empty source)
  CannotOpen,   // the file could not be opened (missing, locked, no access)
  CannotRead,   // its size could not be taken or it could not be read whole
  OutOfMemory,  // the text did not fit in memory
};

struct DecodedText {
  DecodeStatus status = DecodeStatus::Ok;
  // The text to speak, whole however large the source or dense its brackets.
  std::wstring text;
  // Voice 2 was on: the text is SAPI XML and goes to RecSAPI with the XML flag.
  bool xml = false;
  // GetLastError() of the failed call, for CannotOpen and CannotRead.
  DWORD error = 0;
};

// A source read and taken through the passes before the markup with a job's settings (its
// character code, clean-up and dictionary), for the job to cut into tracks and mark each up
// itself. Rich text goes through the main window's RichTextBuffer, the one thing read of the
// window, by messages that the user-interface thread serves.
struct PreparedSource {
  DecodeStatus status = DecodeStatus::Ok;
  text::PreparedText text;
  DWORD error = 0;
};
PreparedSource PrepareTextFile(HWND mainWindow, const std::string& fullPath, const recording::JobSettings& settings);
PreparedSource PrepareClipboardText(HWND mainWindow, const recording::JobSettings& settings);

// A source whole as one recording would speak it with the main window's settings as they
// are now: reads the file whole (HFFile, mode 3), settles its character code by
// CharCodeCombo, reduces rich text to plain text through RichTextBuffer, applies the user's
// dictionary when one is given, then the voice-2 markup when Voice2UseCombo says so. A
// source that cannot be read gives a status other than Ok and no text. What the Windows
// tests of the decoding drive.
DecodedText DecodeTextFile(HWND mainWindow, const std::string& fullPath,
                           const text::DictionaryMatcher* dictionary = nullptr);

// The text in ClipboardEdit: its code always detected, never a rich-text pass.
DecodedText DecodeClipboardText(HWND mainWindow, const text::DictionaryMatcher* dictionary = nullptr);

// ClipboardEdit holds Shift_JIS: when the clipboard's owner put Unicode text there, the
// text is kept here too, with what the edit was given, so that the decoding of the
// clipboard carries what Shift_JIS cannot hold (𠮷, an emoji) to the voice as a file's
// decoding does. Used only while the edit still shows `shown`. Called on the user-interface
// thread before a job starts; the job's worker reads it.
void KeepClipboardUnicodeText(std::u16string text, std::string shown);

