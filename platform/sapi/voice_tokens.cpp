#include "voice_tokens.h"

#include <cwchar>

#include "sapi_xml.h"
#include "scoped_win.h"
#include "standin.h"

namespace standin {
namespace {

constexpr wchar_t kCategory[] = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices";

}  // namespace

scoped::RegKey OpenRegistryPath(const std::wstring& path) {
  size_t slash = path.find(L'\\');
  if (slash == std::wstring::npos) return {};
  std::wstring root = path.substr(0, slash);
  HKEY base = nullptr;
  if (_wcsicmp(root.c_str(), L"HKEY_LOCAL_MACHINE") == 0) base = HKEY_LOCAL_MACHINE;
  else if (_wcsicmp(root.c_str(), L"HKEY_CURRENT_USER") == 0) base = HKEY_CURRENT_USER;
  else return {};
  scoped::RegKey key;
  if (RegOpenKeyExW(base, path.c_str() + slash + 1, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return {};
  return key;
}

bool ReadRegistryString(HKEY key, const wchar_t* name, std::wstring& out) {
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  std::wstring v(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(v.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(v.data()), &bytes) != ERROR_SUCCESS)
    return false;
  v.resize(wcsnlen(v.c_str(), v.size()));
  out = std::move(v);
  return true;
}

namespace {

std::wstring StringOr(HKEY key, const wchar_t* name, const wchar_t* fallback) {
  std::wstring v;
  return ReadRegistryString(key, name, v) ? v : fallback;
}

bool AttributeMatches(HKEY token, const std::u16string& attribute, const std::u16string& wanted) {
  scoped::RegKey attrs;
  if (RegOpenKeyExW(token, L"Attributes", 0, KEY_READ, attrs.put()) != ERROR_SUCCESS) return false;
  std::wstring value;
  if (!ReadRegistryString(attrs.get(), reinterpret_cast<const wchar_t*>(attribute.c_str()), value)) return false;
  std::u16string have(reinterpret_cast<const char16_t*>(value.c_str()));
  if (sapi::EqualsNoCase(have, wanted)) return true;
  // Multi-valued attributes such as Language="411;409".
  size_t start = 0;
  while (start <= have.size()) {
    size_t semi = have.find(u';', start);
    if (sapi::EqualsNoCase(have.substr(start, semi - start), wanted)) return true;
    if (semi == std::u16string::npos) break;
    start = semi + 1;
  }
  return false;
}

}  // namespace

bool LoadVoice(const std::wstring& token_id, VoiceSpec& out) {
  scoped::RegKey key = OpenRegistryPath(token_id);
  if (!key) return false;
  VoiceSpec v;
  v.token_id = token_id;
  scoped::RegKey attrs;
  if (RegOpenKeyExW(key.get(), L"Attributes", 0, KEY_READ, attrs.put()) == ERROR_SUCCESS)
    ReadRegistryString(attrs.get(), L"Name", v.name);
  std::wstring engine = StringOr(key.get(), L"RecitaraEngine", L"");
  if (engine == L"Tone") {
    v.engine = VoiceSpec::Engine::Tone;
    v.tone_hz = _wtof(StringOr(key.get(), L"ToneHz", L"400").c_str());
    if (!(v.tone_hz > 20 && v.tone_hz < 20000)) v.tone_hz = 400;
  } else if (engine == L"OpenJTalk") {
    v.engine = VoiceSpec::Engine::OpenJTalk;
    v.program = StringOr(key.get(), L"Program", L"/usr/bin/open_jtalk");
    v.dictionary = StringOr(key.get(), L"Dictionary", L"/var/lib/mecab/dic/open-jtalk/naist-jdic");
    v.voice_file = StringOr(key.get(), L"VoiceFile", L"");
    v.all_pass = StringOr(key.get(), L"AllPass", L"");
    v.half_tones = _wtof(StringOr(key.get(), L"HalfTones", L"0").c_str());
  }
  out = std::move(v);
  return true;
}

std::vector<std::wstring> VoiceTokenIds() { return TokenIdsUnder(kCategory); }

bool TokenMatches(HKEY token, const std::u16string& required) {
  for (const auto& req : sapi::ParseRequirements(required))
    if (!AttributeMatches(token, req.first, req.second)) return false;
  return true;
}

std::vector<std::wstring> TokenIdsUnder(const std::wstring& category) {
  std::vector<std::wstring> ids;
  std::wstring tokens_path = category + L"\\Tokens";
  scoped::RegKey tokens = OpenRegistryPath(tokens_path);
  if (!tokens) return ids;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD len = 256;
    LONG rc = RegEnumKeyExW(tokens.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_MORE_DATA) continue;  // no token key name is that long; skip it
    if (rc != ERROR_SUCCESS) break;
    ids.push_back(tokens_path + L"\\" + name);
  }
  return ids;
}

bool FindVoice(const std::u16string& required, VoiceSpec& out) {
  for (const auto& id : VoiceTokenIds()) {
    scoped::RegKey key = OpenRegistryPath(id);
    if (!key) continue;
    if (TokenMatches(key.get(), required) && LoadVoice(id, out) && out.engine != VoiceSpec::Engine::None) return true;
  }
  return false;
}

bool DefaultVoice(VoiceSpec& out) {
  scoped::RegKey category = OpenRegistryPath(kCategory);
  std::wstring id;
  if (category && ReadRegistryString(category.get(), L"DefaultTokenId", id) && LoadVoice(id, out) &&
      out.engine != VoiceSpec::Engine::None)
    return true;
  for (const auto& t : VoiceTokenIds()) {
    if (LoadVoice(t, out) && out.engine != VoiceSpec::Engine::None) return true;
  }
  return false;
}

}  // namespace standin
