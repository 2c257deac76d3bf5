// The module: class factory and the two entry points COM calls.
#include <initguid.h>

#include "standin.h"
#include "win_text.h"

#include <new>
#include <type_traits>

namespace standin {

std::atomic<long> g_module_refs{0};

bool PcmFormatOf(const GUID& id, const WAVEFORMATEX* wfex, sapi::PcmFormat& out) {
  if (!IsEqualGUID(id, kWaveFormatExId) || !wfex || wfex->wFormatTag != WAVE_FORMAT_PCM) return false;
  out.sample_rate = wfex->nSamplesPerSec;
  out.bits = wfex->wBitsPerSample;
  out.channels = wfex->nChannels;
  return out.Valid() && wfex->nBlockAlign == out.BlockAlign();
}

std::u16string ToU16(const wchar_t* s) {
  return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}

std::wstring EnvironmentValue(const wchar_t* name) { return wintext::EnvironmentVariableW(name).value_or(std::wstring()); }

namespace {

class Factory final : public ComObject<IClassFactory> {
public:
  using Creator = HRESULT (*)(REFIID, void**);
  explicit Factory(Creator create) : create_(create) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override { return QueryAs(riid, out, {&IID_IClassFactory}); }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return create_(riid, out);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    lock ? ModuleAddRef() : ModuleRelease();
    return S_OK;
  }

private:
  Creator create_;
};

}  // namespace
}  // namespace standin

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  using namespace standin;
  if (!out) return E_POINTER;
  *out = nullptr;
  Factory::Creator create = nullptr;
  if (IsEqualCLSID(clsid, CLSID_SpVoice)) create = CreateVoice;
  else if (IsEqualCLSID(clsid, CLSID_SpStream)) create = CreateStream;
  else if (IsEqualCLSID(clsid, CLSID_SpObjectToken)) create = CreateToken;
  else if (IsEqualCLSID(clsid, CLSID_SpObjectTokenCategory)) create = CreateTokenCategory;
  else return CLASS_E_CLASSNOTAVAILABLE;
  return CreateObject<Factory>(riid, out, create);
}

extern "C" HRESULT __stdcall DllCanUnloadNow() {
  return standin::g_module_refs == 0 ? S_OK : S_FALSE;
}

// COM finds both by name and calls them through these pointer types.
static_assert(std::is_same_v<decltype(&DllGetClassObject), LPFNGETCLASSOBJECT> &&
              std::is_same_v<decltype(&DllCanUnloadNow), LPFNCANUNLOADNOW>);
