// Sample arithmetic of the stand-in voice: PCM formats, wave files, resampling, the tone
// voices. Portable and unit-tested natively.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sapi {

// The PCM part of a WAVEFORMATEX.
struct PcmFormat {
  uint32_t sample_rate = 0;
  uint16_t bits = 0;      // 8 (unsigned) or 16 (signed little-endian)
  uint16_t channels = 0;  // 1 or 2

  uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * (bits / 8)); }
  uint32_t BytesPerSecond() const { return sample_rate * BlockAlign(); }
  bool Valid() const {
    return (bits == 8 || bits == 16) && (channels == 1 || channels == 2) &&
           sample_rate >= 1000 && sample_rate <= 384000;
  }
  bool operator==(const PcmFormat& o) const {
    return sample_rate == o.sample_rate && bits == o.bits && channels == o.channels;
  }
};

// Size of the RIFF header written before the samples: RIFF, an 18-byte "fmt " chunk (the
// WAVEFORMATEX with its extra-size field, as SAPI writes it) and the "data" chunk header.
constexpr size_t kWavHeaderSize = 46;

// The header for `data_bytes` bytes of samples in `format`.
std::vector<uint8_t> WavHeader(const PcmFormat& format, uint32_t data_bytes);

struct WavView {
  PcmFormat format;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Finds the fmt and data chunks of a PCM wave file in memory. A data chunk whose size runs
// past the end of the file (an unfinished file) is cut to what is there.
std::optional<WavView> ParseWav(const uint8_t* bytes, size_t size);

// Mono samples in [-1, 1] from the first channel of 8- or 16-bit PCM.
std::vector<float> DecodeMono(const WavView& wav);

// Changes the sample rate with a windowed-sinc low-pass, so that going down from the
// synthesiser's 48 kHz to 8 kHz does not fold high frequencies back into speech.
std::vector<float> Resample(const std::vector<float>& in, uint32_t from_rate, uint32_t to_rate);

// Mono float samples to PCM bytes in `format`: clipped, 8-bit offset by 128, the same
// sample on every channel.
std::vector<uint8_t> EncodePcm(const std::vector<float>& mono, const PcmFormat& format);

// The tone voices. Every character that is not white space sounds for CharMs(rate) ms;
// the frequency is base_hz * 2^(pitch/12); the peak amplitude is 0.5 * volume / 100 of full
// scale. Generated directly at the output rate so that a test measures exact values.
struct ToneParams {
  double base_hz = 400.0;
  int volume = 100;  // 0..100, already combined with the markup's percentage
  int rate = 0;      // -10..10
  int pitch = 0;     // -10..10
};

constexpr double kToneCharMs = 60.0;
constexpr int kToneGapMs = 100;  // silence after every spoken segment
constexpr double kToneFullAmplitude = 0.5;

double ToneCharMs(int rate);
double ToneFrequency(double base_hz, int pitch);
double ToneAmplitude(int volume);
size_t CountToneCharacters(std::u16string_view text);
// White space, which the tone voices pass over without a sound.
bool IsToneSilent(char16_t c);
// Where in the text (UTF-16 units) each sounding character begins, in order: the place a
// bookmark in the text is reached is the first of these at or after it.
std::vector<size_t> ToneCharacterStarts(std::u16string_view text);

// The samples of one segment: the tone, then the gap. Empty when the text holds only
// white space (nothing to say, no gap either).
std::vector<float> ToneSegment(std::u16string_view text, const ToneParams& p, uint32_t sample_rate);

std::vector<float> Silence(int ms, uint32_t sample_rate);

// Sample rate of the stand-in's own output when there is no stream: the sound device.
constexpr uint32_t kDeviceRate = 22050;

}  // namespace sapi
