#include "voice_list.h"

#include <cwchar>
#include <memory>
#include <type_traits>

#include "hfspeech_core.h"
#include "scoped_win.h"

namespace hfspeech {
namespace {

using MuiLoader = LONG(WINAPI*)(HKEY, LPCWSTR, LPWSTR, DWORD, LPDWORD, DWORD, LPCWSTR);
static_assert(std::is_same_v<MuiLoader, decltype(&RegLoadMUIStringW)>);
constexpr DWORD kMuiTruncate = 1;  // REG_MUI_STRING_TRUNCATE
constexpr DWORD kDescriptionChars = 260;

struct TaskMemDeleter {
  void operator()(void* p) const noexcept { CoTaskMemFree(p); }
};
using TaskString = std::unique_ptr<wchar_t, TaskMemDeleter>;

bool IsWindows6OrLater() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExA(&info) && info.dwMajorVersion >= 6;
}

// The "Description" value through the MUI loader, which resolves "@file,-id" references.
TaskString LocalizedDescription(ISpObjectToken* token) {
  scoped::Module advapi(LoadLibraryA("advapi32.dll"));
  if (!advapi) return nullptr;
  auto load = reinterpret_cast<MuiLoader>(reinterpret_cast<void*>(GetProcAddress(advapi.get(), "RegLoadMUIStringW")));
  if (!load) return nullptr;
  wchar_t* raw_id = nullptr;
  if (FAILED(token->GetId(&raw_id)) || !raw_id) return nullptr;
  TaskString id(raw_id);
  const wchar_t* slash = wcschr(id.get(), L'\\');
  if (!slash) return nullptr;
  const size_t root_len = static_cast<size_t>(slash - id.get());
  auto is_root = [&](const wchar_t* name) {
    return root_len == wcslen(name) && wcsncmp(id.get(), name, root_len < 260 ? root_len : 260) == 0;
  };
  HKEY root = is_root(L"HKEY_LOCAL_MACHINE") ? HKEY_LOCAL_MACHINE : is_root(L"HKEY_CURRENT_USER") ? HKEY_CURRENT_USER : nullptr;
  if (!root) return nullptr;
  scoped::RegKey key;
  if (RegOpenKeyExW(root, slash + 1, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return nullptr;
  TaskString text(static_cast<wchar_t*>(CoTaskMemAlloc(kDescriptionChars * sizeof(wchar_t))));
  if (!text) return nullptr;
  if (load(key.get(), L"Description", text.get(), kDescriptionChars * sizeof(wchar_t), nullptr, kMuiTruncate, nullptr) !=
      ERROR_SUCCESS)
    return nullptr;
  text.get()[kDescriptionChars - 1] = L'\0';
  return text;
}

// Frees the token references that FillVoiceList left as item data, then the window.
struct HiddenList {
  HWND hwnd = nullptr;
  HiddenList() = default;
  HiddenList(const HiddenList&) = delete;
  HiddenList& operator=(const HiddenList&) = delete;
  ~HiddenList() {
    if (!hwnd) return;
    LRESULT count = SendMessageW(hwnd, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      LRESULT data = SendMessageW(hwnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
      if (data != CB_ERR && data != 0) reinterpret_cast<ISpObjectToken*>(data)->Release();
    }
    DestroyWindow(hwnd);
  }
};

}  // namespace

wchar_t* GetVoiceDescription(ISpObjectToken* token, LANGID language) {
  if (!token) return nullptr;
  if (IsWindows6OrLater()) {
    if (TaskString text = LocalizedDescription(token)) return text.release();
  }
  std::u16string name = LanguageValueName(language);
  wchar_t* value = nullptr;
  HRESULT hr = token->GetStringValue(reinterpret_cast<const wchar_t*>(name.c_str()), &value);
  if (hr == SPERR_NOT_FOUND) hr = token->GetStringValue(nullptr, &value);
  if (FAILED(hr)) {
    CoTaskMemFree(value);
    return nullptr;
  }
  return value;
}

void FillVoiceList(HWND list) {
  scoped::ComPtr<IEnumSpObjectTokens> tokens;
  {
    scoped::ComPtr<ISpObjectTokenCategory> category;
    if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL, IID_ISpObjectTokenCategory,
                                category.put_void())))
      return;
    if (FAILED(category->SetId(SPCAT_VOICES, FALSE))) return;
    if (category->EnumTokens(nullptr, nullptr, tokens.put()) != S_OK || !tokens) return;
  }
  const LANGID language = GetUserDefaultUILanguage();
  bool selected = false;
  for (;;) {
    scoped::ComPtr<ISpObjectToken> token;
    if (tokens->Next(1, token.put(), nullptr) != S_OK || !token) break;
    TaskString description(GetVoiceDescription(token.get(), language));
    if (!description) continue;
    LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.get()));
    if (index == CB_ERR || index == CB_ERRSPACE) continue;
    // The reference now belongs to the list.
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(token.detach()));
    if (!selected) {
      SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      selected = true;
    }
  }
}

void ApplyVoiceSettings(ISpVoice* voice, HWND owner, int voice_index, int volume, int rate, int pitch) {
  if (!voice) return;
  HiddenList hidden;
  // Without a usable owner the list lives under the message-only parent, so that a wrong
  // window handle still finds the voice instead of losing the tokens into a list that is none.
  const bool has_owner = owner && IsWindow(owner);
  HINSTANCE instance = has_owner ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE)) : nullptr;
  // A drop-down list has no edit box: Wine's edit control shapes its text through a script
  // cache that two threads filling their lists at once corrupt (a crash in the middle of
  // recordings side by side), and a list that is never shown needs no text of its own.
  hidden.hwnd = CreateWindowExA(0, "COMBOBOX", nullptr, WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 0, 0,
                                has_owner ? owner : HWND_MESSAGE, nullptr, instance, nullptr);
  if (hidden.hwnd) {
    FillVoiceList(hidden.hwnd);
    LRESULT data = SendMessageW(hidden.hwnd, CB_GETITEMDATA, static_cast<WPARAM>(voice_index), 0);
    // CB_ERR for -1 or a position past the end: the voice keeps the voice it has.
    if (voice_index >= 0 && data != CB_ERR && data != 0) voice->SetVoice(reinterpret_cast<ISpObjectToken*>(data));
  }
  voice->SetVolume(static_cast<USHORT>(volume));
  voice->SetRate(rate);
  std::u16string markup = PitchMarkup(pitch);
  voice->Speak(reinterpret_cast<const wchar_t*>(markup.c_str()), kPitchMarkupFlags, nullptr);
}

}  // namespace hfspeech
