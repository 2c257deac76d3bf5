// Reads of a list's or combo box's state that several subsystems need. Each is a message, so
// a worker thread may call them too: the user-interface thread answers.
#pragma once
#include <windows.h>

#include <string>

#include "win_text.h"

inline int ListItemCount(HWND list) { return static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); }

// -1 without a selection.
inline int ListSelection(HWND list) { return static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)); }

// Selected row of a combo box; -1 without a selection.
inline int SelectedIndex(HWND combo) { return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)); }

// The text of a combo box's row; empty for a row it does not have.
inline std::string ComboItemText(HWND combo, int index) {
  return wintext::RowText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}

// Window text of a control, whole, however short the length it reports.
inline std::string WindowText(HWND control) { return wintext::WindowText(control); }
