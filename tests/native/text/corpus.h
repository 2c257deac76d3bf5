// Generated Japanese text for the detection tests and the benchmarks: runs of hiragana,
// kanji (JIS level 1 and 2, or dense in IBM extension kanji), katakana, punctuation,
// some ASCII and line ends, from a fixed seed.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "text_encoding.h"

namespace corpus {

inline std::vector<char16_t> KanjiOf(int leadFrom, int leadTo) {
  std::vector<char16_t> out;
  for (int lead = leadFrom; lead <= leadTo; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string u = text::SjisToUtf16(code);
      if (u.size() == 1 && u[0] >= 0x4E00 && u[0] <= 0xFA2D) out.push_back(u[0]);
    }
  return out;
}

// About `chars` characters of text.
inline std::u16string Japanese(std::size_t chars, unsigned seed, bool ibmDense = false) {
  static const std::vector<char16_t> level1 = KanjiOf(0x88, 0x98);
  static const std::vector<char16_t> level2 = KanjiOf(0x99, 0xEA);
  static const std::vector<char16_t> ibm = KanjiOf(0xFA, 0xFC);
  static const std::u16string punct = u"、。「」・ー！？（）";
  std::mt19937 rng(seed);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  std::u16string s;
  while (s.size() < chars) {
    const std::size_t kind = pick(20);
    const std::size_t run = 1 + pick(5);
    for (std::size_t k = 0; k < run; ++k) {
      if (kind < 9) s.push_back(static_cast<char16_t>(0x3041 + pick(83)));
      else if (kind < 14) {
        if (ibmDense && pick(2) == 0) s.push_back(ibm[pick(ibm.size())]);
        else s.push_back(pick(5) ? level1[pick(level1.size())] : level2[pick(level2.size())]);
      } else if (kind < 16) s.push_back(static_cast<char16_t>(0x30A1 + pick(86)));
      else if (kind < 18) s.push_back(punct[pick(punct.size())]);
      else if (kind < 19) s.push_back(static_cast<char16_t>(pick(2) ? 'a' + pick(26) : '0' + pick(10)));
      else { s += u"\r\n"; break; }
    }
  }
  s.resize(chars);
  return s;
}

}  // namespace corpus
