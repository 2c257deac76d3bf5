// HFAudio "<wave file>" "<MP3 file>": converts a PCM wave file into an MP3 file at 192 kbit/s.
// Exit code 0 only when the MP3 file was written; otherwise a message on standard error,
// no MP3 file left behind, and a non-zero code.
#include <windows.h>

#include <cstdio>
#include <string>

#include "encoders.h"
#include "hfaudio_core.h"
#include "scoped_win.h"
#include "win_text.h"

namespace {

enum Exit { kOk = 0, kUsage = 2, kBadWave = 3, kCannotWrite = 4, kEncodeFailed = 5 };

std::string Narrow(const std::wstring& w) { return wintext::BytesFrom(CP_ACP, w.c_str()).value_or(std::string()); }

int Fail(int code, const std::string& what, const std::wstring& path, const std::string& why) {
  std::fprintf(stderr, "HFAudio: %s \"%s\": %s\n", what.c_str(), Narrow(path).c_str(), why.c_str());
  return code;
}

std::string SystemMessage(DWORD error) { return "system error " + std::to_string(error); }

long long SizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: HFAudio \"<wave file>\" \"<MP3 file>\"\n");
    return kUsage;
  }
  const std::wstring wavPath = argv[1];
  const std::wstring mp3Path = argv[2];

  hfaudio::WavInfo info;
  {
    scoped::FileHandle wav(CreateFileW(wavPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!wav) return Fail(kBadWave, "cannot open the wave file", wavPath, SystemMessage(GetLastError()));
    LARGE_INTEGER size{};
    GetFileSizeEx(wav.get(), &size);
    std::string head(64 * 1024, '\0');
    DWORD got = 0;
    if (!ReadFile(wav.get(), head.data(), static_cast<DWORD>(head.size()), &got, nullptr))
      return Fail(kBadWave, "cannot read the wave file", wavPath, SystemMessage(GetLastError()));
    head.resize(got);
    std::string why;
    auto parsed = hfaudio::ParseWavHeader(head, static_cast<std::uint64_t>(size.QuadPart), why);
    if (!parsed) return Fail(kBadWave, "cannot read the wave file", wavPath, why);
    info = *parsed;
  }

  {
    scoped::FileHandle mp3(CreateFileW(mp3Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!mp3) return Fail(kCannotWrite, "cannot write the MP3 file", mp3Path, SystemMessage(GetLastError()));
  }

  std::string why;
  const bool ok = RunningUnderWine() ? EncodeWithHostLame(wavPath, mp3Path, why)
                                     : EncodeWithMediaFoundation(wavPath, info, mp3Path, why);
  if (!ok || SizeOf(mp3Path) <= 0) {
    DeleteFileW(mp3Path.c_str());
    return Fail(kEncodeFailed, "cannot encode into", mp3Path, ok ? "the encoder wrote nothing" : why);
  }
  return kOk;
}
