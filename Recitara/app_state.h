// The process-wide state that every subsystem shares: the main window and its controls (the
// controls are the live settings), the program's folders and the settings kept as flags.
// Plain globals of the user-interface thread; the main window and the settings store fill
// them at start-up. Every subsystem reaches them here, never through the shell's own files.
#pragma once
#include <windows.h>

#include <string>

#include "control_reads.h"

extern HWND MainWindow;
extern HWND RichTextBuffer;
extern HWND ClipboardEdit;
extern HWND TextList;
extern HWND AudioList;
extern HWND CharCodeCombo;
extern HWND Voice1NameCombo;
extern HWND Voice1VolumeCombo;
extern HWND Voice1RateCombo;
extern HWND Voice1PitchCombo;
extern HWND QualityCombo;
extern HWND Voice2UseCombo;
extern HWND Voice2NameCombo;
extern HWND Voice2VolumeCombo;
extern HWND Voice2RateCombo;
extern HWND Voice2PitchCombo;
extern HWND LastFocus;
extern HMENU TextListPopup;
extern HMENU AudioListPopup;

// The folder of Recitara.exe, where the converter and the help files are looked for.
extern std::string ProgramFolder;
// "c:\ProgramData\Harrowfen\Recitara" as the system reports it; the current directory for the whole run.
extern std::string DataFolder;
std::string TempFolder();

inline constexpr char kDataFolderPath[] = "c:\\ProgramData\\Harrowfen\\Recitara";
// The caption of the program's own message boxes.
inline constexpr char kMessageCaption[] = "Recitara";

struct FeedbackSettingsRecord {
  int engine;  // 0 none, 1 SAPI5, 2 PC-Talker, 3 NVDA
  int voice;
  int volume;
  int rate;
  int pitch;
};

inline constexpr int kEngineNone = 0;
inline constexpr int kEngineSapi = 1;
inline constexpr int kEnginePcTalker = 2;
inline constexpr int kEngineNvda = 3;

extern FeedbackSettingsRecord FeedbackSettings;
extern int ShowFullPath;
extern int RemoveRecordedEntries;
// Aozora Bunko notation is cleaned up before speaking (1) or spoken as it stands (0); a
// ruby speaks its reading (0) or the text it stands beside (1).
extern int AozoraCleanup;
extern int AozoraRubyBase;
// How a recording is cut into tracks: the row of the option dialog's "録音の分割" box, 0 to 5
// (0 one file per text, 1 at headings, 2 to 5 about 10, 20, 30 or 60 minutes a track); the
// portable meaning of each row is the recording core's (recording/job_settings.h).
extern int RecordingSplit;
// What a job makes of each text: the "録音の形式" box's row, 0 sound files, 1 a DAISY talking book.
extern int RecordingForm;
// How many tracks a job records at once, as stored: 0 for as many as the processors (the
// recording core's rule), otherwise the number; the "同時に録音する数" box shows it.
extern int RecordingWorkers;
