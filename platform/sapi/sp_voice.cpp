// The voice: queues texts, reads their markup, and has the engine of each segment's voice
// speak it into the output stream or the sound device on a worker thread of its own.
#include "standin.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "sapi_xml.h"
#include "scoped_win.h"
#include "win_text.h"
#include "sound_out.h"
#include "synth.h"
#include "voice_tokens.h"

namespace standin {
namespace {

constexpr DWORD kIsNotXml = 16;  // SPF_IS_NOT_XML

struct Piece {
  std::shared_ptr<VoiceSpec> voice;
  std::u16string text;
  int volume = 100, rate = 0, pitch = 0;
  int silence_ms = 0;
  std::vector<sapi::Mark> marks;
};

struct Job {
  unsigned long id = 0;
  std::vector<Piece> pieces;
  size_t input_units = 0;  // the text as the caller gave it, markup included
  scoped::ComPtr<ISpStreamFormat> output;  // none: the sound device
  unsigned long output_binding = 0;        // which SetOutput the output came from
  sapi::PcmFormat format;
  bool done = false;
  HRESULT result = S_OK;
};

// Appends lines about every spoken job to the file named by RECITARA_SAPI_LOG, so that a test
// can see what reached the sound device, which it cannot hear: one line per piece with its
// voice and settings, then one for the job.
void LogLine(const std::string& line) {
  std::wstring path = EnvironmentValue(L"RECITARA_SAPI_LOG");
  if (path.empty()) return;
  scoped::FileHandle f(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return;
  std::string text = line + "\r\n";
  DWORD done = 0;
  WriteFile(f.get(), text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

std::string Utf8(const std::wstring& w) { return wintext::BytesFrom(CP_UTF8, w).value_or(std::string()); }

void LogJob(const Job& job, size_t samples, bool stopped) {
  if (EnvironmentValue(L"RECITARA_SAPI_LOG").empty()) return;
  char line[200];
  size_t chars = 0;
  for (const auto& p : job.pieces) {
    chars += p.text.size();
    snprintf(line, sizeof line, "piece job=%lu volume=%d rate=%d pitch=%d chars=%zu voice=", job.id, p.volume, p.rate,
             p.pitch, p.text.size());
    LogLine(line + (p.voice ? Utf8(p.voice->name) : std::string("(none)")));
  }
  snprintf(line, sizeof line, "job=%lu output=%s chars=%zu samples=%zu rate=%u result=%s hr=0x%08lx", job.id,
           job.output ? "stream" : "device", chars, samples, job.format.sample_rate, stopped ? "stopped" : "done",
           static_cast<unsigned long>(job.result));
  LogLine(line);
}

// An event waiting for GetEvents. The mark's name is copied out for the caller only when it
// is fetched, so a queue that is never read owns nothing but itself.
struct QueuedEvent {
  SPEVENT event{};
  std::wstring text;  // for SPET_LPARAM_IS_STRING
};

constexpr ULONGLONG EventFlag(SPEVENTENUM id) { return 1ull << id; }

// The text of a file to speak: UTF-16 with a byte-order mark, UTF-8 with one, else the ANSI
// code page, as SAPI reads text files.
bool ReadTextFile(const wchar_t* path, std::u16string& out) {
  scoped::FileHandle f(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(f.get(), &size) || size.QuadPart > 256 * 1024 * 1024) return false;
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!bytes.empty() && (!ReadFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size()))
    return false;
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
    out.assign(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    return true;
  }
  UINT cp = CP_ACP;
  size_t skip = 0;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    cp = CP_UTF8;
    skip = 3;
  }
  out.clear();
  if (bytes.size() == skip) return true;
  const std::optional<std::wstring> w = wintext::WideFrom(cp, std::string_view(bytes).substr(skip));
  if (!w) return false;
  out.assign(reinterpret_cast<const char16_t*>(w->data()), w->size());
  return true;
}

class SpVoice final : public ComObject<ISpVoice> {
public:
  HRESULT Init() {
    done_event_.reset(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    if (!done_event_) return E_OUTOFMEMORY;
    auto v = std::make_shared<VoiceSpec>();
    if (DefaultVoice(*v)) voice_ = v;
    return S_OK;
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    return QueryAs(riid, out, {&IID_ISpNotifySource, &IID_ISpEventSource, &IID_ISpVoice});
  }

  // ISpNotifySource: this voice sends no notifications.
  STDMETHODIMP SetNotifySink(ISpNotifySink*) override { return E_NOTIMPL; }
  STDMETHODIMP SetNotifyWindowMessage(HWND, UINT, WPARAM, LPARAM) override { return E_NOTIMPL; }
  STDMETHODIMP SetNotifyCallbackFunction(SPNOTIFYCALLBACK*, WPARAM, LPARAM) override { return E_NOTIMPL; }
  STDMETHODIMP SetNotifyCallbackInterface(ISpNotifyCallback*, WPARAM, LPARAM) override { return E_NOTIMPL; }
  STDMETHODIMP SetNotifyWin32Event() override { return E_NOTIMPL; }
  STDMETHODIMP WaitForNotifyEvent(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP_(HANDLE) GetNotifyEventHandle() override { return nullptr; }

  // ISpEventSource: the events of the queued interest wait for GetEvents, as a real voice's
  // do; none by default, so a voice that only speaks announcements collects nothing.
  STDMETHODIMP SetInterest(ULONGLONG event_interest, ULONGLONG queued_interest) override {
    if (queued_interest & ~event_interest) return E_INVALIDARG;
    scoped::ExclusiveLock lock(lock_);
    event_interest_ = event_interest;
    queued_interest_ = queued_interest;
    return S_OK;
  }
  STDMETHODIMP GetEvents(ULONG count, SPEVENT* events, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!events || (!fetched && count != 1)) return E_POINTER;
    scoped::ExclusiveLock lock(lock_);
    ULONG n = 0;
    for (; n < count && !events_.empty(); ++n) {
      QueuedEvent& q = events_.front();
      SPEVENT e = q.event;
      if (e.elParamType == SPET_LPARAM_IS_STRING) {
        // The caller frees it, as SAPI's callers do, with CoTaskMemFree.
        const size_t bytes = (q.text.size() + 1) * sizeof(wchar_t);
        auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
        if (!copy) break;
        memcpy(copy, q.text.c_str(), bytes);
        e.lParam = reinterpret_cast<LPARAM>(copy);
      }
      events[n] = e;
      events_.pop_front();
    }
    if (fetched) *fetched = n;
    if (n == 0 && count > 0 && !events_.empty()) return E_OUTOFMEMORY;
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP GetInfo(SPEVENTSOURCEINFO* info) override {
    if (!info) return E_POINTER;
    scoped::ExclusiveLock lock(lock_);
    ZeroMemory(info, sizeof(*info));
    info->ullEventInterest = event_interest_;
    info->ullQueuedInterest = queued_interest_;
    info->ulCount = static_cast<ULONG>(events_.size());
    return S_OK;
  }

  // ISpVoice
  STDMETHODIMP SetOutput(IUnknown* output, BOOL) override {
    scoped::ExclusiveLock lock(lock_);
    // Audio offsets count from the start of each output that is set.
    ++output_binding_;
    if (!output) {
      output_.reset();
      return S_OK;
    }
    scoped::ComPtr<ISpStreamFormat> stream;
    if (FAILED(output->QueryInterface(IID_ISpStreamFormat, stream.put_void()))) return E_INVALIDARG;
    GUID id;
    WAVEFORMATEX* wfex = nullptr;
    HRESULT hr = stream->GetFormat(&id, &wfex);
    sapi::PcmFormat format;
    bool pcm = SUCCEEDED(hr) && PcmFormatOf(id, wfex, format);
    CoTaskMemFree(wfex);
    if (!pcm) return SPERR_UNSUPPORTED_FORMAT;
    output_ = stream;
    output_format_ = format;
    return S_OK;
  }
  STDMETHODIMP GetOutputObjectToken(ISpObjectToken** token) override {
    if (!token) return E_POINTER;
    *token = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP GetOutputStream(ISpStreamFormat** stream) override {
    if (!stream) return E_POINTER;
    scoped::ExclusiveLock lock(lock_);
    *stream = output_.get();
    if (*stream) (*stream)->AddRef();
    return *stream ? S_OK : SPERR_NOT_FOUND;
  }
  STDMETHODIMP Pause() override {
    scoped::ExclusiveLock lock(lock_);
    if (!paused_) {
      paused_ = true;
      device_.Pause();
    }
    return S_OK;
  }
  STDMETHODIMP Resume() override {
    {
      scoped::ExclusiveLock lock(lock_);
      if (paused_) {
        paused_ = false;
        device_.Resume();
      }
    }
    cv_.NotifyAll();
    return S_OK;
  }
  STDMETHODIMP SetVoice(ISpObjectToken* token) override {
    auto v = std::make_shared<VoiceSpec>();
    if (token) {
      wchar_t* id = nullptr;
      HRESULT hr = token->GetId(&id);
      if (FAILED(hr)) return hr;
      scoped::Handle<void*, nullptr, scoped::CoTaskMemFreeFn> owned(id);
      if (!LoadVoice(id, *v)) return SPERR_NOT_FOUND;
    } else if (!DefaultVoice(*v)) {
      return SPERR_NOT_FOUND;
    }
    scoped::ExclusiveLock lock(lock_);
    voice_ = v;
    token_ = token ? scoped::ComPtr<ISpObjectToken>(scoped::ComPtr<ISpObjectToken>::adopt(token)) : scoped::ComPtr<ISpObjectToken>();
    if (token) token->AddRef();
    return S_OK;
  }
  STDMETHODIMP GetVoice(ISpObjectToken** token) override {
    if (!token) return E_POINTER;
    *token = nullptr;
    std::shared_ptr<VoiceSpec> v;
    {
      scoped::ExclusiveLock lock(lock_);
      if (token_) {
        *token = token_.get();
        (*token)->AddRef();
        return S_OK;
      }
      v = voice_;
    }
    if (!v) return SPERR_NOT_FOUND;
    // The default voice was never given as a token: make one for its registry key.
    scoped::ComPtr<ISpObjectToken> made;
    HRESULT hr = CoCreateInstance(CLSID_SpObjectToken, nullptr, CLSCTX_ALL, IID_ISpObjectToken, made.put_void());
    if (SUCCEEDED(hr)) hr = made->SetId(nullptr, v->token_id.c_str(), FALSE);
    if (FAILED(hr)) return hr;
    *token = made.detach();
    return S_OK;
  }
  STDMETHODIMP Speak(LPCWSTR text, DWORD flags, ULONG* stream_number) override {
    if (stream_number) *stream_number = 0;
    if (flags & SPF_PURGEBEFORESPEAK) Purge();
    if (!text) return (flags & SPF_PURGEBEFORESPEAK) ? S_OK : E_POINTER;

    std::u16string content;
    if (flags & SPF_IS_FILENAME) {
      if (!ReadTextFile(text, content)) return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_READ_FAULT);
    } else {
      content = ToU16(text);
    }

    auto job = std::make_shared<Job>();
    {
      scoped::ExclusiveLock lock(lock_);
      // As SAPI does: with neither flag a text that begins with "<" is read as markup.
      const bool xml = !(flags & kIsNotXml) && ((flags & SPF_IS_XML) || (!content.empty() && content[0] == u'<'));
      sapi::MarkupResult markup = xml ? sapi::ParseMarkup(content, persisted_) : sapi::PlainText(content, persisted_);
      if (xml && (flags & SPF_PERSIST_XML)) persisted_ = markup.outer_state;
      job->pieces = Resolve(markup.segments);
      job->input_units = content.size();
      job->output = output_;
      job->output_binding = output_binding_;
      job->format = output_ ? output_format_ : sapi::PcmFormat{sapi::kDeviceRate, 16, 1};
      if (job->pieces.empty()) return S_OK;  // nothing to say, nothing to wait for
      job->id = ++last_id_;
      if (stream_number) *stream_number = job->id;
      queue_.push_back(job);
      ResetEvent(done_event_.get());
      if (!worker_) {
        worker_.reset(CreateThread(nullptr, 0, WorkerStart, this, 0, nullptr));
        if (!worker_) {
          queue_.pop_back();
          SetEvent(done_event_.get());
          return E_OUTOFMEMORY;
        }
      }
    }
    cv_.NotifyAll();
    if (flags & SPF_ASYNC) return S_OK;
    scoped::ExclusiveLock lock(lock_);
    cv_.Wait(lock_, [&] { return job->done; });
    return job->result;
  }
  STDMETHODIMP SpeakStream(IStream*, DWORD, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetStatus(SPVOICESTATUS* status, LPWSTR* bookmark) override {
    if (bookmark) *bookmark = nullptr;
    if (!status) return S_OK;
    scoped::ExclusiveLock lock(lock_);
    ZeroMemory(status, sizeof(*status));
    status->ulCurrentStream = current_id_;
    status->ulLastStreamQueued = last_id_;
    status->dwRunningState = (current_id_ || !queue_.empty()) ? SPRS_IS_SPEAKING : SPRS_DONE;
    status->hrLastResult = last_result_;
    status->ulInputWordPos = input_position_;
    return S_OK;
  }
  STDMETHODIMP Skip(LPCWSTR, LONG, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP SetPriority(SPVPRIORITY priority) override {
    priority_ = priority;
    return S_OK;
  }
  STDMETHODIMP GetPriority(SPVPRIORITY* priority) override {
    if (!priority) return E_POINTER;
    *priority = priority_;
    return S_OK;
  }
  STDMETHODIMP SetAlertBoundary(SPEVENTENUM boundary) override {
    boundary_ = boundary;
    return S_OK;
  }
  STDMETHODIMP GetAlertBoundary(SPEVENTENUM* boundary) override {
    if (!boundary) return E_POINTER;
    *boundary = boundary_;
    return S_OK;
  }
  STDMETHODIMP SetRate(LONG rate) override {
    scoped::ExclusiveLock lock(lock_);
    rate_ = std::max<LONG>(-10, std::min<LONG>(10, rate));
    return S_OK;
  }
  STDMETHODIMP GetRate(LONG* rate) override {
    if (!rate) return E_POINTER;
    scoped::ExclusiveLock lock(lock_);
    *rate = rate_;
    return S_OK;
  }
  STDMETHODIMP SetVolume(USHORT volume) override {
    if (volume > 100) return E_INVALIDARG;
    scoped::ExclusiveLock lock(lock_);
    volume_ = volume;
    return S_OK;
  }
  STDMETHODIMP GetVolume(USHORT* volume) override {
    if (!volume) return E_POINTER;
    scoped::ExclusiveLock lock(lock_);
    *volume = volume_;
    return S_OK;
  }
  STDMETHODIMP WaitUntilDone(ULONG ms) override {
    DWORD rc = WaitForSingleObject(done_event_.get(), ms);
    return rc == WAIT_OBJECT_0 ? S_OK : S_FALSE;
  }
  STDMETHODIMP SetSyncSpeakTimeout(ULONG ms) override {
    sync_timeout_ = ms;
    return S_OK;
  }
  STDMETHODIMP GetSyncSpeakTimeout(ULONG* ms) override {
    if (!ms) return E_POINTER;
    *ms = sync_timeout_;
    return S_OK;
  }
  STDMETHODIMP_(HANDLE) SpeakCompleteEvent() override { return done_event_.get(); }
  STDMETHODIMP IsUISupported(LPCWSTR, void*, ULONG, BOOL* supported) override {
    if (!supported) return E_POINTER;
    *supported = FALSE;
    return S_OK;
  }
  STDMETHODIMP DisplayUI(HWND, LPCWSTR, LPCWSTR, void*, ULONG) override { return E_NOTIMPL; }

private:
  ~SpVoice() override {
    {
      scoped::ExclusiveLock lock(lock_);
      quit_ = true;
      purged_below_ = last_id_ + 1;
      paused_ = false;
    }
    cv_.NotifyAll();
    if (worker_) WaitForSingleObject(worker_.get(), INFINITE);
  }

  // Segments to pieces: each with its voice and the interface's settings combined with the
  // markup's, as they stand when the text is queued.
  std::vector<Piece> Resolve(const std::vector<sapi::Segment>& segments) {
    std::vector<Piece> out;
    std::map<std::u16string, std::shared_ptr<VoiceSpec>> found;
    for (const auto& s : segments) {
      Piece p;
      p.voice = voice_;
      if (!s.state.voice_required.empty()) {
        auto it = found.find(s.state.voice_required);
        if (it == found.end()) {
          auto v = std::make_shared<VoiceSpec>();
          // A requirement that no voice meets keeps the current voice, as SAPI does.
          it = found.emplace(s.state.voice_required, FindVoice(s.state.voice_required, *v) ? v : voice_).first;
        }
        p.voice = it->second;
      }
      p.text = s.text;
      p.volume = static_cast<int>((volume_ * s.state.volume + 50) / 100);
      p.rate = std::max(-10, std::min(10, static_cast<int>(rate_) + s.state.rate));
      p.pitch = s.state.pitch;
      p.silence_ms = s.silence_ms;
      p.marks = s.marks;
      out.push_back(std::move(p));
    }
    return out;
  }

  // As an engine does: the text being spoken stops at its next piece of work, the queued ones
  // are dropped, and the voice is done once the one being spoken has stopped.
  void Purge() {
    size_t dropped = 0;
    unsigned long speaking = 0;
    {
      scoped::ExclusiveLock lock(lock_);
      purged_below_ = last_id_ + 1;
      for (auto& j : queue_) j->done = true;
      dropped = queue_.size();
      queue_.clear();
      speaking = current_id_;
      if (!speaking) SetEvent(done_event_.get());
    }
    cv_.NotifyAll();
    char line[80];
    snprintf(line, sizeof line, "purge speaking=%lu dropped=%zu", speaking, dropped);
    LogLine(line);
  }

  bool Stopped(unsigned long id) {
    scoped::ExclusiveLock lock(lock_);
    return quit_ || id < purged_below_;
  }

  // Waits while paused; false when the job was purged meanwhile.
  bool WaitWhilePaused(unsigned long id) {
    scoped::ExclusiveLock lock(lock_);
    cv_.Wait(lock_, [&] { return !paused_ || quit_ || id < purged_below_; });
    return !(quit_ || id < purged_below_);
  }

  static DWORD WINAPI WorkerStart(void* voice) {
    static_cast<SpVoice*>(voice)->Work();
    return 0;
  }

  void Queue(QueuedEvent&& q) {
    scoped::ExclusiveLock lock(lock_);
    if (queued_interest_ & EventFlag(static_cast<SPEVENTENUM>(q.event.eEventId))) events_.push_back(std::move(q));
  }

  void Work() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        scoped::ExclusiveLock lock(lock_);
        cv_.Wait(lock_, [&] { return quit_ || !queue_.empty(); });
        if (quit_) break;
        job = queue_.front();
        queue_.pop_front();
        current_id_ = job->id;
      }
      HRESULT hr = Run(*job);
      {
        scoped::ExclusiveLock lock(lock_);
        // The stream is let go before the speaker learns that the job is done: a caller that
        // releases its stream after Speak returns must be the last to hold it.
        job->output.reset();
        job->result = hr;
        job->done = true;
        last_result_ = hr;
        current_id_ = 0;
        if (queue_.empty()) SetEvent(done_event_.get());
      }
      cv_.NotifyAll();
    }
    scoped::ExclusiveLock lock(lock_);
    for (auto& j : queue_) j->done = true;
    queue_.clear();
    SetEvent(done_event_.get());
    cv_.NotifyAll();
  }

  HRESULT Run(Job& job) {
    const unsigned long id = job.id;
    // The input position is told in proportion to the characters spoken: the pieces lose
    // where in the markup their text stood, and a proportion is what a listener asks for.
    size_t spoken_total = 0, spoken_before = 0;
    for (const auto& p : job.pieces) spoken_total += sapi::CountToneCharacters(p.text);
    auto tell = [&](size_t spoken) {
      const size_t at = spoken_total ? job.input_units * spoken / spoken_total : 0;
      scoped::ExclusiveLock lock(lock_);
      input_position_ = static_cast<ULONG>(at);
    };
    tell(0);
    auto stopped = [this, id] { return Stopped(id); };
    size_t samples = 0;
    HRESULT hr = S_OK;
    // A test that speaks thousands of texts need not wait for the sound device to play them.
    const bool discard = !job.output && EnvironmentValue(L"RECITARA_SAPI_DEVICE") == L"discard";
    if (!job.output && !discard) {
      hr = device_.Open();
      if (FAILED(hr)) {
        job.result = hr;
        LogJob(job, 0, false);
        return hr;
      }
    }
    if (job.output_binding != offset_binding_) {
      offset_binding_ = job.output_binding;
      output_offset_ = 0;
    }
    auto sink = [&](const std::vector<float>& chunk) -> bool {
      if (!WaitWhilePaused(id)) return false;
      samples += chunk.size();
      const ULONGLONG bytes = static_cast<ULONGLONG>(chunk.size()) * job.format.BlockAlign();
      if (discard) {
        output_offset_ += bytes;
        return !stopped();
      }
      if (!job.output) {
        output_offset_ += bytes;
        return device_.Play(chunk, stopped);
      }
      auto pcm = sapi::EncodePcm(chunk, job.format);
      ULONG written = 0;
      HRESULT w = job.output->Write(pcm.data(), static_cast<ULONG>(pcm.size()), &written);
      // What the stream took, even of a write it refused in part: the offsets are its bytes.
      output_offset_ += written;
      if (FAILED(w)) hr = w;
      return SUCCEEDED(w) && !stopped();
    };
    auto reach = [&](const sapi::Mark& mark) {
      QueuedEvent q;
      q.event.eEventId = SPEI_TTS_BOOKMARK;
      q.event.elParamType = SPET_LPARAM_IS_STRING;
      q.event.ulStreamNum = id;
      q.event.ullAudioStreamOffset = output_offset_;
      q.event.wParam = static_cast<WPARAM>(sapi::BookmarkValue(mark.name));
      q.text.assign(reinterpret_cast<const wchar_t*>(mark.name.data()), mark.name.size());
      Queue(std::move(q));
    };
    for (const auto& p : job.pieces) {
      if (stopped() || FAILED(hr)) break;
      if (p.silence_ms > 0 || p.text.empty()) {
        // Marks before a pause, or after everything heard.
        for (const auto& m : p.marks) reach(m);
        if (p.silence_ms > 0) sink(sapi::Silence(p.silence_ms, job.format.sample_rate));
        continue;
      }
      if (!p.voice) {
        hr = SPERR_NOT_FOUND;
        break;
      }
      SynthRequest r;
      r.voice = p.voice.get();
      r.text = p.text;
      r.volume = p.volume;
      r.rate = p.rate;
      r.pitch = p.pitch;
      r.spoken = [&](size_t n) { tell(spoken_before + n); };
      for (const auto& m : p.marks) r.marks.push_back(m.at);
      r.reached = [&](size_t k) { reach(p.marks[k]); };
      HRESULT s = Synthesize(r, job.format.sample_rate, sink, stopped);
      spoken_before += sapi::CountToneCharacters(p.text);
      if (FAILED(s)) hr = s;
    }
    bool was_stopped = stopped();
    if (!job.output) {
      if (was_stopped) device_.Close();
    }
    job.result = hr;
    LogJob(job, samples, was_stopped);
    return hr;
  }

  // Win32's own lock, condition and thread: see scoped::SrwLock for why not the standard ones.
  scoped::SrwLock lock_;
  scoped::ConditionVariable cv_;
  scoped::KernelHandle worker_;
  std::deque<std::shared_ptr<Job>> queue_;
  unsigned long last_id_ = 0, current_id_ = 0, purged_below_ = 0;
  ULONG input_position_ = 0;  // of the job being spoken
  ULONGLONG event_interest_ = 0, queued_interest_ = 0;
  std::deque<QueuedEvent> events_;
  unsigned long output_binding_ = 0;
  // The worker's own: the bytes it has written to the output of `offset_binding_`.
  unsigned long offset_binding_ = 0;
  ULONGLONG output_offset_ = 0;
  bool quit_ = false, paused_ = false;
  HRESULT last_result_ = S_OK;
  scoped::KernelHandle done_event_;

  std::shared_ptr<VoiceSpec> voice_;
  scoped::ComPtr<ISpObjectToken> token_;
  USHORT volume_ = 100;
  LONG rate_ = 0;
  sapi::MarkupState persisted_;
  scoped::ComPtr<ISpStreamFormat> output_;
  sapi::PcmFormat output_format_;
  SoundOut device_;
  SPVPRIORITY priority_ = SPVPRI_NORMAL;
  SPEVENTENUM boundary_ = SPEI_WORD_BOUNDARY;
  ULONG sync_timeout_ = 10000;
};

}  // namespace

HRESULT CreateVoice(REFIID riid, void** out) {
  auto* v = new (std::nothrow) SpVoice();
  if (!v) return E_OUTOFMEMORY;
  HRESULT hr = v->Init();
  if (SUCCEEDED(hr)) hr = v->QueryInterface(riid, out);
  v->Release();
  return hr;
}

}  // namespace standin
