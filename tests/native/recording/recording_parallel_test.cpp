// The recording stage with several workers, against a platform that is safe to call from
// all of them: its recordings are held until the test lets each one end (or a cancel or a
// stop ends them), so that which worker does what, and when, is the test's to say.
#include "recording_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace recording;

namespace {

const std::string kDir = "D:\\out";
const std::string kConverter = "C:\\prog\\HFAudio\\HFAudio.exe";
// Long enough for any worker to reach the state a test waits for; only a broken job waits
// this long, and then the test fails instead of hanging.
constexpr auto kGuard = std::chrono::seconds(20);

std::string Name(const std::string& path) { return path.substr(kDir.size() + 1); }
std::string PathOf(const std::string& name) { return kDir + "\\" + name; }

class GatedPlatform : public JobPlatform {
public:
  // Recordings and conversions end on their own, after a sleep that grows with the text,
  // instead of waiting to be let go.
  bool runFree = false;
  bool converterMissing = false;
  bool stopsNothing = false;  // StopRecordings is a platform's that cannot stop a voice
  std::map<std::string, std::string> texts;  // a source's display name to its text; others cannot be read
  std::map<std::string, RecordEnd> ends;  // how a recording ends once let go; Complete otherwise

  // ---- What the test reads once the job is done ----
  std::map<std::string, long long> files;
  std::vector<std::string> starts;      // recordings in the order they began
  std::vector<JobProgress> progress;
  std::size_t mostAtOnce = 0;           // recordings running at the same time, at the most
  int clears = 0, stopCalls = 0;

  std::set<std::string> Names() {
    const std::lock_guard<std::mutex> lock(m_);
    std::set<std::string> out;
    for (const auto& [path, size] : files) out.insert(Name(path));
    return out;
  }

  // ---- What the test does while the job runs ----
  // Waits until exactly these recordings (and conversions, by their MP3 names) are running;
  // false, with everything let go so that the job ends, when they never are.
  bool WaitRunning(std::set<std::string> names) {
    std::unique_lock<std::mutex> lock(m_);
    std::set<std::string> paths;
    for (const std::string& n : names) paths.insert(PathOf(n));
    if (cv_.wait_for(lock, kGuard, [&] { return running_ == paths; })) return true;
    LetAll();
    return false;
  }
  // Waits until the job has ended; false, with everything let go, when it never does.
  bool WaitEnded(const std::atomic<bool>& ended) {
    std::unique_lock<std::mutex> lock(m_);
    if (cv_.wait_for(lock, kGuard, [&] { return ended.load(); })) return true;
    LetAll();
    return false;
  }
  void Ended() {
    const std::lock_guard<std::mutex> lock(m_);
    cv_.notify_all();
  }
  void Let(const std::string& name) {
    const std::lock_guard<std::mutex> lock(m_);
    let_.insert(PathOf(name));
    cv_.notify_all();
  }
  // The request comes with the end of these: they were finished before it was seen.
  void Cancel(const std::set<std::string>& finished) {
    const std::lock_guard<std::mutex> lock(m_);
    for (const std::string& n : finished) let_.insert(PathOf(n));
    cancel_ = true;
    cv_.notify_all();
  }
  bool cancelPending() {
    const std::lock_guard<std::mutex> lock(m_);
    return cancel_;
  }

  // ---- The platform ----
  bool CancelRequested() override {
    const std::lock_guard<std::mutex> lock(m_);
    return cancel_;
  }
  void ClearCancelRequest() override {
    const std::lock_guard<std::mutex> lock(m_);
    cancel_ = false;
    ++clears;
  }
  bool FileExists(const std::string& p) override {
    const std::lock_guard<std::mutex> lock(m_);
    if (p == kConverter) return !converterMissing;
    return files.count(p) != 0;
  }
  long long FileSize(const std::string& p) override {
    const std::lock_guard<std::mutex> lock(m_);
    const auto f = files.find(p);
    return f == files.end() ? -1 : f->second;
  }
  void RemoveFile(const std::string& p) override {
    const std::lock_guard<std::mutex> lock(m_);
    files.erase(p);
  }
  bool WriteFile(const std::string& p, std::string_view bytes) override {
    const std::lock_guard<std::mutex> lock(m_);
    files[p] = static_cast<long long>(bytes.size());
    return true;
  }
  LocalTime Now() override { return {2027, 1, 3, 12, 0, 0}; }
  void Sleep(int) override {}
  bool Decode(const Source& s, const JobSettings&, text::PreparedText& out) override {
    const std::lock_guard<std::mutex> lock(m_);
    const auto t = texts.find(s.displayName);
    if (t == texts.end()) return false;
    out.sjis = t->second;
    return true;
  }
  VoicePace MeasuredPace(const std::optional<text::Voice2Settings>&) override { return {}; }
  void AbortRecording() override {}
  void ShowProgress(const JobProgress& p) override {
    const std::lock_guard<std::mutex> lock(m_);
    progress.push_back(p);
  }

  // A recording stands on disk part-written while it is spoken.
  TrackRecording Record(const std::string& wav, const std::u16string& text, bool, int) override {
    std::unique_lock<std::mutex> lock(m_);
    starts.push_back(wav);
    files[wav] = 400;
    running_.insert(wav);
    mostAtOnce = std::max(mostAtOnce, running_.size());
    cv_.notify_all();
    const int stopsAtStart = stops;
    Hold(lock, wav, text.size(), [&] { return cancel_ || stops != stopsAtStart; });
    running_.erase(wav);
    cv_.notify_all();
    if (!let_.count(wav) && !runFree) return {RecordEnd::Stopped, files[wav]};
    const auto end = ends.find(wav);
    const RecordEnd how = end == ends.end() ? RecordEnd::Complete : end->second;
    files[wav] = how == RecordEnd::Complete ? 1000 : 700;
    return {how, files[wav]};
  }
  void StopRecordings() override {
    const std::lock_guard<std::mutex> lock(m_);
    ++stopCalls;
    if (!stopsNothing) ++stops;
    cv_.notify_all();
  }
  // The converter runs under the MP3's name until it is let go, or a cancel ends it half-way.
  ProcessRun RunProcess(const std::string& line) override {
    const std::size_t end = line.rfind('"');
    const std::size_t begin = line.rfind('"', end - 1) + 1;
    const std::string mp3 = line.substr(begin, end - begin);
    std::unique_lock<std::mutex> lock(m_);
    files[mp3] = 10;
    running_.insert(mp3);
    cv_.notify_all();
    Hold(lock, mp3, 0, [&] { return cancel_; });
    running_.erase(mp3);
    cv_.notify_all();
    if (!let_.count(mp3) && !runFree) return {ProcessRun::End::Cancelled, 0};
    files[mp3] = 300;
    return {ProcessRun::End::Exited, 0};
  }

private:
  // Under the lock: a test that failed lets everything end, so that it ends too.
  void LetAll() {
    runFree = true;
    cancel_ = true;
    cv_.notify_all();
  }

  // Until the test lets it go or `ended` says it was stopped; free-running, a few
  // milliseconds by its length, so that the workers finish in a shuffled order.
  template <typename Ended>
  void Hold(std::unique_lock<std::mutex>& lock, const std::string& path, std::size_t length, Ended ended) {
    if (runFree) {
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::microseconds(100 + length / 20));
      lock.lock();
      return;
    }
    cv_.wait(lock, [&] { return runFree || let_.count(path) != 0 || ended(); });
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::set<std::string> running_, let_;
  bool cancel_ = false;
  int stops = 0;
};

// A plan built by hand: each source a name and its tracks' lengths in minutes (600 spoken
// characters a minute); a source of one track keeps its plain name.
struct PlanSource {
  std::string name;
  std::vector<int> minutes;
};

JobPlan PlanOf(const std::vector<PlanSource>& sources, bool mp3 = false) {
  const std::string kana = "\x82\xA0";  // あ
  JobPlan plan;
  plan.mp3 = mp3;
  plan.formatCode = 24;
  plan.sourceCount = sources.size();
  for (std::size_t s = 0; s < sources.size(); ++s) {
    PlannedSource planned;
    planned.position = s;
    planned.source = Source{false, sources[s].name + ".txt", "T:\\" + sources[s].name + ".txt"};
    planned.firstTrack = plan.tracks.size();
    planned.trackCount = sources[s].minutes.size();
    for (std::size_t k = 0; k < planned.trackCount; ++k) {
      PlannedTrack track;
      track.source = s;
      track.number = k + 1;
      track.spoken = static_cast<std::size_t>(sources[s].minutes[k]) * 600;
      track.estimatedSeconds = sources[s].minutes[k] * 60.0;
      track.range.begin = planned.text.sjis.size();
      for (std::size_t c = 0; c < track.spoken; ++c) planned.text.sjis += kana;
      track.range.end = planned.text.sjis.size();
      track.wavPath = TrackPath(PathOf(sources[s].name + ".wav"), k + 1, planned.trackCount);
      planned.spoken += track.spoken;
      plan.tracks.push_back(std::move(track));
    }
    plan.sources.push_back(std::move(planned));
  }
  return plan;
}

// What the outputs were handed, safe for every worker at once: each track as it is written
// and each source whole, with its files in the order they came.
struct SafeLog final : SourceOutput {
  std::mutex m;
  std::vector<std::string> tracks;
  std::map<std::string, std::vector<std::string>> sources;  // each source's files, once for each time it came
  std::map<std::string, int> sourceCalls;
  bool ownTracksFirst = true;  // a source is handed only its own tracks, each already handed over
  Step TrackWritten(const JobPlan&, TrackFile& file, JobPlatform&) override {
    const std::lock_guard<std::mutex> lock(m);
    tracks.push_back(Name(file.path));
    return Step::Done;
  }
  Step SourceWritten(const JobPlan& plan, const PlannedSource& source, std::vector<TrackFile>& files,
                     JobPlatform&) override {
    const std::lock_guard<std::mutex> lock(m);
    ++sourceCalls[source.source.displayName];
    std::vector<std::string>& names = sources[source.source.displayName];
    for (const TrackFile& f : files) {
      names.push_back(Name(f.path));
      ownTracksFirst = ownTracksFirst && &plan.sources[plan.tracks[f.track].source] == &source &&
                       std::find(tracks.begin(), tracks.end(), Name(f.path)) != tracks.end();
    }
    return Step::Done;
  }
};

// The job on a thread of its own, so that the test can drive the platform meanwhile.
struct RunningJob {
  GatedPlatform& platform;
  JobOutcome outcome;
  std::atomic<bool> ended{false};
  std::thread thread;
  RunningJob(JobPlan& plan, TrackQueue& queue, std::vector<SourceOutput*> outputs, GatedPlatform& p,
             std::size_t workers)
      : platform(p), thread([&plan, &queue, outputs, &p, workers, this] {
          outcome = RecordPlan(plan, queue, outputs, p, workers);
          ended = true;
          p.Ended();
        }) {}
  ~RunningJob() {
    if (thread.joinable()) thread.join();
  }
  // A job left waiting on a recording nobody stops is a failure, not a hang.
  const JobOutcome& Done() {
    EXPECT_TRUE(platform.WaitEnded(ended)) << "the job never ended";
    thread.join();
    return outcome;
  }
};

std::vector<std::string> Starts(GatedPlatform& p) {
  std::vector<std::string> out;
  for (const std::string& s : p.starts) out.push_back(Name(s));
  return out;
}

std::vector<std::string> FileNames(const SourceResult& result) {
  std::vector<std::string> out;
  for (const TrackFile& f : result.files) out.push_back(Name(f.path));
  return out;
}

}  // namespace

namespace {

std::vector<std::size_t> Order(TrackQueue& queue) {
  std::vector<std::size_t> out;
  while (const std::optional<std::size_t> t = queue.Take()) out.push_back(*t);
  return out;
}

TEST(ParallelQueue, SeveralWorkersTakeTheLongestFirstOneThePlansOrder) {
  struct Case {
    std::vector<PlanSource> plan;
    std::size_t workers;
    std::vector<std::size_t> order;
  } cases[] = {
      {{{"a", {2, 5}}, {"b", {1}}, {"c", {7}}}, 1, {0, 1, 2, 3}},
      {{{"a", {2, 5}}, {"b", {1}}, {"c", {7}}}, 2, {3, 1, 0, 2}},
      {{{"a", {2, 5}}, {"b", {1}}, {"c", {7}}}, 8, {3, 1, 0, 2}},
      // Equals keep the plan's order among themselves.
      {{{"a", {3, 3}}, {"b", {1}}, {"c", {3}}}, 3, {0, 1, 3, 2}},
      {{{"a", {1, 2, 3, 4}}}, 2, {3, 2, 1, 0}},
      {{}, 2, {}},
  };
  for (const Case& c : cases) {
    const JobPlan plan = PlanOf(c.plan);
    TrackQueue queue(plan, c.workers);
    EXPECT_EQ(Order(queue), c.order) << c.workers << " workers, " << plan.tracks.size() << " tracks";
  }
}

// Workers racing for the queue: every track is handed out once, and none after a stop.
TEST(ParallelQueue, EveryTrackGoesToOneWorkerOnly) {
  JobPlan plan;
  plan.tracks.resize(20000);
  for (std::size_t i = 0; i < plan.tracks.size(); ++i) plan.tracks[i].estimatedSeconds = static_cast<double>(i % 97);
  TrackQueue queue(plan, 4);
  std::vector<std::vector<std::size_t>> taken(4);
  std::vector<std::thread> workers;
  for (auto& mine : taken)
    workers.emplace_back([&queue, &mine] {
      while (const std::optional<std::size_t> t = queue.Take()) mine.push_back(*t);
    });
  for (std::thread& w : workers) w.join();
  std::vector<int> times(plan.tracks.size(), 0);
  for (const auto& mine : taken)
    for (std::size_t t : mine) ++times[t];
  EXPECT_EQ(std::count(times.begin(), times.end(), 1), static_cast<long>(plan.tracks.size()));
  TrackQueue stopped(plan, 4);
  stopped.Take();
  stopped.Stop();
  EXPECT_EQ(stopped.Take(), std::nullopt);
}

TEST(ParallelRecording, TwoRecordingsAreSpokenAtOnce) {
  GatedPlatform p;
  JobPlan plan = PlanOf({{"a", {1}}, {"b", {1}}});
  TrackQueue queue(plan, 2);
  RunningJob job(plan, queue, {}, p, 2);
  // Neither ends before the other has begun.
  EXPECT_TRUE(p.WaitRunning({"a.wav", "b.wav"}));
  p.Let("a.wav");
  p.Let("b.wav");
  const JobOutcome& out = job.Done();
  EXPECT_EQ(out.end, JobEnd::Finished);
  EXPECT_EQ(p.mostAtOnce, 2u);
  EXPECT_EQ(p.Names(), (std::set<std::string>{"a.wav", "b.wav"}));
  EXPECT_EQ(out.recorded, (std::vector<std::size_t>{0, 1}));
}

// As each worker ends a track it takes the longest left: the short ones come last.
TEST(ParallelRecording, TheLongestTracksStartFirst) {
  GatedPlatform p;
  JobPlan plan = PlanOf({{"a", {2, 5}}, {"b", {1}}, {"c", {7}}});
  TrackQueue queue(plan, 2);
  RunningJob job(plan, queue, {}, p, 2);
  EXPECT_TRUE(p.WaitRunning({"c.wav", "a_02.wav"}));
  p.Let("c.wav");
  EXPECT_TRUE(p.WaitRunning({"a_01.wav", "a_02.wav"}));
  p.Let("a_01.wav");
  EXPECT_TRUE(p.WaitRunning({"b.wav", "a_02.wav"}));
  p.Let("b.wav");
  EXPECT_TRUE(p.WaitRunning({"a_02.wav"}));
  p.Let("a_02.wav");
  const JobOutcome& out = job.Done();
  EXPECT_EQ(out.end, JobEnd::Finished);
  EXPECT_EQ(Starts(p), (std::vector<std::string>{"c.wav", "a_02.wav", "a_01.wav", "b.wav"}));
  // Reported as each starts, in the queue's order: the first two before anything ended.
  ASSERT_GE(p.progress.size(), 2u);
  EXPECT_EQ(p.progress[0].file, 3u);
  EXPECT_EQ(p.progress[0].track, 1u);
  EXPECT_EQ(p.progress[1].file, 1u);
  EXPECT_EQ(p.progress[1].track, 2u);
  // Whichever worker ends them, the outcome is in the sources' and tracks' order.
  EXPECT_EQ(out.recorded, (std::vector<std::size_t>{0, 1, 2}));
  ASSERT_EQ(out.sources.size(), 3u);
  EXPECT_EQ(FileNames(out.sources[0]), (std::vector<std::string>{"a_01.wav", "a_02.wav"}));
  EXPECT_EQ(out.firstFile, PathOf("a_01.wav"));
  EXPECT_EQ(out.tracks, 4u);
}

const std::vector<PlanSource> kMixed = {
    {"a", {3, 1, 4, 1, 5}}, {"b", {9}}, {"c", {2, 6}}, {"d", {5, 3, 5}}, {"e", {8, 9, 7, 9}}, {"f", {1}}};

// Free-running workers finish in whatever order their lengths and the scheduler give: each
// source is still handed over once, whole, its files in order, after its own tracks.
TEST(ParallelRecording, OutputsSeeEachSourceOnceWithItsFilesInOrder) {
  for (const bool mp3 : {false, true}) {
    for (std::size_t workers : {1u, 2u, 3u, 5u}) {
      for (int round = 0; round < 4; ++round) {
        GatedPlatform p;
        p.runFree = true;
        JobPlan plan = PlanOf(kMixed, mp3);
        TrackQueue queue(plan, workers);
        Mp3Output convert(kConverter);
        SafeLog log;
        std::vector<SourceOutput*> outputs{&log};
        if (mp3) outputs.insert(outputs.begin(), &convert);
        const JobOutcome out = RecordPlan(plan, queue, outputs, p, workers);
        const std::string what = (mp3 ? "mp3, " : "wave, ") + std::to_string(workers) + " workers";
        const std::string ext = mp3 ? ".mp3" : ".wav";
        EXPECT_EQ(out.end, JobEnd::Finished) << what;
        EXPECT_EQ(log.tracks.size(), plan.tracks.size()) << what;
        EXPECT_TRUE(log.ownTracksFirst) << what;
        std::set<std::string> names;
        for (std::size_t s = 0; s < kMixed.size(); ++s) {
          std::vector<std::string> expected;
          for (std::size_t k = 0; k < kMixed[s].minutes.size(); ++k) {
            const std::string wav = TrackPath(PathOf(kMixed[s].name + ".wav"), k + 1, kMixed[s].minutes.size());
            expected.push_back(Name(mp3 ? Mp3PathOf(wav) : wav));
          }
          names.insert(expected.begin(), expected.end());
          const std::string display = kMixed[s].name + ".txt";
          EXPECT_EQ(log.sourceCalls[display], 1) << what << " " << display;
          EXPECT_EQ(log.sources[display], expected) << what;
          ASSERT_EQ(out.sources.size(), kMixed.size()) << what;
          EXPECT_EQ(FileNames(out.sources[s]), expected) << what;
          EXPECT_TRUE(out.sources[s].finished) << what;
          EXPECT_TRUE(plan.sources[s].text.sjis.empty()) << what << ": a finished source's text is let go";
        }
        EXPECT_EQ(p.Names(), names) << what;
        EXPECT_EQ(out.recorded, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5})) << what;
        EXPECT_EQ(out.tracks, plan.tracks.size()) << what;
        EXPECT_EQ(out.firstFile, PathOf("a_01" + ext)) << what;
        EXPECT_EQ(p.clears, 0) << what;
      }
    }
  }
}

// Every worker finds the converter missing at once; the job says so, and keeps the waves.
TEST(ParallelRecording, AMissingConverterIsToldOnceFoundByAnyWorker) {
  GatedPlatform p;
  p.runFree = true;
  p.converterMissing = true;
  JobPlan plan = PlanOf(kMixed, true);
  TrackQueue queue(plan, 4);
  Mp3Output convert(kConverter);
  const JobOutcome out = RecordPlan(plan, queue, {&convert}, p, 4);
  EXPECT_EQ(out.end, JobEnd::Finished);
  EXPECT_TRUE(convert.missing);
  EXPECT_EQ(p.Names().size(), plan.tracks.size());
  for (const std::string& n : p.Names()) EXPECT_EQ(n.substr(n.size() - 4), ".wav") << n;
}

// The whole job, names chosen by its plan: several workers leave on disk and tell what one
// does.
TEST(ParallelRecording, AJobOfSeveralWorkersLeavesWhatOneLeaves) {
  const std::string sentence = "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x81\x42";  // あいうえお。
  auto run = [&](std::size_t workers, int quality) {
    GatedPlatform p;
    p.runFree = true;
    p.files[PathOf("b.wav")] = 5;  // an earlier recording: b is time-stamped
    for (const auto& [name, sentences] : {std::pair<const char*, int>{"a.txt", 700}, {"b.txt", 300}, {"c.txt", 10}}) {
      std::string t;
      for (int i = 0; i < sentences; ++i) t += sentence;
      p.texts[name] = t;
    }
    JobConfig config{kDir, kConverter, kWavLimitBytes, {}};
    config.settings.split.minutes = 1;
    config.settings.qualityPosition = quality;
    config.workers = workers;
    std::vector<Source> sources;
    for (const char* n : {"a.txt", "gone.txt", "b.txt", "c.txt"}) sources.push_back(Source{false, n, n});
    JobOutcome out = RunRecordingJob(sources, config, p);
    return std::make_pair(p.Names(), out);
  };
  for (int quality : {0, 10}) {
    const auto [oneNames, one] = run(1, quality);
    ASSERT_GT(one.tracks, 6u) << "the sources are cut";
    for (std::size_t workers : {2u, 3u, 8u}) {
      const auto [names, out] = run(workers, quality);
      EXPECT_EQ(names, oneNames) << workers << " workers, quality " << quality;
      EXPECT_EQ(out.end, one.end);
      EXPECT_EQ(out.recorded, one.recorded);
      EXPECT_EQ(out.skipped, one.skipped);
      EXPECT_EQ(out.tracks, one.tracks);
      EXPECT_EQ(out.firstFile, one.firstFile);
      ASSERT_EQ(out.sources.size(), one.sources.size());
      for (std::size_t s = 0; s < one.sources.size(); ++s) {
        EXPECT_EQ(out.sources[s].position, one.sources[s].position);
        EXPECT_EQ(FileNames(out.sources[s]), FileNames(one.sources[s])) << workers << " workers";
      }
    }
  }
}

// The sums over the whole job never go back from one report to the next, whatever the
// workers' order, and with several workers the last report has them at the totals.
TEST(ParallelRecording, ProgressSumsOnlyGrowAndEndAtTheTotals) {
  for (std::size_t workers : {1u, 2u, 3u, 6u}) {
    GatedPlatform p;
    p.runFree = true;
    JobPlan plan = PlanOf(kMixed);
    std::size_t spoken = 0;
    for (const PlannedTrack& t : plan.tracks) spoken += t.spoken;
    TrackQueue queue(plan, workers);
    RecordPlan(plan, queue, {}, p, workers);
    ASSERT_GE(p.progress.size(), plan.tracks.size()) << workers;
    for (std::size_t i = 0; i < p.progress.size(); ++i) {
      const JobProgress& now = p.progress[i];
      EXPECT_EQ(now.jobTracks, plan.tracks.size()) << workers;
      EXPECT_EQ(now.jobSpoken, spoken) << workers;
      EXPECT_LE(now.spokenDone, now.spokenTotal) << workers;
      if (i == 0) continue;
      EXPECT_GE(now.jobTracksDone, p.progress[i - 1].jobTracksDone) << workers << " at " << i;
      EXPECT_GE(now.jobSpokenDone, p.progress[i - 1].jobSpokenDone) << workers << " at " << i;
    }
    const JobProgress& last = p.progress.back();
    if (workers == 1) {
      // One report a track, as it starts: what came before it is done.
      ASSERT_EQ(p.progress.size(), plan.tracks.size());
      EXPECT_EQ(last.jobTracksDone + 1, plan.tracks.size());
      EXPECT_EQ(last.jobSpokenDone + last.spokenTrack, spoken);
      for (std::size_t k = 0; k < plan.tracks.size(); ++k) EXPECT_EQ(p.progress[k].jobTracksDone, k);
    } else {
      EXPECT_EQ(last.jobTracksDone, plan.tracks.size()) << workers;
      EXPECT_EQ(last.jobSpokenDone, spoken) << workers;
    }
  }
}

// The job as the test drives it: it waits for recordings (and conversions, by their MP3
// names) to be running, lets one end, or cancels.
struct Step {
  enum Kind { Wait, Let, Cancel } kind;
  std::set<std::string> names;  // what runs (Wait); what ends (Let); what ends with the request (Cancel)
};
Step WaitFor(std::set<std::string> names) { return {Step::Wait, std::move(names)}; }
Step LetEnd(std::string name) { return {Step::Let, {std::move(name)}}; }
Step CancelNow(std::set<std::string> finished = {}) { return {Step::Cancel, std::move(finished)}; }

struct Scenario {
  const char* what;
  std::size_t workers;
  bool mp3;
  std::string incomplete;  // the recording that cannot be written whole
  bool stopsNothing;
  std::vector<Step> steps;
  JobEnd end;
  std::set<std::string> left;
  std::vector<std::size_t> recorded;
  std::string first;
  std::size_t started;
};

// Four tracks, longest first: a_01 (4 minutes), a_02 (3), b (2), c (1).
const std::vector<PlanSource> kFour = {{"a", {4, 3}}, {"b", {2}}, {"c", {1}}};

void Play(const Scenario& c) {
  SCOPED_TRACE(c.what);
  GatedPlatform p;
  p.stopsNothing = c.stopsNothing;
  if (!c.incomplete.empty()) p.ends[PathOf(c.incomplete)] = RecordEnd::Incomplete;
  JobPlan plan = PlanOf(kFour, c.mp3);
  TrackQueue queue(plan, c.workers);
  Mp3Output convert(kConverter);
  std::vector<SourceOutput*> outputs;
  if (c.mp3) outputs.push_back(&convert);
  RunningJob job(plan, queue, outputs, p, c.workers);
  for (const Step& step : c.steps) {
    switch (step.kind) {
      case Step::Wait: ASSERT_TRUE(p.WaitRunning(step.names)) << *step.names.begin(); break;
      case Step::Let: p.Let(*step.names.begin()); break;
      case Step::Cancel: p.Cancel(step.names); break;
    }
  }
  const JobOutcome& out = job.Done();
  EXPECT_EQ(out.end, c.end);
  EXPECT_EQ(p.Names(), c.left);
  EXPECT_EQ(out.recorded, c.recorded);
  EXPECT_EQ(out.firstFile, c.first.empty() ? "" : PathOf(c.first));
  EXPECT_EQ(out.tracks, c.left.size());
  EXPECT_EQ(p.starts.size(), c.started) << "no recording starts once the job is ending";
  EXPECT_EQ(p.clears, 1) << "the request is cleared once";
  EXPECT_FALSE(p.cancelPending()) << "the request outlived its job";
  EXPECT_EQ(p.stopCalls, c.end == JobEnd::Failed && c.workers > 1 ? 1 : 0);
  EXPECT_EQ(out.incompleteFile, c.end == JobEnd::Failed ? PathOf(c.incomplete) : "");
  std::size_t kept = 0;
  for (const SourceResult& r : out.sources) kept += r.files.size();
  EXPECT_EQ(kept, c.left.size());
}

// A cancel with two and three workers at several points: the tracks finished stay (as MP3
// once converted, as waves when the request came first or ended the converter), those
// being spoken go, and no worker starts another.
TEST(ParallelCancel, FinishedTracksStayTheOthersGo) {
  const JobEnd kC = JobEnd::Cancelled;
  const Scenario cases[] = {
      {"two spoken", 2, false, "", false, {WaitFor({"a_01.wav", "a_02.wav"}), CancelNow()}, kC, {}, {}, "", 2},
      {"three spoken", 3, false, "", false, {WaitFor({"a_01.wav", "a_02.wav", "b.wav"}), CancelNow()}, kC, {}, {}, "",
       3},
      {"one of two finished",
       2, false, "", false,
       {WaitFor({"a_01.wav", "a_02.wav"}), LetEnd("a_02.wav"), WaitFor({"a_01.wav", "b.wav"}), CancelNow()},
       kC, {"a_02.wav"}, {}, "a_02.wav", 3},
      {"a source finished whole, another in part",
       2, false, "", false,
       {WaitFor({"a_01.wav", "a_02.wav"}), LetEnd("a_01.wav"), WaitFor({"a_02.wav", "b.wav"}), LetEnd("b.wav"),
        WaitFor({"a_02.wav", "c.wav"}), CancelNow()},
       kC, {"a_01.wav", "b.wav"}, {1}, "a_01.wav", 4},
      // A worker is waited for where it starts its next track: by then it has handed over
      // what it finished.
      {"the short one finished, the long ones spoken",
       3, false, "", false,
       {WaitFor({"a_01.wav", "a_02.wav", "b.wav"}), LetEnd("b.wav"), WaitFor({"a_01.wav", "a_02.wav", "c.wav"}),
        CancelNow()},
       kC, {"b.wav"}, {1}, "b.wav", 4},
      {"the long ones finished", 2, false, "", false,
       {WaitFor({"a_01.wav", "a_02.wav"}), LetEnd("a_01.wav"), WaitFor({"a_02.wav", "b.wav"}), LetEnd("a_02.wav"),
        WaitFor({"b.wav", "c.wav"}), CancelNow()},
       kC, {"a_01.wav", "a_02.wav"}, {0}, "a_01.wav", 4},
      // Spoken whole as the request came: it stays, and the other worker's goes.
      {"finished before the request was seen", 2, false, "", false,
       {WaitFor({"a_01.wav", "a_02.wav"}), CancelNow({"a_02.wav"})}, kC, {"a_02.wav"}, {}, "a_02.wav", 2},
      {"finished before the request was seen, mp3", 2, true, "", false,
       {WaitFor({"a_01.wav", "a_02.wav"}), CancelNow({"a_02.wav"})}, kC, {"a_02.wav"}, {}, "a_02.wav", 2},
      // The converter is ended: its wave stays and its half MP3 goes.
      {"converting one, speaking one", 2, true, "", false,
       {WaitFor({"a_01.wav", "a_02.wav"}), LetEnd("a_02.wav"), WaitFor({"a_01.wav", "a_02.mp3"}), CancelNow()}, kC,
       {"a_02.wav"}, {}, "a_02.wav", 2},
      // The first file is the first track of the first source, whichever was made first.
      {"one converted, one converting, one spoken", 2, true, "", false,
       {WaitFor({"a_01.wav", "a_02.wav"}), LetEnd("a_02.wav"), WaitFor({"a_01.wav", "a_02.mp3"}), LetEnd("a_02.mp3"),
        WaitFor({"a_01.wav", "b.wav"}), LetEnd("a_01.wav"), WaitFor({"a_01.mp3", "b.wav"}), CancelNow()},
       kC, {"a_01.wav", "a_02.mp3"}, {}, "a_01.wav", 3},
      {"a source converted whole, mp3", 3, true, "", false,
       {WaitFor({"a_01.wav", "a_02.wav", "b.wav"}), LetEnd("b.wav"), WaitFor({"a_01.wav", "a_02.wav", "b.mp3"}),
        LetEnd("b.mp3"), WaitFor({"a_01.wav", "a_02.wav", "c.wav"}), CancelNow()},
       kC, {"b.mp3"}, {1}, "b.mp3", 4},
      {"two converting, one spoken", 3, true, "", false,
       {WaitFor({"a_01.wav", "a_02.wav", "b.wav"}), LetEnd("b.wav"), LetEnd("a_01.wav"),
        WaitFor({"a_01.mp3", "a_02.wav", "b.mp3"}), CancelNow()},
       kC, {"a_01.wav", "b.wav"}, {}, "a_01.wav", 3},
  };
  for (const Scenario& c : cases) Play(c);
}

// A track that cannot be written whole fails the job: that file stays as it is, the other
// workers' recordings are stopped and their files go, what was finished stays, and nothing
// more is recorded or converted.
TEST(ParallelFailure, OneTrackFailsTheOthersAreStopped) {
  const JobEnd kF = JobEnd::Failed;
  const Scenario cases[] = {
      {"one worker", 1, false, "a_02.wav", false,
       {WaitFor({"a_01.wav"}), LetEnd("a_01.wav"), WaitFor({"a_02.wav"}), LetEnd("a_02.wav")}, kF,
       {"a_01.wav", "a_02.wav"}, {}, "a_01.wav", 2},
      {"two workers", 2, false, "a_02.wav", false, {WaitFor({"a_01.wav", "a_02.wav"}), LetEnd("a_02.wav")}, kF,
       {"a_02.wav"}, {}, "a_02.wav", 2},
      {"three workers, one finished before", 3, false, "a_02.wav", false,
       {WaitFor({"a_01.wav", "a_02.wav", "b.wav"}), LetEnd("b.wav"), WaitFor({"a_01.wav", "a_02.wav", "c.wav"}),
        LetEnd("a_02.wav")},
       kF, {"a_02.wav", "b.wav"}, {1}, "a_02.wav", 4},
      {"the last track", 3, false, "c.wav", false,
       {WaitFor({"a_01.wav", "a_02.wav", "b.wav"}), LetEnd("b.wav"), WaitFor({"a_01.wav", "a_02.wav", "c.wav"}),
        LetEnd("c.wav")},
       kF, {"b.wav", "c.wav"}, {1}, "b.wav", 4},
      // A conversion is no recording: it runs to its end, and its MP3 stays.
      {"while another converts", 2, true, "a_02.wav", false,
       {WaitFor({"a_01.wav", "a_02.wav"}), LetEnd("a_01.wav"), WaitFor({"a_01.mp3", "a_02.wav"}), LetEnd("a_02.wav"),
        WaitFor({"a_01.mp3"}), LetEnd("a_01.mp3")},
       kF, {"a_01.mp3", "a_02.wav"}, {}, "a_01.mp3", 2},
      // A voice the platform could not stop ends whole: it stays, handed to no output.
      {"others not stopped", 2, true, "a_02.wav", true,
       {WaitFor({"a_01.wav", "a_02.wav"}), LetEnd("a_02.wav"), WaitFor({"a_01.wav"}), LetEnd("a_01.wav")}, kF,
       {"a_01.wav", "a_02.wav"}, {}, "a_01.wav", 2},
  };
  for (const Scenario& c : cases) Play(c);
}

}  // namespace
