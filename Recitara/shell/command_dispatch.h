// Every menu choice, accelerator and control notification of the main window arrives here.
#pragma once
#include <windows.h>

#include "shell/focus_ring.h"

LRESULT DispatchCommand(HWND window, WPARAM wParam, LPARAM lParam);

// The shell's own commands, exposed for the tests that drive them.
void FocusForward();
void FocusBackward();
void ApplyVoice2Switch();
// The popup for the list that has the focus; nullptr when neither list has it.
HMENU ContextPopupForFocus();
void ShowContextMenu(HWND window, LPARAM lParam);

recitara::RingControl RingControlOf(HWND window);
HWND WindowOf(recitara::RingControl control);
