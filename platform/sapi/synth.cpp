#include "synth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <deque>
#include <memory>

#include "audio.h"
#include "calling_convention.h"
#include "scoped_win.h"
#include "win_text.h"
#include "standin.h"
#include "text_pieces.h"

namespace standin {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Real time each tone character takes on top of its synthesis, from the environment: lets a
// test cancel a recording at a known point. 0 (unset) is as fast as the machine goes.
DWORD ToneSlowdownMs() {
  std::wstring v = EnvironmentValue(L"RECITARA_TONE_SLOW_MS");
  long ms = v.empty() ? 0 : wcstol(v.c_str(), nullptr, 10);
  return static_cast<DWORD>(std::max(0L, std::min(ms, 10000L)));
}

bool SleepUnlessStopped(DWORD ms, const StopCheck& stopped) {
  for (DWORD slept = 0; slept < ms; slept += 10) {
    if (stopped()) return false;
    Sleep(std::min<DWORD>(10, ms - slept));
  }
  return !stopped();
}

// Tells the marks from `next` on that come at or before `until` in the text.
void TellMarksUpTo(const SynthRequest& r, size_t until, size_t& next) {
  for (; next < r.marks.size() && r.marks[next] <= until; ++next)
    if (r.reached) r.reached(next);
}

HRESULT SynthesizeTone(const SynthRequest& r, uint32_t rate, const SampleSink& sink, const StopCheck& stopped) {
  const std::vector<size_t> starts = sapi::ToneCharacterStarts(r.text);
  const size_t chars = starts.size();
  size_t next_mark = 0;
  if (chars == 0) {
    TellMarksUpTo(r, SIZE_MAX, next_mark);
    return S_OK;
  }
  const DWORD slow = ToneSlowdownMs();
  const size_t per_char = static_cast<size_t>(std::llround(sapi::ToneCharMs(r.rate) * rate / 1000.0));
  const double step = 2 * kPi * sapi::ToneFrequency(r.voice->tone_hz, r.pitch) / rate;
  const double amplitude = sapi::ToneAmplitude(r.volume);
  std::vector<float> chunk(per_char);
  size_t n = 0;
  for (size_t c = 0; c < chars; ++c) {
    if (stopped()) return S_OK;
    TellMarksUpTo(r, starts[c], next_mark);
    for (size_t i = 0; i < per_char; ++i, ++n)
      chunk[i] = static_cast<float>(amplitude * std::sin(step * static_cast<double>(n)));
    if (!sink(chunk)) return S_OK;
    if (r.spoken) r.spoken(c + 1);
    if (slow && !SleepUnlessStopped(slow, stopped)) return S_OK;
  }
  if (stopped()) return S_OK;
  TellMarksUpTo(r, SIZE_MAX, next_mark);
  sink(sapi::Silence(sapi::kToneGapMs, rate));
  return S_OK;
}

// ---- Open JTalk, a Unix program started from here ----

using UnixNameFn = char*(__cdecl*)(const wchar_t*);
static_assert(callconv::kIsCdecl<UnixNameFn>, "Wine declares wine_get_unix_file_name CDECL");

std::wstring Utf8ToWide(const char* s) { return wintext::WideFrom(CP_UTF8, s).value_or(std::wstring()); }

// The Unix path of a Windows path; empty outside Wine.
std::wstring UnixPath(const std::wstring& windows_path) {
  // Looked up at each call: a local static's guard would take a TLS slot for good.
  const UnixNameFn fn = reinterpret_cast<UnixNameFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!fn) return {};
  char* unix_name = fn(windows_path.c_str());
  if (!unix_name) return {};
  std::wstring w = Utf8ToWide(unix_name);
  HeapFree(GetProcessHeap(), 0, unix_name);
  return w;
}

std::wstring Quote(const std::wstring& arg) {
  std::wstring out = L"\"";
  for (wchar_t c : arg) {
    if (c == L'"') out += L'\\';
    out += c;
  }
  return out + L"\"";
}

// A temporary file that is deleted with its owner.
struct TempFile {
  std::wstring path;
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { Remove(); }
  void Remove() {
    if (!path.empty()) DeleteFileW(path.c_str());
    path.clear();
  }
};

std::wstring NewTempName(const wchar_t* ext) {
  static std::atomic<unsigned> counter{0};
  const std::wstring base = wintext::TempPathW().value_or(L".\\");
  wchar_t name[64];
  swprintf(name, 64, L"recitara-jtalk-%lu-%u%ls", GetCurrentProcessId(), ++counter, ext);
  return base + name;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  scoped::FileHandle f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  DWORD done = 0;
  return WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
}

bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>& out) {
  scoped::FileHandle f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(f.get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
  out.resize(static_cast<size_t>(size.QuadPart));
  DWORD done = 0;
  return out.empty() || (ReadFile(f.get(), out.data(), static_cast<DWORD>(out.size()), &done, nullptr) && done == out.size());
}

// One open_jtalk process working on one piece.
// Wine does not follow a Unix program it started: the process handle is signalled at once.
// So a shell runs open_jtalk and then writes its exit status into a marker file, and the
// marker's appearance is the end of the piece.
struct JTalkRun {
  TempFile text, wave, marker;
  bool started = false;
};

constexpr DWORD kPieceTimeoutMs = 120000;  // a piece is one sentence: far below this

HRESULT StartPiece(const SynthRequest& r, const std::string& utf8, JTalkRun& run) {
  run.text.path = NewTempName(L".txt");
  run.wave.path = NewTempName(L".wav");
  run.marker.path = NewTempName(L".done");
  if (!WriteWholeFile(run.text.path, utf8 + "\n")) return HRESULT_FROM_WIN32(GetLastError());
  std::wstring unix_text = UnixPath(run.text.path), unix_wave = UnixPath(run.wave.path);
  std::wstring unix_marker = UnixPath(run.marker.path);
  if (unix_text.empty() || unix_wave.empty() || unix_marker.empty()) return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);

  const VoiceSpec& v = *r.voice;
  std::wstring program = EnvironmentValue(L"RECITARA_OPEN_JTALK");
  if (program.empty()) program = v.program;
  wchar_t num[64];
  std::wstring cmd = L"/bin/sh -c " +
                     Quote(L"m=$1; shift; \"$@\" </dev/null >/dev/null 2>&1; echo $? > \"$m.tmp\"; mv \"$m.tmp\" \"$m\"") +
                     L" sh " + Quote(unix_marker) + L" " + Quote(program) + L" -x " + Quote(v.dictionary) + L" -m " + Quote(v.voice_file);
  swprintf(num, 64, L" -r %.4f", std::pow(3.0, std::max(-10, std::min(10, r.rate)) / 10.0));
  cmd += num;
  swprintf(num, 64, L" -fm %.2f", v.half_tones + std::max(-10, std::min(10, r.pitch)));
  cmd += num;
  if (r.volume > 0) {
    swprintf(num, 64, L" -g %.2f", 20.0 * std::log10(std::min(100, r.volume) / 100.0));
    cmd += num;
  }
  if (!v.all_pass.empty()) cmd += L" -a " + v.all_pass;
  cmd += L" -ow " + Quote(unix_wave) + L" " + Quote(unix_text);

  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  // A Unix path as the program: Wine starts the host's shell, which runs open_jtalk.
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
    return HRESULT_FROM_WIN32(GetLastError());
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  run.started = true;
  return S_OK;
}

// Waits for the piece's marker. S_OK with the exit status, S_FALSE when stopped (after the
// piece has ended, so that no process is left writing into the temporary folder).
HRESULT WaitPiece(const JTalkRun& run, const StopCheck& stopped, DWORD& status) {
  const DWORD start = GetTickCount();
  bool stop = false;
  while (GetFileAttributesW(run.marker.path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount() - start > kPieceTimeoutMs) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    stop = stop || stopped();
    Sleep(stop ? 20 : 2);
  }
  std::vector<uint8_t> text;
  ReadWholeFile(run.marker.path, text);
  status = text.empty() ? 1 : static_cast<DWORD>(atoi(std::string(text.begin(), text.end()).c_str()));
  return stop ? S_FALSE : S_OK;
}

// Pieces synthesised at the same time: open_jtalk uses one core, and the start of a process
// through Wine costs as much as a short sentence, so two in flight keep the pace of running
// open_jtalk directly. RECITARA_OPEN_JTALK_PIECES (1 to 8) sets another number: 1 makes the
// voice work as one that speaks a piece at a time, for measuring what several recordings at
// once gain with such a voice.
constexpr size_t kPiecesInFlight = 2;
size_t PiecesInFlight() {
  const std::wstring v = EnvironmentValue(L"RECITARA_OPEN_JTALK_PIECES");
  const long n = v.empty() ? 0 : wcstol(v.c_str(), nullptr, 10);
  return n >= 1 && n <= 8 ? static_cast<size_t>(n) : kPiecesInFlight;
}

HRESULT SynthesizeJTalk(const SynthRequest& r, uint32_t rate, const SampleSink& sink, const StopCheck& stopped) {
  auto pieces = sapi::SplitForSynthesis(r.text, r.marks);
  size_t marks_told = 0;
  auto tell_marks = [&](size_t count) {
    for (; marks_told < count; ++marks_told)
      if (r.reached) r.reached(marks_told);
  };
  if (pieces.empty()) {
    tell_marks(r.marks.size());
    return S_OK;
  }
  std::deque<std::unique_ptr<JTalkRun>> running;
  // However this ends, pieces still running are waited for before their files go.
  struct Drain {
    std::deque<std::unique_ptr<JTalkRun>>& runs;
    ~Drain() {
      for (auto& run : runs) {
        DWORD status = 0;
        if (run->started) WaitPiece(*run, [] { return true; }, status);
      }
    }
  } drain{running};
  size_t next = 0;
  const size_t in_flight = PiecesInFlight();
  auto start_more = [&]() -> HRESULT {
    while (next < pieces.size() && running.size() < in_flight) {
      running.push_back(std::make_unique<JTalkRun>());
      HRESULT started = StartPiece(r, pieces[next++].utf8, *running.back());
      if (FAILED(started)) return started;
    }
    return S_OK;
  };
  HRESULT hr = start_more();
  if (FAILED(hr)) return hr;
  size_t done = 0;  // pieces whose audio went to the sink
  while (!running.empty()) {
    JTalkRun& cur = *running.front();
    DWORD code = 1;
    hr = WaitPiece(cur, stopped, code);
    cur.started = false;
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    // 127: the shell found no such program.
    if (code == 127) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    std::vector<uint8_t> bytes;
    if (code != 0 || !ReadWholeFile(cur.wave.path, bytes)) return E_FAIL;
    running.pop_front();
    hr = start_more();
    if (FAILED(hr)) return hr;
    auto wav = sapi::ParseWav(bytes.data(), bytes.size());
    if (!wav) return E_FAIL;
    std::vector<float> samples = sapi::Resample(sapi::DecodeMono(*wav), wav->format.sample_rate, rate);
    if (r.volume <= 0) std::fill(samples.begin(), samples.end(), 0.0f);
    if (stopped()) return S_OK;
    tell_marks(pieces[done++].marks_before);
    if (!sink(samples)) return S_OK;
  }
  if (!stopped()) tell_marks(r.marks.size());
  return S_OK;
}

}  // namespace

HRESULT Synthesize(const SynthRequest& r, uint32_t rate, const SampleSink& sink, const StopCheck& stopped) {
  if (!r.voice) return E_INVALIDARG;
  switch (r.voice->engine) {
    case VoiceSpec::Engine::Tone: return SynthesizeTone(r, rate, sink, stopped);
    case VoiceSpec::Engine::OpenJTalk: {
      const HRESULT hr = SynthesizeJTalk(r, rate, sink, stopped);
      if (r.spoken) r.spoken(sapi::CountToneCharacters(r.text));
      return hr;
    }
    case VoiceSpec::Engine::None: break;
  }
  return E_NOTIMPL;  // a token without an engine of this stand-in
}

}  // namespace standin
