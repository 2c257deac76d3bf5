// Timings of HFSpeech under Wine, for bench/speech/run.sh.
//   speech_bench overhead [N]        RecSAPI per call against the same speech through SAPI
//                                    with the voice and its settings already in place
//   speech_bench record TEXT WAV V   one RecSAPI of a UTF-8 text file with voice V, in seconds
#include <initguid.h>

#include <windows.h>
#include <sapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hfspeech.h"
#include "scoped_win.h"

namespace {

constexpr GUID kWaveFormatExId = {0xC31ADBAE, 0x527F, 0x4FF5, {0xA2, 0x30, 0xF6, 0x2B, 0xB6, 0x1F, 0xF7, 0x0C}};

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::wstring Wide(const char* s, UINT cp = CP_ACP) {
  int n = MultiByteToWideChar(cp, 0, s, -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(cp, 0, s, -1, w.data(), n);
  w.resize(wcslen(w.c_str()));
  return w;
}

int Overhead(HMODULE lib, const RecSAPIFn rec, int n) {
  const wchar_t* text = L"今日は晴れです。";
  wchar_t dir[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, dir);
  std::wstring path = std::wstring(dir) + L"speech-bench.wav";
  std::vector<double> full, bare, fresh;
  {
    scoped::ComInit com;
    scoped::ComPtr<ISpVoice> voice;
    CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, voice.put_void());
    if (!voice) return 1;
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 48000, 96000, 2, 16, 0};
    for (int i = 0; i < n; ++i) {
      auto t = std::chrono::steady_clock::now();
      scoped::ComPtr<ISpStream> stream;
      CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_ISpStream, stream.put_void());
      stream->BindToFile(path.c_str(), SPFM_CREATE_ALWAYS, &kWaveFormatExId, &f, 0);
      voice->SetOutput(stream.get(), TRUE);
      voice->Speak(text, 0, nullptr);
      stream->Close();
      bare.push_back(Seconds(t));
    }
  }
  // The same with COM started and a voice made for every call, as RecSAPI must.
  for (int i = 0; i < n; ++i) {
    auto t = std::chrono::steady_clock::now();
    scoped::ComInit com;
    scoped::ComPtr<ISpVoice> voice;
    CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, voice.put_void());
    scoped::ComPtr<ISpStream> stream;
    CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_ISpStream, stream.put_void());
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 48000, 96000, 2, 16, 0};
    stream->BindToFile(path.c_str(), SPFM_CREATE_ALWAYS, &kWaveFormatExId, &f, 0);
    voice->SetOutput(stream.get(), TRUE);
    voice->Speak(text, 0, nullptr);
    stream->Close();
    stream.reset();
    voice.reset();
    fresh.push_back(Seconds(t));
  }
  for (int i = 0; i < n; ++i) {
    auto t = std::chrono::steady_clock::now();
    rec(path.c_str(), text, nullptr, 0, 100, 0, 0, 0, 0, 0, 23);
    full.push_back(Seconds(t));
  }
  // The voice list alone, as GetVoiceSAPI fills the program's boxes.
  std::vector<double> listing;
  auto open = reinterpret_cast<OpenSAPIFn>(reinterpret_cast<void*>(GetProcAddress(lib, "OpenSAPI")));
  auto close = reinterpret_cast<CloseSAPIFn>(reinterpret_cast<void*>(GetProcAddress(lib, "CloseSAPI")));
  auto list = reinterpret_cast<GetVoiceSAPIFn>(reinterpret_cast<void*>(GetProcAddress(lib, "GetVoiceSAPI")));
  open();
  for (int i = 0; i < n; ++i) {
    scoped::Window box(CreateWindowExA(0, "COMBOBOX", nullptr, WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 0, 0, nullptr, nullptr,
                                       nullptr, nullptr));
    auto t = std::chrono::steady_clock::now();
    list(box.get());
    listing.push_back(Seconds(t));
    LRESULT count = SendMessageW(box.get(), CB_GETCOUNT, 0, 0);
    for (LRESULT k = 0; k < count; ++k) reinterpret_cast<IUnknown*>(SendMessageW(box.get(), CB_GETITEMDATA, k, 0))->Release();
  }
  close();
  DeleteFileW(path.c_str());
  std::printf("voice list alone (GetVoiceSAPI):     %.2f ms\n", Median(listing) * 1000);
  double a = Median(full) * 1000, b = Median(bare) * 1000;
  std::printf("RecSAPI one sentence (median of %d): %.2f ms\n", n, a);
  std::printf("same speech, voice and stream only:  %.2f ms\n", b);
  std::printf("  with COM and a voice made per call: %.2f ms\n", Median(fresh) * 1000);
  std::printf("RecSAPI's own cost per call:         %.2f ms\n", a - b);
  return 0;
}

int Record(const RecSAPIFn rec, const char* text_file, const char* wav, int voice) {
  FILE* f = std::fopen(text_file, "rb");
  if (!f) return 1;
  std::string bytes;
  char buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, got);
  std::fclose(f);
  std::wstring text = Wide(bytes.c_str(), CP_UTF8);
  std::wstring out = Wide(wav);
  auto t = std::chrono::steady_clock::now();
  rec(out.c_str(), text.c_str(), nullptr, voice, 100, 0, 0, 0, 0, 0, 23);
  std::printf("%.3f\n", Seconds(t));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  scoped::Module lib(LoadLibraryA("HFSpeech.dll"));
  auto rec = lib ? reinterpret_cast<RecSAPIFn>(reinterpret_cast<void*>(GetProcAddress(lib.get(), "RecSAPI"))) : nullptr;
  if (!rec) {
    std::fprintf(stderr, "HFSpeech.dll or RecSAPI not found\n");
    return 2;
  }
  std::string mode = argc > 1 ? argv[1] : "overhead";
  if (mode == "overhead") return Overhead(lib.get(), rec, argc > 2 ? std::max(1, std::atoi(argv[2])) : 20);
  if (mode == "record" && argc == 5) return Record(rec, argv[2], argv[3], std::atoi(argv[4]));
  std::fprintf(stderr, "usage: speech_bench overhead [N] | record TEXT.txt OUT.wav VOICE\n");
  return 2;
}
