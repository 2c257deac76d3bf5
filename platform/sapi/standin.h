// Private declarations shared by the stand-in's objects.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <sapi.h>

#include <atomic>
#include <string>

#include "audio.h"

#include <sperror.h>
#ifndef SPERR_UNINITIALIZED
#define SPERR_UNINITIALIZED MAKE_SAPI_ERROR(0x001)
#define SPERR_ALREADY_INITIALIZED MAKE_SAPI_ERROR(0x002)
#define SPERR_UNSUPPORTED_FORMAT MAKE_SAPI_ERROR(0x003)
#endif
#ifndef SPERR_NO_MORE_ITEMS
#define SPERR_NO_MORE_ITEMS MAKE_SAPI_ERROR(0x039)
#endif

namespace standin {

// SAPI's identifier of a WAVEFORMATEX-described stream (SPDFID_WaveFormatEx), defined here
// because MinGW's import libraries do not carry it.
constexpr GUID kWaveFormatExId = {0xC31ADBAE, 0x527F, 0x4FF5, {0xA2, 0x30, 0xF6, 0x2B, 0xB6, 0x1F, 0xF7, 0x0C}};

// Objects and server locks alive in this module, for DllCanUnloadNow.
extern std::atomic<long> g_module_refs;
inline void ModuleAddRef() { ++g_module_refs; }
inline void ModuleRelease() { --g_module_refs; }

HRESULT CreateVoice(REFIID riid, void** out);
HRESULT CreateStream(REFIID riid, void** out);
HRESULT CreateToken(REFIID riid, void** out);
HRESULT CreateTokenCategory(REFIID riid, void** out);

// The PCM format of a SAPI stream, when it has one this stand-in can write.
bool PcmFormatOf(const GUID& id, const WAVEFORMATEX* wfex, sapi::PcmFormat& out);

std::u16string ToU16(const wchar_t* s);
inline const wchar_t* AsWide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// A variable of the process environment, empty when unset.
std::wstring EnvironmentValue(const wchar_t* name);

}  // namespace standin
