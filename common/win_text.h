// The Win32 calls that hand back a text through a buffer of the caller's, each read whole
// through sized::ReadSized. Header-only, shared by the program, the libraries and the
// stand-ins.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "sized_text.h"

namespace wintext {

// The calls below take the room as a DWORD or an int; ReadSized keeps it within INT_MAX.
inline DWORD Room(std::size_t room) { return static_cast<DWORD>(room); }

// Bytes of `codePage` as UTF-16; nullopt when the system cannot convert them.
inline std::optional<std::wstring> WideFrom(UINT codePage, std::string_view bytes, DWORD flags = 0) {
  if (bytes.empty()) return std::wstring();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  const int length = static_cast<int>(bytes.size());
  return sized::ReadSized<wchar_t>([&](wchar_t* buffer, std::size_t room) -> std::optional<std::size_t> {
    const int n = MultiByteToWideChar(codePage, flags, bytes.data(), length, buffer, static_cast<int>(room));
    if (n > 0) return static_cast<std::size_t>(n);
    if (room == 0 || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    return room;
  });
}

// UTF-16 as bytes of `codePage` (characters it lacks as the system writes them); nullopt
// when the system cannot convert.
inline std::optional<std::string> BytesFrom(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return std::string();
  if (wide.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  const int length = static_cast<int>(wide.size());
  return sized::ReadSized<char>([&](char* buffer, std::size_t room) -> std::optional<std::size_t> {
    const int n =
        WideCharToMultiByte(codePage, 0, wide.data(), length, buffer, static_cast<int>(room), nullptr, nullptr);
    if (n > 0) return static_cast<std::size_t>(n);
    if (room == 0 || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    return room;
  });
}

// The calls that answer the room they need, terminator included, when the buffer is too
// small, and the length they wrote otherwise (GetCurrentDirectory, GetTempPath,
// GetEnvironmentVariable, GetShortPathName); 0 is a failure.
template <typename Char, typename Call>
std::optional<std::basic_string<Char>> ReadNeedingRoom(Call call) {
  return sized::ReadSized<Char>([&](Char* buffer, std::size_t room) -> std::optional<std::size_t> {
    const DWORD n = call(buffer, Room(room));
    if (n == 0) return std::nullopt;
    return n >= room ? n - 1 : n;
  });
}

inline std::optional<std::string> CurrentDirectory() {
  return ReadNeedingRoom<char>([](char* b, DWORD room) { return GetCurrentDirectoryA(room, b); });
}
inline std::optional<std::string> TempPath() {
  return ReadNeedingRoom<char>([](char* b, DWORD room) { return GetTempPathA(room, b); });
}
inline std::optional<std::wstring> TempPathW() {
  return ReadNeedingRoom<wchar_t>([](wchar_t* b, DWORD room) { return GetTempPathW(room, b); });
}
inline std::optional<std::string> ShortPathName(const std::string& path) {
  return ReadNeedingRoom<char>([&](char* b, DWORD room) { return GetShortPathNameA(path.c_str(), b, room); });
}
// nullopt when the variable is not set; an empty value is also reported so by Windows.
inline std::optional<std::string> EnvironmentVariable(const char* name) {
  return ReadNeedingRoom<char>([&](char* b, DWORD room) { return GetEnvironmentVariableA(name, b, room); });
}
inline std::optional<std::wstring> EnvironmentVariableW(const wchar_t* name) {
  return ReadNeedingRoom<wchar_t>([&](wchar_t* b, DWORD room) { return GetEnvironmentVariableW(name, b, room); });
}

// A path may be longer than MAX_PATH; the call says only that it cut one.
inline std::optional<std::string> ModuleFileName(HMODULE module) {
  return sized::ReadSized<char>(
      [&](char* buffer, std::size_t room) -> std::optional<std::size_t> {
        const DWORD n = GetModuleFileNameA(module, buffer, Room(room));
        if (n == 0) return std::nullopt;
        return n;  // n == room: cut off
      },
      MAX_PATH + 1, 32768);
}

// Window text of a control, whole. The length a control reports can count characters rather
// than bytes (RichEdit 1.0 under Wine does), so it is only the first guess.
inline std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  if (length <= 0) return {};
  return sized::ReadSized<char>(
             [&](char* buffer, std::size_t room) -> std::optional<std::size_t> {
               const int got = GetWindowTextA(window, buffer, static_cast<int>(room));
               return sized::CopiedOrCut(got > 0 ? static_cast<std::size_t>(got) : 0, room);
             },
             static_cast<std::size_t>(length) * 2 + 2)
      .value_or(std::string());
}

// The text of a list box's or combo box's row: `lengthMessage` and `textMessage` are
// LB_GETTEXTLEN and LB_GETTEXT, or CB_GETLBTEXTLEN and CB_GETLBTEXT. The text message takes
// no room, so the length is asked before each copy; empty for a row the box does not have.
inline std::string RowText(HWND box, UINT lengthMessage, UINT textMessage, int row) {
  if (row < 0) return {};
  const WPARAM index = static_cast<WPARAM>(row);
  return sized::ReadSized<char>([&](char* buffer, std::size_t room) -> std::optional<std::size_t> {
           const LRESULT length = SendMessageA(box, lengthMessage, index, 0);
           if (length < 0) return std::nullopt;  // LB_ERR and CB_ERR
           if (static_cast<std::size_t>(length) >= room) return static_cast<std::size_t>(length);
           const LRESULT got = SendMessageA(box, textMessage, index, reinterpret_cast<LPARAM>(buffer));
           if (got < 0) return std::nullopt;
           return static_cast<std::size_t>(got) < room ? static_cast<std::size_t>(got) : room - 1;
         })
      .value_or(std::string());
}

}  // namespace wintext
