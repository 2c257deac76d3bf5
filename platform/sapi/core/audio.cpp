#include "audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sapi {
namespace {

constexpr double kPi = 3.14159265358979323846;

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

}  // namespace

bool IsToneSilent(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000;
}

std::vector<uint8_t> WavHeader(const PcmFormat& f, uint32_t data_bytes) {
  std::vector<uint8_t> h;
  h.reserve(kWavHeaderSize);
  h.insert(h.end(), {'R', 'I', 'F', 'F'});
  Put32(h, static_cast<uint32_t>(kWavHeaderSize - 8 + data_bytes));
  h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(h, 18);
  Put16(h, 1);
  Put16(h, f.channels);
  Put32(h, f.sample_rate);
  Put32(h, f.BytesPerSecond());
  Put16(h, f.BlockAlign());
  Put16(h, f.bits);
  Put16(h, 0);
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  Put32(h, data_bytes);
  return h;
}

std::optional<WavView> ParseWav(const uint8_t* b, size_t size) {
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) return std::nullopt;
  WavView v;
  bool have_fmt = false;
  size_t p = 12;
  while (p + 8 <= size) {
    uint32_t len = Get32(b + p + 4);
    const uint8_t* body = b + p + 8;
    size_t avail = size - (p + 8);
    if (std::memcmp(b + p, "fmt ", 4) == 0) {
      if (len < 16 || avail < 16) return std::nullopt;
      if (Get16(body) != 1) return std::nullopt;  // PCM only
      v.format.channels = static_cast<uint16_t>(Get16(body + 2));
      v.format.sample_rate = Get32(body + 4);
      v.format.bits = static_cast<uint16_t>(Get16(body + 14));
      have_fmt = true;
    } else if (std::memcmp(b + p, "data", 4) == 0) {
      if (!have_fmt || !v.format.Valid()) return std::nullopt;
      v.data = body;
      v.size = std::min<size_t>(len, avail);
      v.size -= v.size % v.format.BlockAlign();
      return v;
    }
    if (len > avail) break;
    p += 8 + len + (len & 1);
  }
  return std::nullopt;
}

std::vector<float> DecodeMono(const WavView& w) {
  std::vector<float> out;
  size_t step = w.format.BlockAlign();
  if (!step) return out;
  out.reserve(w.size / step);
  for (size_t i = 0; i + step <= w.size; i += step) {
    if (w.format.bits == 8) {
      out.push_back((static_cast<int>(w.data[i]) - 128) / 128.0f);
    } else {
      int16_t s = static_cast<int16_t>(Get16(w.data + i));
      out.push_back(s / 32768.0f);
    }
  }
  return out;
}

std::vector<float> Resample(const std::vector<float>& in, uint32_t from, uint32_t to) {
  if (from == to || in.empty() || from == 0 || to == 0) return in;
  const double ratio = static_cast<double>(to) / from;
  // Cut-off just under the lower Nyquist frequency, in input samples.
  const double cutoff = std::min(1.0, ratio) * 0.92;
  const int half = static_cast<int>(std::ceil(8.0 / cutoff));
  // The Hann-windowed sinc, tabulated: evaluating sin and cos per tap made a long
  // recording spend more time here than in synthesis.
  constexpr int kSteps = 256;
  std::vector<float> table(static_cast<size_t>(half * kSteps + 2));
  for (size_t i = 0; i < table.size(); ++i) {
    double x = static_cast<double>(i) / kSteps;
    double arg = kPi * x * cutoff;
    double sinc = x < 1e-9 ? 1.0 : std::sin(arg) / arg;
    double win = x >= half ? 0.0 : 0.5 + 0.5 * std::cos(kPi * x / half);
    table[i] = static_cast<float>(sinc * win);
  }
  auto kernel = [&](double x) {
    double pos = std::fabs(x) * kSteps;
    size_t i = static_cast<size_t>(pos);
    if (i + 1 >= table.size()) return 0.0;
    double frac = pos - static_cast<double>(i);
    return table[i] + (table[i + 1] - table[i]) * frac;
  };
  const size_t out_len = static_cast<size_t>(std::floor(static_cast<double>(in.size()) * ratio));
  std::vector<float> out(out_len);
  const long n_in = static_cast<long>(in.size());
  for (size_t j = 0; j < out_len; ++j) {
    double centre = static_cast<double>(j) / ratio;
    long first = static_cast<long>(std::floor(centre)) - half + 1;
    double acc = 0, wsum = 0;
    for (long k = first; k < first + 2 * half; ++k) {
      double w = kernel(centre - static_cast<double>(k));
      wsum += w;
      if (k >= 0 && k < n_in) acc += w * in[static_cast<size_t>(k)];
    }
    out[j] = static_cast<float>(wsum != 0 ? acc / wsum : 0);
  }
  return out;
}

std::vector<uint8_t> EncodePcm(const std::vector<float>& mono, const PcmFormat& f) {
  std::vector<uint8_t> out;
  out.reserve(mono.size() * f.BlockAlign());
  for (float s : mono) {
    double v = std::max(-1.0, std::min(1.0, static_cast<double>(s)));
    for (int c = 0; c < f.channels; ++c) {
      if (f.bits == 8) {
        out.push_back(static_cast<uint8_t>(std::lround(std::min(255.0, 128.0 + v * 128.0))));
      } else {
        long x = std::lround(std::min(32767.0, v * 32768.0));
        uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(x));
        out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
      }
    }
  }
  return out;
}

double ToneCharMs(int rate) {
  rate = std::max(-10, std::min(10, rate));
  return kToneCharMs * std::pow(3.0, -rate / 10.0);
}

double ToneFrequency(double base_hz, int pitch) {
  pitch = std::max(-10, std::min(10, pitch));
  return base_hz * std::pow(2.0, pitch / 12.0);
}

double ToneAmplitude(int volume) {
  volume = std::max(0, std::min(100, volume));
  return kToneFullAmplitude * volume / 100.0;
}

namespace {
// The second half of a surrogate pair belongs to the character its first half began.
bool BeginsToneCharacter(char16_t c) { return !IsToneSilent(c) && !(c >= 0xDC00 && c <= 0xDFFF); }
}  // namespace

size_t CountToneCharacters(std::u16string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), BeginsToneCharacter));
}

std::vector<size_t> ToneCharacterStarts(std::u16string_view text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i)
    if (BeginsToneCharacter(text[i])) starts.push_back(i);
  return starts;
}

std::vector<float> Silence(int ms, uint32_t rate) {
  return std::vector<float>(static_cast<size_t>(std::llround(static_cast<double>(ms) * rate / 1000.0)), 0.0f);
}

std::vector<float> ToneSegment(std::u16string_view text, const ToneParams& p, uint32_t rate) {
  size_t chars = CountToneCharacters(text);
  if (chars == 0) return {};
  const size_t per_char = static_cast<size_t>(std::llround(ToneCharMs(p.rate) * rate / 1000.0));
  const size_t tone_len = per_char * chars;
  const double f = ToneFrequency(p.base_hz, p.pitch);
  const double a = ToneAmplitude(p.volume);
  std::vector<float> out = Silence(kToneGapMs, rate);
  out.insert(out.begin(), tone_len, 0.0f);
  const double step = 2 * kPi * f / rate;
  for (size_t i = 0; i < tone_len; ++i) out[i] = static_cast<float>(a * std::sin(step * static_cast<double>(i)));
  return out;
}

}  // namespace sapi
