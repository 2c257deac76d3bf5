#include <windows.h>

#include <string>

#include "calling_convention.h"
#include "encoders.h"
#include "scoped_win.h"
#include "win_text.h"

namespace {

using UnixNameFn = char*(__cdecl*)(const wchar_t*);
static_assert(callconv::kIsCdecl<UnixNameFn>, "Wine declares wine_get_unix_file_name CDECL");

UnixNameFn UnixNameFunction() {
  return reinterpret_cast<UnixNameFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

// The Unix path (UTF-8) of a Windows path; empty when it has none.
std::string UnixPath(const std::wstring& path) {
  UnixNameFn fn = UnixNameFunction();
  if (!fn) return {};
  char* name = fn(path.c_str());
  if (!name) return {};
  std::string out = name;
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

std::wstring Wide(const std::string& utf8) { return wintext::WideFrom(CP_UTF8, utf8.c_str()).value_or(std::wstring()); }

std::string ReadSmallFile(const std::wstring& path) {
  scoped::FileHandle f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return {};
  char buffer[64];
  DWORD got = 0;
  if (!ReadFile(f.get(), buffer, sizeof buffer, &got, nullptr)) return {};
  return std::string(buffer, got);
}

long long SizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

// A host encoder that neither finishes nor writes for this long is taken as lost.
constexpr DWORD kStallLimitMs = 120000;

// The lease the host shell watches (see HostLameCommand): a new temporary file that Wine
// deletes when its last handle closes, and TerminateProcess closes every handle of the
// process. A name of its own, made here, so that it never exists without its handle.
scoped::FileHandle CreateLease(const wchar_t* folder, std::wstring& path) {
  wchar_t name[MAX_PATH + 1];
  const DWORD seed = GetTickCount() ^ GetCurrentProcessId();
  for (DWORD i = 0; i < 0x10000; ++i) {
    // GetTempFileNameW takes 0 as "make and create a name"; it only formats any other number.
    const UINT unique = static_cast<UINT>((seed + i) & 0xFFFF);
    if (unique == 0 || !GetTempFileNameW(folder, L"hfa", unique, name)) continue;
    scoped::FileHandle lease(CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (lease) {
      path = name;
      return lease;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return scoped::FileHandle();
}

}  // namespace

bool RunningUnderWine() { return UnixNameFunction() != nullptr; }

bool EncodeWithHostLame(const std::wstring& wavPath, const std::wstring& mp3Path, std::string& error) {
  std::wstring leasePath;
  scoped::FileHandle lease;
  if (const auto folder = wintext::TempPathW()) lease = CreateLease(folder->c_str(), leasePath);
  if (!lease) {
    error = "no temporary file for the encoder";
    return false;
  }
  // Named after the lease, so that they exist only while it does: the shell makes them.
  const std::wstring statusPath = leasePath + L".status";
  const std::wstring outputPath = leasePath + L".mp3";
  // Declared after the lease: they go before it closes, and what an earlier run of the same
  // name left is no result of this one.
  struct RemoveNowAndOnExit {
    const std::wstring& path;
    explicit RemoveNowAndOnExit(const std::wstring& p) : path(p) { DeleteFileW(path.c_str()); }
    ~RemoveNowAndOnExit() { DeleteFileW(path.c_str()); }
  } removeStatus{statusPath}, removeOutput{outputPath};

  const std::string wavUnix = UnixPath(wavPath), outputUnix = UnixPath(outputPath),
                    statusUnix = UnixPath(statusPath), leaseUnix = UnixPath(leasePath);
  if (wavUnix.empty() || outputUnix.empty() || statusUnix.empty() || leaseUnix.empty()) {
    error = "a path has no host form";
    return false;
  }
  std::wstring line = Wide(hfaudio::HostLameCommand(wavUnix, outputUnix, statusUnix, leaseUnix));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    error = "cannot start the host shell (" + std::to_string(GetLastError()) + ")";
    return false;
  }
  // Wine gives no usable handle of a host process: the status file says when it is done.
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);

  long long lastSize = -1;
  DWORD quietSince = GetTickCount();
  for (;;) {
    if (auto code = hfaudio::ParseStatus(ReadSmallFile(statusPath))) {
      if (*code != 0) {
        error = *code == 127 ? "the host's MP3 encoder lame was not found"
                             : "the host's MP3 encoder lame failed with exit code " + std::to_string(*code);
        return false;
      }
      if (!MoveFileExW(outputPath.c_str(), mp3Path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        error = "cannot put the encoded file in place (" + std::to_string(GetLastError()) + ")";
        return false;
      }
      return true;
    }
    const long long size = SizeOf(outputPath);
    if (size != lastSize) {
      lastSize = size;
      quietSince = GetTickCount();
    } else if (GetTickCount() - quietSince > kStallLimitMs) {
      error = "the host's MP3 encoder stopped answering";
      return false;
    }
    Sleep(20);
  }
}
