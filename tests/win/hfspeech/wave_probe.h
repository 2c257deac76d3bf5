// Reads a recording the way a test must: raw header fields, and the tone runs of the test voices.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace probe {

struct WaveFile {
  bool ok = false;
  std::vector<uint8_t> bytes;
  // Header fields read straight from their offsets (46-byte header with an 18-byte fmt chunk).
  uint32_t riff_size = 0, fmt_size = 0, data_size = 0;
  uint16_t tag = 0, channels = 0, block_align = 0, bits = 0, extra = 0;
  uint32_t rate = 0, bytes_per_second = 0;
  std::vector<float> mono;  // first channel
  double Seconds() const { return rate ? static_cast<double>(mono.size()) / rate : 0; }
};

WaveFile Read(const std::wstring& path);

// A stretch of sound between silences of at least 5 ms.
struct Run {
  size_t start = 0, length = 0;
  double hz = 0, peak = 0;
  double StartMs(uint32_t rate) const { return 1000.0 * static_cast<double>(start) / rate; }
  double Ms(uint32_t rate) const { return 1000.0 * static_cast<double>(length) / rate; }
};
std::vector<Run> Runs(const std::vector<float>& mono, uint32_t rate);

double Rms(const std::vector<float>& mono);

// Helpers for the environment of a test.
std::wstring TempPath(const std::wstring& name);
bool FileExists(const std::wstring& path);
std::string ReadText(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
std::vector<std::string> Lines(const std::string& text);

}  // namespace probe
