// HFSpeech.dll: a flat C interface over SAPI 5. The program loads the library by name and
// looks its exports up by name; these are the shapes to cast GetProcAddress results to.
// Every export is cdecl and returns 1; texts are zero-ended UTF-16 owned by the caller.
#pragma once
#include <windows.h>

using OpenSAPIFn = int(__cdecl*)();
using CloseSAPIFn = int(__cdecl*)();
// Appends one entry per voice (description as text, token as item data with one reference
// that the caller then owns) and selects the first entry added. Needs COM on the thread.
using GetVoiceSAPIFn = int(__cdecl*)(HWND list);
using SetSAPIFn = int(__cdecl*)(HWND owner, int voice_index, int volume, int rate, int pitch);
using PlaySAPIFn = int(__cdecl*)(const wchar_t* text, int file_flag, int wait_flag, int xml_flag);
using PauseSAPIFn = int(__cdecl*)();
using ResumeSAPIFn = int(__cdecl*)();
using StopSAPIFn = int(__cdecl*)();
// Records the text into a wave file in the format of its code (1..24); a code outside the
// table records in the last format named while the library is loaded, and with none the call
// touches no file. Each call has its own voice, format and stream: calls from several threads
// record at the same time. The speaking voice of OpenSAPI and SetSAPI is not theirs.
using RecSAPIFn = int(__cdecl*)(const wchar_t* output_path, const wchar_t* text, HWND owner, int voice_index,
                                int volume, int rate, int pitch, int file_flag, int xml_flag, int abort_flag,
                                int format_code);
// RecSAPI without the abort form, with a stop event and a result: while the voice speaks,
// a signalled stop event purges it within a fraction of a second. 1 (the whole text is in the
// file), 0 (it could not all be written) or 2 (stopped by the event); the file keeps what was
// written in every case. The event belongs to the caller and may be null.
using RecExSAPIFn = int(__cdecl*)(const wchar_t* output_path, const wchar_t* text, HWND owner, int voice_index,
                                  int volume, int rate, int pitch, int file_flag, int xml_flag, int format_code,
                                  HANDLE stop_event);
// RecExSAPI that also tells where in the audio the text's bookmarks were reached, so that a
// caller can find each sentence of a recording. Put <bookmark mark="k"/> before sentence k
// and give xml_flag 1 (with any other flag the text is plain and holds no marks).
// mark_offsets[k] becomes the byte offset, within the wave file's sample data (counted from
// the first byte after the "data" chunk's header, not from the start of the file), of the
// first audio after the mark named exactly "k" (decimal, no sign or leading zero), for k in
// 0..capacity-1; a mark named twice keeps its first place. Entries of marks never reached
// (the voice stopped first, or reports no bookmarks) keep what the caller put there, for
// example all ones. An offset over the format's bytes per second is the mark's time in the
// file. *mark_count becomes how many entries were set. The array and the count belong to
// the caller and are written only during the call; either may be null (capacity then counts
// as 0 for a null array). The result is RecExSAPI's.
using RecMarksSAPIFn = int(__cdecl*)(const wchar_t* output_path, const wchar_t* text, HWND owner, int voice_index,
                                     int volume, int rate, int pitch, int file_flag, int xml_flag, int format_code,
                                     HANDLE stop_event, unsigned long long* mark_offsets, int capacity,
                                     int* mark_count);
// How far the running RecSAPI has got in its text, in UTF-16 units (the voice's input
// position); -1 while none runs. Callable from any thread while another records. With several
// recordings at once it tells of the one that started first.
using RecPositionSAPIFn = int(__cdecl*)();
// RecPositionSAPI of one recording: how far the running RecSAPI, RecExSAPI or RecMarksSAPI
// that writes output_path has got, -1 while none does (or for a null path). The path is the
// recording's key: the one its call was given, compared as the file system compares names,
// ignoring case but not otherwise made canonical (a relative path or a short name is another
// key). With two recordings of one path at once it tells of the one that started first.
// Callable from any thread, for any number of recordings running side by side.
using RecPositionOfSAPIFn = int(__cdecl*)(const wchar_t* output_path);

#ifdef HFSPEECH_BUILDING
extern "C" {
int __cdecl OpenSAPI();
int __cdecl CloseSAPI();
int __cdecl GetVoiceSAPI(HWND list);
int __cdecl SetSAPI(HWND owner, int voice_index, int volume, int rate, int pitch);
int __cdecl PlaySAPI(const wchar_t* text, int file_flag, int wait_flag, int xml_flag);
int __cdecl PauseSAPI();
int __cdecl ResumeSAPI();
int __cdecl StopSAPI();
int __cdecl RecSAPI(const wchar_t* output_path, const wchar_t* text, HWND owner, int voice_index, int volume,
                    int rate, int pitch, int file_flag, int xml_flag, int abort_flag, int format_code);
int __cdecl RecExSAPI(const wchar_t* output_path, const wchar_t* text, HWND owner, int voice_index, int volume,
                      int rate, int pitch, int file_flag, int xml_flag, int format_code, HANDLE stop_event);
int __cdecl RecMarksSAPI(const wchar_t* output_path, const wchar_t* text, HWND owner, int voice_index, int volume,
                         int rate, int pitch, int file_flag, int xml_flag, int format_code, HANDLE stop_event,
                         unsigned long long* mark_offsets, int capacity, int* mark_count);
int __cdecl RecPositionSAPI();
int __cdecl RecPositionOfSAPI(const wchar_t* output_path);
}

// The program calls each export through the pointer type above: the same type, and cdecl.
#include <type_traits>

#include "calling_convention.h"
static_assert(std::is_same_v<decltype(&OpenSAPI), OpenSAPIFn> && std::is_same_v<decltype(&CloseSAPI), CloseSAPIFn> &&
              std::is_same_v<decltype(&GetVoiceSAPI), GetVoiceSAPIFn> && std::is_same_v<decltype(&SetSAPI), SetSAPIFn> &&
              std::is_same_v<decltype(&PlaySAPI), PlaySAPIFn> && std::is_same_v<decltype(&PauseSAPI), PauseSAPIFn> &&
              std::is_same_v<decltype(&ResumeSAPI), ResumeSAPIFn> && std::is_same_v<decltype(&StopSAPI), StopSAPIFn> &&
              std::is_same_v<decltype(&RecSAPI), RecSAPIFn> && std::is_same_v<decltype(&RecExSAPI), RecExSAPIFn> &&
              std::is_same_v<decltype(&RecMarksSAPI), RecMarksSAPIFn> &&
              std::is_same_v<decltype(&RecPositionSAPI), RecPositionSAPIFn> &&
              std::is_same_v<decltype(&RecPositionOfSAPI), RecPositionOfSAPIFn>);
static_assert(callconv::kAllCdecl<OpenSAPIFn, CloseSAPIFn, GetVoiceSAPIFn, SetSAPIFn, PlaySAPIFn, PauseSAPIFn,
                                  ResumeSAPIFn, StopSAPIFn, RecSAPIFn, RecExSAPIFn, RecMarksSAPIFn,
                                  RecPositionSAPIFn, RecPositionOfSAPIFn>);
#endif
