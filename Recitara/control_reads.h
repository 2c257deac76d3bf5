// Reads of a list's or combo box's state that several subsystems need. Each is a message, so
// a worker thread may call them too: the user-interface thread answers.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

inline int ListItemCount(HWND list) { return static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); }

// -1 without a selection.
inline int ListSelection(HWND list) { return static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)); }

// Selected row of a combo box; -1 without a selection.
inline int SelectedIndex(HWND combo) { return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)); }

// The text of a combo box's row; empty for a row it does not have.
inline std::string ComboItemText(HWND combo, int index) {
  const LRESULT length = index < 0 ? CB_ERR : SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR || length < 0) return {};
  std::string item(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT got = SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.data()));
  item.resize(got == CB_ERR || got < 0 ? 0 : static_cast<std::size_t>(got));
  return item;
}

// Window text of a control, whole: the length a control reports can count characters
// rather than bytes (RichEdit 1.0 does), so room is made for two bytes per character.
inline std::string WindowText(HWND control) {
  const int length = GetWindowTextLengthA(control);
  if (length <= 0) return {};
  std::string buffer(static_cast<std::size_t>(length) * 2 + 2, '\0');
  const int got = GetWindowTextA(control, buffer.data(), static_cast<int>(buffer.size()));
  buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return buffer;
}
