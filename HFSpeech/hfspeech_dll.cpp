// The exports. State: the speaking voice of OpenSAPI/CloseSAPI, and the last format code that
// a recording named. Everything else a recording uses belongs to its call, so that recordings
// on several threads run side by side.
#include <initguid.h>

#include <windows.h>
#include <sapi.h>

#define HFSPEECH_BUILDING
#include "hfspeech.h"
#include "hfspeech_core.h"
#include "scoped_win.h"
#include "voice_list.h"

#include <set>

namespace {

// SAPI's identifier of a WAVEFORMATEX stream format (SPDFID_WaveFormatEx); MinGW's import
// libraries do not define it.
constexpr GUID kWaveFormatExId = {0xC31ADBAE, 0x527F, 0x4FF5, {0xA2, 0x30, 0xF6, 0x2B, 0xB6, 0x1F, 0xF7, 0x0C}};
constexpr ULONGLONG kAllEvents = 0xEFFFFFFFFFFFFFFFull;  // SPFEI_ALL_EVENTS

scoped::ComPtr<ISpVoice> g_speaking_voice;

// How often a recording notes how far its voice has got, for RecPositionSAPI and RecPositionOfSAPI.
constexpr DWORD kRecPositionPollMs = 250;

// COM initialisations made by OpenSAPI on a thread and not yet ended by CloseSAPI, one count
// per thread: only these are balanced, so CloseSAPI never ends an apartment that the caller
// started. The count lives in a TLS slot that the library takes when it is loaded and gives
// back when it is freed; a compiler thread_local would take one per load for good.
DWORD g_open_com_slot = TLS_OUT_OF_INDEXES;

int OpenComCount() { return static_cast<int>(reinterpret_cast<INT_PTR>(TlsGetValue(g_open_com_slot))); }
void SetOpenComCount(int count) { TlsSetValue(g_open_com_slot, reinterpret_cast<void*>(static_cast<INT_PTR>(count))); }

// The last format code in 1..24 that a recording named while the library is loaded: a code
// outside the table records in it. Only the code is shared; each call makes its own format.
volatile LONG g_last_format_code = 0;

// The format a call records in, from its own code or the last one named; false for none.
bool FormatOfCall(int code, WAVEFORMATEX& out) {
  if (hfspeech::StreamFormatOfCode(code)) InterlockedExchange(&g_last_format_code, code);
  else code = static_cast<int>(InterlockedCompareExchange(&g_last_format_code, 0, 0));
  hfspeech::WaveFormat f;
  if (!hfspeech::PcmFormatOfStreamFormat(hfspeech::StreamFormatOfCode(code), f)) return false;
  out = WAVEFORMATEX{};
  out.wFormatTag = f.format_tag;
  out.nChannels = f.channels;
  out.nSamplesPerSec = f.samples_per_sec;
  out.nAvgBytesPerSec = f.avg_bytes_per_sec;
  out.nBlockAlign = f.block_align;
  out.wBitsPerSample = f.bits_per_sample;
  out.cbSize = f.extra_size;
  return true;
}

// A recording while its voice speaks, as RecPositionSAPI sees it. Each lives in the frame of
// its call and is linked into the list of running ones for as long as it exists; the reader
// looks at the list under the same lock, so it never reaches a recording whose call has gone.
class RunningRecording {
public:
  // The path is the caller's, which outlives the call and so this.
  explicit RunningRecording(const wchar_t* output_path) : path_(output_path) {
    scoped::ExclusiveLock lock(lock_);
    prev_ = newest_;
    if (newest_) newest_->next_ = this;
    else oldest_ = this;
    newest_ = this;
  }
  RunningRecording(const RunningRecording&) = delete;
  RunningRecording& operator=(const RunningRecording&) = delete;
  ~RunningRecording() {
    scoped::ExclusiveLock lock(lock_);
    (prev_ ? prev_->next_ : oldest_) = next_;
    (next_ ? next_->prev_ : newest_) = prev_;
  }

  void SetPosition(ULONG at) { InterlockedExchange(&position_, static_cast<LONG>(at)); }

  // The position of the recording that has run longest, -1 when none runs. A preview started
  // during a job is the newer one, so the job's progress keeps reading its own recording.
  static int OldestPosition() {
    scoped::ExclusiveLock lock(lock_);
    // An exchange that changes nothing: a read that sees the whole value.
    return oldest_ ? static_cast<int>(InterlockedCompareExchange(&oldest_->position_, 0, 0)) : -1;
  }

  // The position of the oldest running recording into the path, compared as the file system
  // does, ignoring case; -1 when none runs.
  static int PositionOf(const wchar_t* path) {
    if (!path) return -1;
    scoped::ExclusiveLock lock(lock_);
    for (RunningRecording* r = oldest_; r; r = r->next_) {
      if (r->path_ && CompareStringOrdinal(r->path_, -1, path, -1, TRUE) == CSTR_EQUAL)
        return static_cast<int>(InterlockedCompareExchange(&r->position_, 0, 0));
    }
    return -1;
  }

private:
  const wchar_t* path_;
  volatile LONG position_ = 0;
  RunningRecording* prev_ = nullptr;
  RunningRecording* next_ = nullptr;

  static scoped::SrwLock lock_;
  static RunningRecording* oldest_;
  static RunningRecording* newest_;
};

scoped::SrwLock RunningRecording::lock_;
RunningRecording* RunningRecording::oldest_ = nullptr;
RunningRecording* RunningRecording::newest_ = nullptr;

}  // namespace

extern "C" {

int __cdecl OpenSAPI() {
  if (SUCCEEDED(CoInitialize(nullptr))) SetOpenComCount(OpenComCount() + 1);
  // A second OpenSAPI replaces the voice; the first one is released, not leaked.
  g_speaking_voice.reset();
  CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, g_speaking_voice.put_void());
  return 1;
}

int __cdecl CloseSAPI() {
  g_speaking_voice.reset();
  if (const int open = OpenComCount(); open > 0) {
    SetOpenComCount(open - 1);
    CoUninitialize();
  }
  return 1;
}

int __cdecl GetVoiceSAPI(HWND list) {
  hfspeech::FillVoiceList(list);
  return 1;
}

int __cdecl SetSAPI(HWND owner, int voice_index, int volume, int rate, int pitch) {
  hfspeech::ApplyVoiceSettings(g_speaking_voice.get(), owner, voice_index, volume, rate, pitch);
  return 1;
}

int __cdecl PlaySAPI(const wchar_t* text, int file_flag, int wait_flag, int xml_flag) {
  if (g_speaking_voice) g_speaking_voice->Speak(text, hfspeech::PlayFlags(file_flag, wait_flag, xml_flag), nullptr);
  return 1;
}

int __cdecl PauseSAPI() {
  if (g_speaking_voice) g_speaking_voice->Pause();
  return 1;
}

int __cdecl ResumeSAPI() {
  if (g_speaking_voice) g_speaking_voice->Resume();
  return 1;
}

int __cdecl StopSAPI() {
  if (g_speaking_voice) g_speaking_voice->Speak(nullptr, hfspeech::kSpeakPurgeBeforeSpeak, nullptr);
  return 1;
}

}  // extern "C"

namespace {

constexpr DWORD kPurgeWaitMs = 5000;

// Where a recording's bookmarks were reached, in the caller's array. Belongs to the call.
struct MarkPlaces {
  unsigned long long* offsets = nullptr;
  int capacity = 0;
  int count = 0;
  std::set<int> seen;  // a mark named twice keeps its first place; only reached ones are held
};

// Owns what an event fetched from a voice carries, and lets it go as SAPI's callers must.
class FetchedEvent {
public:
  explicit FetchedEvent(SPEVENT& e) : e_(e) {}
  FetchedEvent(const FetchedEvent&) = delete;
  FetchedEvent& operator=(const FetchedEvent&) = delete;
  ~FetchedEvent() {
    switch (e_.elParamType) {
      case SPET_LPARAM_IS_STRING:
      case SPET_LPARAM_IS_POINTER: CoTaskMemFree(reinterpret_cast<void*>(e_.lParam)); break;
      case SPET_LPARAM_IS_TOKEN:
      case SPET_LPARAM_IS_OBJECT:
        if (e_.lParam) reinterpret_cast<IUnknown*>(e_.lParam)->Release();
        break;
      default: break;
    }
  }

private:
  SPEVENT& e_;
};

// Takes every event the voice has queued and notes the bookmarks among them.
void CollectMarks(ISpVoice* voice, MarkPlaces& marks) {
  constexpr ULONG kBatch = 16;
  SPEVENT events[kBatch];
  for (;;) {
    ULONG got = 0;
    const HRESULT hr = voice->GetEvents(kBatch, events, &got);
    for (ULONG i = 0; i < got && i < kBatch; ++i) {
      FetchedEvent owned(events[i]);
      if (events[i].eEventId != SPEI_TTS_BOOKMARK || events[i].elParamType != SPET_LPARAM_IS_STRING ||
          !events[i].lParam)
        continue;
      const auto* name = reinterpret_cast<const char16_t*>(events[i].lParam);
      const int k = hfspeech::MarkIndex(name, marks.capacity);
      if (k < 0 || !marks.seen.insert(k).second) continue;
      marks.offsets[k] = events[i].ullAudioStreamOffset;
      ++marks.count;
    }
    if (FAILED(hr) || got < kBatch) return;
  }
}

// One recording: the voice speaks asynchronously while this waits, noting how far it has got,
// and stops it at once when the stop event is signalled. Each call owns its voice, format,
// stream and position, so calls on several threads (a voice preview next to a recording job)
// run at the same time without waiting for or touching each other.
int Record(const wchar_t* output_path, const wchar_t* text, HWND owner, int voice_index, int volume, int rate,
           int pitch, int file_flag, int xml_flag, int format_code, HANDLE stop_event, MarkPlaces* marks = nullptr) {
  scoped::ComInit com;
  scoped::ComPtr<ISpVoice> voice;
  CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, voice.put_void());
  WAVEFORMATEX format{};
  const bool has_format = FormatOfCall(format_code, format);
  if (!voice) return hfspeech::kRecIncomplete;
  hfspeech::ApplyVoiceSettings(voice.get(), owner, voice_index, volume, rate, pitch);

  scoped::ComPtr<ISpStream> stream;
  if (output_path && has_format &&
      SUCCEEDED(CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_ISpStream, stream.put_void()))) {
    if (FAILED(stream->BindToFile(output_path, SPFM_CREATE_ALWAYS, &kWaveFormatExId, &format, kAllEvents)))
      stream.reset();
  }
  int result = hfspeech::kRecIncomplete;
  // Without a file there is nothing to record into: the text is not spoken aloud instead.
  if (stream && SUCCEEDED(voice->SetOutput(stream.get(), TRUE))) {
    RunningRecording running(output_path);
    // The voice's offsets count from the start of the output just set: a fresh stream, so
    // they are offsets into the file's sample data. An engine that cannot report bookmarks
    // still records; the caller sees no marks.
    constexpr ULONGLONG kBookmarks = SPFEI(SPEI_TTS_BOOKMARK);
    if (marks && marks->capacity > 0 && FAILED(voice->SetInterest(kBookmarks, kBookmarks))) marks = nullptr;
    if (SUCCEEDED(voice->Speak(text, hfspeech::RecordFlags(file_flag, xml_flag) | hfspeech::kSpeakAsync, nullptr))) {
      result = hfspeech::kRecComplete;
      // The stop is waited for with the end of the speaking, so it is seen at once; the
      // position is noted between.
      const HANDLE done = voice->SpeakCompleteEvent();
      const HANDLE both[] = {done, stop_event};
      auto speaking = [&] {
        const DWORD rc = done && stop_event ? WaitForMultipleObjects(2, both, FALSE, kRecPositionPollMs) : WAIT_FAILED;
        if (rc == WAIT_FAILED) return voice->WaitUntilDone(kRecPositionPollMs) == S_FALSE;
        return rc != WAIT_OBJECT_0;
      };
      while (speaking()) {
        if (stop_event && WaitForSingleObject(stop_event, 0) == WAIT_OBJECT_0) {
          // What is queued and what is being spoken goes; the engine stops at its next piece
          // of work, and the file keeps what was written up to then.
          voice->Speak(nullptr, hfspeech::kSpeakPurgeBeforeSpeak, nullptr);
          voice->WaitUntilDone(kPurgeWaitMs);
          result = hfspeech::kRecStopped;
          break;
        }
        SPVOICESTATUS status{};
        if (SUCCEEDED(voice->GetStatus(&status, nullptr)))
          running.SetPosition(status.ulInputWordPos);
        // Taken as they come, so that a long text's events never pile up in the voice.
        if (marks && marks->capacity > 0) CollectMarks(voice.get(), *marks);
      }
      if (marks && marks->capacity > 0) CollectMarks(voice.get(), *marks);
      // A stream that refused to grow (a full disk, the size a wave file can hold) ends the
      // speaking early with its error.
      SPVOICESTATUS status{};
      if (result == hfspeech::kRecComplete &&
          (FAILED(voice->GetStatus(&status, nullptr)) || FAILED(status.hrLastResult)))
        result = hfspeech::kRecIncomplete;
    }
  }
  if (stream && FAILED(stream->Close()) && result == hfspeech::kRecComplete) result = hfspeech::kRecIncomplete;
  return result;
}

}  // namespace

extern "C" {

int __cdecl RecSAPI(const wchar_t* output_path, const wchar_t* text, HWND owner, int voice_index, int volume,
                    int rate, int pitch, int file_flag, int xml_flag, int abort_flag, int format_code) {
  // Every call owns its objects: the abort form has nothing to tear down.
  if (abort_flag == 1) return 1;
  Record(output_path, text, owner, voice_index, volume, rate, pitch, file_flag, xml_flag, format_code, nullptr);
  return 1;
}

int __cdecl RecExSAPI(const wchar_t* output_path, const wchar_t* text, HWND owner, int voice_index, int volume,
                      int rate, int pitch, int file_flag, int xml_flag, int format_code, HANDLE stop_event) {
  return Record(output_path, text, owner, voice_index, volume, rate, pitch, file_flag, xml_flag, format_code,
                stop_event);
}

int __cdecl RecMarksSAPI(const wchar_t* output_path, const wchar_t* text, HWND owner, int voice_index, int volume,
                         int rate, int pitch, int file_flag, int xml_flag, int format_code, HANDLE stop_event,
                         unsigned long long* mark_offsets, int capacity, int* mark_count) {
  if (mark_count) *mark_count = 0;
  MarkPlaces marks;
  marks.offsets = mark_offsets;
  marks.capacity = mark_offsets && capacity > 0 ? capacity : 0;
  const int result = Record(output_path, text, owner, voice_index, volume, rate, pitch, file_flag, xml_flag,
                            format_code, stop_event, &marks);
  if (mark_count) *mark_count = marks.count;
  return result;
}

int __cdecl RecPositionSAPI() { return RunningRecording::OldestPosition(); }

int __cdecl RecPositionOfSAPI(const wchar_t* output_path) { return RunningRecording::PositionOf(output_path); }

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Without its slot the library could not balance COM: it refuses to load instead.
    g_open_com_slot = TlsAlloc();
    return g_open_com_slot != TLS_OUT_OF_INDEXES;
  }
  if (reason == DLL_PROCESS_DETACH) {
    TlsFree(g_open_com_slot);
    // A voice left open by a caller that never called CloseSAPI is not released here:
    // releasing it would stop its speaking thread under the loader lock. At process exit
    // nothing needs releasing at all.
    (void)g_speaking_voice.detach();
    (void)reserved;
  }
  return TRUE;
}
static_assert(callconv::kIsStdcall<decltype(&DllMain)>, "the loader calls DllMain as stdcall");
