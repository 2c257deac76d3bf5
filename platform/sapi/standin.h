// Private declarations shared by the stand-in's objects.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <sapi.h>

#include <atomic>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>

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

// Reference counting and interface lookup shared by every object of the stand-in; an object
// alive keeps the module loaded.
template <typename Interface>
class ComObject : public Interface {
public:
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    long n = --refs_;
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

protected:
  ComObject() { ModuleAddRef(); }
  virtual ~ComObject() { ModuleRelease(); }
  // Hands out this object as `Interface` when riid is one of `ids` (IUnknown always is).
  HRESULT QueryAs(REFIID riid, void** out, std::initializer_list<const IID*> ids) {
    if (!out) return E_POINTER;
    bool known = IsEqualIID(riid, IID_IUnknown);
    for (const IID* id : ids) known = known || IsEqualIID(riid, *id);
    if (!known) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }

private:
  std::atomic<long> refs_{1};
};

// Makes an object and asks it for riid; the creator's own reference is dropped.
template <typename T, typename... Args>
HRESULT CreateObject(REFIID riid, void** out, Args&&... args) {
  auto* object = new (std::nothrow) T(std::forward<Args>(args)...);
  if (!object) return E_OUTOFMEMORY;
  HRESULT hr = object->QueryInterface(riid, out);
  object->Release();
  return hr;
}

HRESULT CreateVoice(REFIID riid, void** out);
HRESULT CreateStream(REFIID riid, void** out);
HRESULT CreateToken(REFIID riid, void** out);
HRESULT CreateTokenCategory(REFIID riid, void** out);

// The PCM format of a SAPI stream, when it has one this stand-in can write.
bool PcmFormatOf(const GUID& id, const WAVEFORMATEX* wfex, sapi::PcmFormat& out);

std::u16string ToU16(const wchar_t* s);

// A variable of the process environment, empty when unset.
std::wstring EnvironmentValue(const wchar_t* name);

}  // namespace standin
