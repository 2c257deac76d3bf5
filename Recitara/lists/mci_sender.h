// Every MCI command string of the lists goes through this pointer, so that tests can watch
// what is sent; by default it is mciSendStringA itself.
#pragma once
#include <windows.h>
#include <mmsystem.h>

using MciCommandSender = MCIERROR(WINAPI*)(LPCSTR command, LPSTR reply, UINT replySize, HWND notifyWindow);
extern MciCommandSender SendMciCommand;
