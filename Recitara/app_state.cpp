#include "app_state.h"

HWND MainWindow;
HWND RichTextBuffer;
HWND ClipboardEdit;
HWND TextList;
HWND AudioList;
HWND CharCodeCombo;
HWND Voice1NameCombo;
HWND Voice1VolumeCombo;
HWND Voice1RateCombo;
HWND Voice1PitchCombo;
HWND QualityCombo;
HWND Voice2UseCombo;
HWND Voice2NameCombo;
HWND Voice2VolumeCombo;
HWND Voice2RateCombo;
HWND Voice2PitchCombo;
HWND LastFocus;
HMENU TextListPopup;
HMENU AudioListPopup;
std::string ProgramFolder;
std::string DataFolder;

std::string TempFolder() { return DataFolder + "\\Temp"; }

FeedbackSettingsRecord FeedbackSettings{0, 0, 10, 10, 10};
int ShowFullPath = 1;
int RemoveRecordedEntries = 0;
int AozoraCleanup = 1;
int AozoraRubyBase = 0;
int RecordingSplit = 0;
int RecordingForm = 0;
int RecordingWorkers = 0;
