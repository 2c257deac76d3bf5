#include <windows.h>
#include <commdlg.h>
#include <objbase.h>
#include <urlmon.h>

#include <cstring>
#include <vector>

#define HFFILE_BUILDING
#include "hffile.h"
#include "scoped_win.h"

namespace {

// Library-wide, so each dialog starts from the name its previous run left.
char OpenFileBuffer[HFFILE_OPEN_BUFFER_SIZE];
char OpenTitleBuffer[HFFILE_PATH_BUFFER_SIZE];
char SaveFileBuffer[HFFILE_PATH_BUFFER_SIZE];

// Filter lists as the dialogs take them: pairs of zero-ended strings, then one more zero.
// (A string literal adds the final zero.)
constexpr char kTextFilter[] = "text(*.txt)\0*.txt\0全てのファイル(*.*)\0*.*\0";
constexpr char kWaveFilter[] = "wave(*.wav)\0*.wav\0全てのファイル(*.*)\0*.*\0";

void SetFilter(OPENFILENAMEA& ofn, int type) {
  if (type == 1) { ofn.lpstrFilter = kTextFilter; ofn.lpstrDefExt = "txt"; }
  else if (type == 2) { ofn.lpstrFilter = kWaveFilter; ofn.lpstrDefExt = "wav"; }
}

// The moniker, bind context and stream of a URL; empty when it cannot be bound.
struct UrlStream {
  scoped::ComPtr<IMoniker> moniker;
  scoped::ComPtr<IBindCtx> context;
  scoped::ComPtr<IStream> stream;
};

bool Bind(const wchar_t* url, UrlStream& s) {
  if (!url) return false;
  if (FAILED(CreateURLMonikerEx(nullptr, url, s.moniker.put(), URL_MK_UNIFORM))) return false;
  CreateBindCtx(0, s.context.put());
  if (!s.context) return false;
  if (FAILED(s.moniker->BindToStorage(s.context.get(), nullptr, IID_IStream, s.stream.put_void())) || !s.stream)
    return false;
  return true;
}

bool StreamSize(IStream* stream, DWORD& size) {
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return false;
  size = static_cast<DWORD>(stat.cbSize.QuadPart & 0xFFFFFFFFu);
  return true;
}

}  // namespace

extern "C" {

int __cdecl CreateFileHandle(HANDLE* handle, const char* fileName, int mode) {
  if (!handle) return 0;
  DWORD access, creation;
  switch (mode) {
    case 1: access = GENERIC_WRITE; creation = CREATE_NEW; break;
    case 2: access = GENERIC_WRITE; creation = CREATE_ALWAYS; break;
    case 3: access = GENERIC_READ; creation = OPEN_EXISTING; break;
    default: return *handle != INVALID_HANDLE_VALUE;  // opens nothing
  }
  *handle = CreateFileA(fileName, access, FILE_SHARE_READ, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  return *handle != INVALID_HANDLE_VALUE;
}

int __cdecl WriteFileData(HANDLE file, const void* data, DWORD count) {
  DWORD written = 0;
  WriteFile(file, data, count, &written, nullptr);
  return 1;
}

int __cdecl ReadFileData(HANDLE file, void* buffer, DWORD count) {
  DWORD read = 0;
  ReadFile(file, buffer, count, &read, nullptr);
  return 1;
}

int __cdecl OpenFileDialog(HWND owner, char* file, char* title, int type) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFile = OpenFileBuffer;
  ofn.nMaxFile = sizeof OpenFileBuffer;
  ofn.lpstrFileTitle = OpenTitleBuffer;
  ofn.nMaxFileTitle = sizeof OpenTitleBuffer;
  ofn.lpstrTitle = "ファイルを開く";
  SetFilter(ofn, type);
  ofn.Flags = type == 1 ? (OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST) : OFN_FILEMUSTEXIST;
  if (GetOpenFileNameA(&ofn) != TRUE) return 0;
  if (file) std::memcpy(file, OpenFileBuffer, sizeof OpenFileBuffer);
  if (title) lstrcpynA(title, OpenTitleBuffer, sizeof OpenTitleBuffer);
  return 1;
}

int __cdecl SaveFileDialog(HWND owner, char* file, int type) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFile = SaveFileBuffer;
  ofn.nMaxFile = sizeof SaveFileBuffer;
  ofn.lpstrTitle = "名前を付けて保存";
  SetFilter(ofn, type);
  ofn.Flags = OFN_FILEMUSTEXIST;
  if (GetSaveFileNameA(&ofn) != TRUE) return 0;
  if (file) lstrcpynA(file, SaveFileBuffer, sizeof SaveFileBuffer);
  return 1;
}

int __cdecl GetInternetFile(const wchar_t* url, char* destination) {
  UrlStream s;
  if (!Bind(url, s) || !destination) return 0;
  std::vector<char> content;
  DWORD size = 0;
  if (StreamSize(s.stream.get(), size)) {
    content.resize(size);
    DWORD got = 0;
    while (got < size) {
      ULONG n = 0;
      const HRESULT hr = s.stream->Read(content.data() + got, size - got, &n);
      if (FAILED(hr) || n == 0) break;
      got += n;
    }
    content.resize(got);
  } else {
    // A stream without statistics is read to its end.
    char chunk[4096];
    for (;;) {
      ULONG n = 0;
      const HRESULT hr = s.stream->Read(chunk, sizeof chunk, &n);
      if (FAILED(hr) || n == 0) break;
      content.insert(content.end(), chunk, chunk + n);
    }
  }
  // As a string: up to its first zero byte.
  const std::size_t length = strnlen(content.data(), content.size());
  std::memcpy(destination, content.data(), length);
  destination[length] = '\0';
  return 1;
}

int __cdecl GetInternetFileSize(const wchar_t* url) {
  UrlStream s;
  if (!Bind(url, s)) return -1;
  DWORD size = 0;
  if (!StreamSize(s.stream.get(), size)) return -1;
  return static_cast<int>(size);
}

}  // extern "C"
