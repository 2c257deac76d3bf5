#include "code_page_932.h"

#include <iterator>
#include <iterator>

namespace text {
namespace {

#include "cp932_tables.inc"

int LeadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }

}  // namespace

std::uint16_t SjisCodeOf(char16_t unit) {
  if (unit < 0x80) return unit;
  return kUnicodeToSjis[kUnicodePageIndex[unit >> 8] * 256 + (unit & 0xFF)];
}

char16_t UnicodeOfSjisPair(unsigned char lead, unsigned char trail) {
  return static_cast<char16_t>(kSjisToUnicode[LeadIndex(lead) * kTrailCount + (trail - 0x40)]);
}

BestFitList BestFits() { return {kBestFitUnicode, kBestFitSjis, std::size(kBestFitUnicode)}; }

std::uint16_t SjisOfEucPlane2(unsigned char hi, unsigned char lo) {
  return kEucPlane2ToSjis[(hi - 0xA1) * 94 + (lo - 0xA1)];
}

}  // namespace text
