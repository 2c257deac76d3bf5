// Token category, tokens and their enumerator over the registry. Wine 8's own token answers
// E_NOTIMPL to GetId and GetStringValue, which the speech library needs for every voice.
// Read-only: writing tokens is not something this system does.
#include "standin.h"

#include <cwchar>
#include <new>
#include <vector>

#include "sapi_xml.h"
#include "scoped_win.h"
#include "voice_tokens.h"

namespace standin {
namespace {

HRESULT CopyToTaskMem(const std::wstring& s, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(wchar_t)));
  if (!*out) return E_OUTOFMEMORY;
  wmemcpy(*out, s.c_str(), s.size() + 1);
  return S_OK;
}

// The ISpDataKey half shared by keys, tokens and categories: reads of one registry key.
template <typename Base>
class DataKeyImpl : public ComObject<Base> {
public:
  STDMETHODIMP SetData(LPCWSTR, ULONG, const BYTE*) override { return E_NOTIMPL; }
  STDMETHODIMP GetData(LPCWSTR name, ULONG* size, BYTE* data) override {
    if (!size) return E_POINTER;
    scoped::RegKey key = OpenRegistryPath(path_);
    if (!key) return SPERR_NOT_FOUND;
    DWORD bytes = *size;
    LONG rc = RegQueryValueExW(key.get(), name, nullptr, nullptr, data, &bytes);
    *size = bytes;
    return rc == ERROR_SUCCESS ? S_OK : rc == ERROR_FILE_NOT_FOUND ? SPERR_NOT_FOUND : HRESULT_FROM_WIN32(rc);
  }
  STDMETHODIMP SetStringValue(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  STDMETHODIMP GetStringValue(LPCWSTR name, LPWSTR* value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    scoped::RegKey key = OpenRegistryPath(path_);
    std::wstring text;
    if (!key || !ReadRegistryString(key.get(), name, text)) return SPERR_NOT_FOUND;
    return CopyToTaskMem(text, value);
  }
  STDMETHODIMP SetDWORD(LPCWSTR, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetDWORD(LPCWSTR name, DWORD* value) override {
    if (!value) return E_POINTER;
    scoped::RegKey key = OpenRegistryPath(path_);
    DWORD type = 0, bytes = sizeof(DWORD);
    if (!key || RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) != ERROR_SUCCESS ||
        type != REG_DWORD)
      return SPERR_NOT_FOUND;
    return S_OK;
  }
  STDMETHODIMP OpenKey(LPCWSTR name, ISpDataKey** sub) override;
  STDMETHODIMP CreateKey(LPCWSTR, ISpDataKey** sub) override {
    if (sub) *sub = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP DeleteKey(LPCWSTR) override { return E_NOTIMPL; }
  STDMETHODIMP DeleteValue(LPCWSTR) override { return E_NOTIMPL; }
  STDMETHODIMP EnumKeys(ULONG index, LPWSTR* name) override {
    scoped::RegKey key = OpenRegistryPath(path_);
    wchar_t buf[256];
    DWORD len = 256;
    if (!key || RegEnumKeyExW(key.get(), index, buf, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      return SPERR_NO_MORE_ITEMS;
    return CopyToTaskMem(buf, name);
  }
  STDMETHODIMP EnumValues(ULONG index, LPWSTR* name) override {
    scoped::RegKey key = OpenRegistryPath(path_);
    wchar_t buf[16384];
    DWORD len = 16384;
    if (!key || RegEnumValueW(key.get(), index, buf, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      return SPERR_NO_MORE_ITEMS;
    return CopyToTaskMem(buf, name);
  }

protected:
  std::wstring path_;
};

class DataKey final : public DataKeyImpl<ISpDataKey> {
public:
  explicit DataKey(std::wstring path) { path_ = std::move(path); }
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override { return QueryAs(riid, out, {&IID_ISpDataKey}); }
};

template <typename Base>
HRESULT DataKeyImpl<Base>::OpenKey(LPCWSTR name, ISpDataKey** sub) {
  if (!sub) return E_POINTER;
  *sub = nullptr;
  if (!name) return E_INVALIDARG;
  std::wstring path = path_ + L"\\" + name;
  if (!OpenRegistryPath(path)) return SPERR_NOT_FOUND;
  *sub = new (std::nothrow) DataKey(std::move(path));
  return *sub ? S_OK : E_OUTOFMEMORY;
}

class Token final : public DataKeyImpl<ISpObjectToken> {
public:
  Token() = default;
  explicit Token(std::wstring path) { path_ = std::move(path); }

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    return QueryAs(riid, out, {&IID_ISpDataKey, &IID_ISpObjectToken});
  }
  STDMETHODIMP SetId(LPCWSTR, LPCWSTR token_id, BOOL create) override {
    if (!path_.empty()) return SPERR_ALREADY_INITIALIZED;
    if (!token_id) return E_POINTER;
    if (!OpenRegistryPath(token_id)) {
      (void)create;  // tokens are never created here
      return SPERR_NOT_FOUND;
    }
    path_ = token_id;
    return S_OK;
  }
  STDMETHODIMP GetId(LPWSTR* id) override {
    if (path_.empty()) return SPERR_UNINITIALIZED;
    return CopyToTaskMem(path_, id);
  }
  STDMETHODIMP GetCategory(ISpObjectTokenCategory** category) override {
    if (category) *category = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP CreateInstance(IUnknown*, DWORD, REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetStorageFileName(REFCLSID, LPCWSTR, LPCWSTR, ULONG, LPWSTR* path) override {
    if (path) *path = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP RemoveStorageFileName(REFCLSID, LPCWSTR, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP Remove(const CLSID*) override { return E_NOTIMPL; }
  STDMETHODIMP IsUISupported(LPCWSTR, void*, ULONG, IUnknown*, BOOL* supported) override {
    if (!supported) return E_POINTER;
    *supported = FALSE;
    return S_OK;
  }
  STDMETHODIMP DisplayUI(HWND, LPCWSTR, LPCWSTR, void*, ULONG, IUnknown*) override { return E_NOTIMPL; }
  STDMETHODIMP MatchesAttributes(LPCWSTR attributes, BOOL* matches) override {
    if (!matches) return E_POINTER;
    scoped::RegKey key = OpenRegistryPath(path_);
    *matches = key && TokenMatches(key.get(), ToU16(attributes));
    return S_OK;
  }
};

class TokenEnum final : public ComObject<IEnumSpObjectTokens> {
public:
  explicit TokenEnum(std::vector<std::wstring> ids) : ids_(std::move(ids)) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override { return QueryAs(riid, out, {&IID_IEnumSpObjectTokens}); }
  STDMETHODIMP Next(ULONG count, ISpObjectToken** tokens, ULONG* fetched) override {
    if (!tokens) return E_POINTER;
    if (count > 1 && !fetched) return E_POINTER;
    ULONG got = 0;
    for (; got < count && next_ < ids_.size(); ++got) {
      tokens[got] = new (std::nothrow) Token(ids_[next_++]);
      if (!tokens[got]) return E_OUTOFMEMORY;
    }
    if (fetched) *fetched = got;
    return got == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    next_ = std::min<size_t>(ids_.size(), next_ + count);
    return S_OK;
  }
  STDMETHODIMP Reset() override {
    next_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumSpObjectTokens** out) override {
    if (!out) return E_POINTER;
    auto* e = new (std::nothrow) TokenEnum(ids_);
    if (!e) return E_OUTOFMEMORY;
    e->next_ = next_;
    *out = e;
    return S_OK;
  }
  STDMETHODIMP Item(ULONG index, ISpObjectToken** token) override {
    if (!token) return E_POINTER;
    *token = nullptr;
    if (index >= ids_.size()) return SPERR_NO_MORE_ITEMS;
    *token = new (std::nothrow) Token(ids_[index]);
    return *token ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP GetCount(ULONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<ULONG>(ids_.size());
    return S_OK;
  }

private:
  std::vector<std::wstring> ids_;
  size_t next_ = 0;
};

class Category final : public DataKeyImpl<ISpObjectTokenCategory> {
public:
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    return QueryAs(riid, out, {&IID_ISpDataKey, &IID_ISpObjectTokenCategory});
  }
  STDMETHODIMP SetId(LPCWSTR id, BOOL create) override {
    if (!path_.empty()) return SPERR_ALREADY_INITIALIZED;
    if (!id) return E_POINTER;
    if (!OpenRegistryPath(id)) {
      (void)create;  // categories are never created here
      return SPERR_NOT_FOUND;
    }
    path_ = id;
    return S_OK;
  }
  STDMETHODIMP GetId(LPWSTR* id) override {
    if (path_.empty()) return SPERR_UNINITIALIZED;
    return CopyToTaskMem(path_, id);
  }
  STDMETHODIMP GetDataKey(SPDATAKEYLOCATION, ISpDataKey** key) override {
    if (key) *key = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP EnumTokens(LPCWSTR required, LPCWSTR, IEnumSpObjectTokens** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (path_.empty()) return SPERR_UNINITIALIZED;
    std::vector<std::wstring> ids;
    for (auto& id : TokenIdsUnder(path_)) {
      scoped::RegKey key = OpenRegistryPath(id);
      if (key && (!required || !*required || TokenMatches(key.get(), ToU16(required)))) ids.push_back(std::move(id));
    }
    *out = new (std::nothrow) TokenEnum(std::move(ids));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP SetDefaultTokenId(LPCWSTR) override { return E_NOTIMPL; }
  STDMETHODIMP GetDefaultTokenId(LPWSTR* id) override {
    if (!id) return E_POINTER;
    *id = nullptr;
    scoped::RegKey key = OpenRegistryPath(path_);
    std::wstring text;
    if (key && ReadRegistryString(key.get(), L"DefaultTokenId", text)) return CopyToTaskMem(text, id);
    auto ids = TokenIdsUnder(path_);
    if (ids.empty()) return SPERR_NOT_FOUND;
    return CopyToTaskMem(ids.front(), id);
  }
};

}  // namespace

HRESULT CreateToken(REFIID riid, void** out) { return CreateObject<Token>(riid, out); }
HRESULT CreateTokenCategory(REFIID riid, void** out) { return CreateObject<Category>(riid, out); }

}  // namespace standin
