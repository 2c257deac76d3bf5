// The two places where the lists reach outside the program's own state: spoken announcements
// and MCI command strings. Both go through a pointer so that tests can watch them; by default
// they go straight to SpeakFeedback and to mciSendStringA.
#pragma once
#include <windows.h>
#include <mmsystem.h>

// Sees every announcement of the lists just before it is spoken; nullptr (the default) for none.
using ListAnnouncementObserver = void (*)(const char* text, int milliseconds);
extern ListAnnouncementObserver ObserveListAnnouncement;

// Sends one MCI command string; the signature of mciSendStringA.
using MciCommandSender = MCIERROR (*)(LPCSTR command, LPSTR reply, UINT replySize, HWND notifyWindow);
extern MciCommandSender SendMciCommand;

// Speaks a Shift_JIS text through SpeakFeedback after showing it to the observer.
void AnnounceFromList(const char* text, int milliseconds);
