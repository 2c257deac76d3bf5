#include "wave_probe.h"

#include <algorithm>
#include <cmath>

#include "scoped_win.h"
#include "test_files.h"

namespace probe {
namespace {
uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }
}  // namespace

WaveFile Read(const std::wstring& path) {
  WaveFile w;
  std::string raw = ReadText(path);
  w.bytes.assign(raw.begin(), raw.end());
  const auto& b = w.bytes;
  if (b.size() < 46 || raw.compare(0, 4, "RIFF") != 0 || raw.compare(8, 8, "WAVEfmt ") != 0) return w;
  w.riff_size = U32(b, 4);
  w.fmt_size = U32(b, 16);
  w.tag = static_cast<uint16_t>(U16(b, 20));
  w.channels = static_cast<uint16_t>(U16(b, 22));
  w.rate = U32(b, 24);
  w.bytes_per_second = U32(b, 28);
  w.block_align = static_cast<uint16_t>(U16(b, 32));
  w.bits = static_cast<uint16_t>(U16(b, 34));
  w.extra = static_cast<uint16_t>(U16(b, 36));
  if (raw.compare(38, 4, "data") != 0 || w.block_align == 0) return w;
  w.data_size = U32(b, 42);
  size_t end = std::min<size_t>(b.size(), 46 + size_t(w.data_size));
  for (size_t i = 46; i + w.block_align <= end; i += w.block_align) {
    if (w.bits == 8) w.mono.push_back((static_cast<int>(b[i]) - 128) / 128.0f);
    else w.mono.push_back(static_cast<int16_t>(U16(b, i)) / 32768.0f);
  }
  w.ok = true;
  return w;
}

std::vector<Run> Runs(const std::vector<float>& s, uint32_t rate) {
  std::vector<Run> runs;
  const size_t quiet_needed = std::max<size_t>(1, rate / 200);  // 5 ms
  const float threshold = 0.004f;  // under one step of 8-bit samples
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::fabs(s[i]) < threshold) ++i;
    if (i >= s.size()) break;
    size_t start = i, last_loud = i, quiet = 0;
    for (; i < s.size(); ++i) {
      if (std::fabs(s[i]) >= threshold) {
        last_loud = i;
        quiet = 0;
      } else if (++quiet >= quiet_needed) {
        break;
      }
    }
    Run r;
    // A tone starts at phase 0: include the silent-looking first sample of the sine.
    r.start = start > 0 ? start - 1 : 0;
    r.length = last_loud + 1 - r.start;
    size_t first = 0, last = 0, crossings = 0;
    for (size_t k = r.start + 1; k < r.start + r.length; ++k) {
      r.peak = std::max(r.peak, static_cast<double>(std::fabs(s[k])));
      if (s[k - 1] < 0 && s[k] >= 0) {
        if (!crossings) first = k;
        last = k;
        ++crossings;
      }
    }
    if (crossings >= 2) r.hz = static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
    runs.push_back(r);
  }
  return runs;
}

double Rms(const std::vector<float>& s) {
  double acc = 0;
  for (float x : s) acc += static_cast<double>(x) * x;
  return s.empty() ? 0 : std::sqrt(acc / static_cast<double>(s.size()));
}

std::wstring TempPath(const std::wstring& name) {
  wchar_t dir[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, dir);
  std::wstring d = std::wstring(dir) + L"recitara-hfspeech-test\\";
  CreateDirectoryW(d.c_str(), nullptr);
  return d + name;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadText(const std::wstring& path) { return testfiles::ReadWholeFile(path); }

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  scoped::FileHandle f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD done = 0;
  return f && WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find('\n', p);
    std::string line = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return out;
}

}  // namespace probe
