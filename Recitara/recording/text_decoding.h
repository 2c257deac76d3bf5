// Turning one source (a registered text file, or the clipboard text held by ClipboardEdit)
// into the UTF-16 text that a recording speaks. Runs on the recording job's worker thread:
// every control of the main window is reached through window messages, which the
// user-interface thread serves inside the job's modal dialog.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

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

// A source read and taken through the passes before the markup, for a job that cuts it into
// tracks and marks each one up itself.
struct PreparedSource {
  DecodeStatus status = DecodeStatus::Ok;
  text::PreparedText text;
  std::optional<text::Voice2Settings> voice2;  // voice 2 was on
  DWORD error = 0;
};
PreparedSource PrepareTextFile(HWND mainWindow, const std::string& fullPath,
                               const text::DictionaryMatcher* dictionary = nullptr);
PreparedSource PrepareClipboardText(HWND mainWindow, const text::DictionaryMatcher* dictionary = nullptr);

// Reads the file whole (HFFile, mode 3), settles its character code by CharCodeCombo,
// reduces rich text to plain text through RichTextBuffer, applies the user's dictionary
// when one is given, then the voice-2 markup when Voice2UseCombo says so. A source that cannot be read gives a status other than Ok and
// no text: the job skips it and reports it.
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

// Message-box wording for a status other than Ok (Shift_JIS).
const char* DecodeStatusMessage(DecodeStatus status);
