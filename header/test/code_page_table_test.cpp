// Every byte and every two-byte string of each code page the locale rule picks decodes as
// Windows' MultiByteToWideChar does, as recorded in header/data/code-pages.bin: on Linux through
// the library's own decoding, on Windows through the system's. Longer strings hold the recorded
// rule of how the bytes are taken, lead byte by lead byte.
#include "code_page.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

namespace orvanta {
namespace {

// One code page of the recorded file (format: header/data/README.md).
struct RecordedCodePage {
  std::vector<char16_t> singles;                     // 256 units
  std::map<unsigned char, std::vector<char16_t>> pairs;  // lead byte -> 256 units

  // The recorded rule: a lead byte and a following byte other than NUL decode as a pair; every
  // other byte, a lead byte at the end or before NUL too, decodes alone.
  std::u16string Decode(std::string_view bytes) const {
    std::u16string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      const auto row = pairs.find(byte);
      if (row != pairs.end() && i + 1 < bytes.size() && bytes[i + 1] != '\0') {
        out.push_back(row->second[static_cast<unsigned char>(bytes[++i])]);
      } else {
        out.push_back(singles[byte]);
      }
    }
    return out;
  }
};

const std::map<unsigned, RecordedCodePage>& Recorded() {
  static const std::map<unsigned, RecordedCodePage> recorded = [] {
    std::ifstream file(ORVANTA_CODE_PAGES_FILE, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::map<unsigned, RecordedCodePage> pages;
    std::size_t at = 0;
    auto unit = [&]() -> char16_t {
      if (at + 2 > bytes.size()) throw std::runtime_error("the table ends inside a section");
      const auto low = static_cast<unsigned char>(bytes[at]);
      const auto high = static_cast<unsigned char>(bytes[at + 1]);
      at += 2;
      return static_cast<char16_t>(low | (high << 8));
    };
    auto units = [&](std::size_t count) {
      std::vector<char16_t> out;
      for (std::size_t i = 0; i < count; ++i) out.push_back(unit());
      return out;
    };
    while (at < bytes.size()) {
      const unsigned code_page = unit();
      const unsigned leads = unit();
      RecordedCodePage& page = pages[code_page];
      page.singles = units(256);
      for (unsigned i = 0; i < leads; ++i) {
        const auto lead = static_cast<unsigned char>(unit());
        page.pairs[lead] = units(256);
      }
    }
    return pages;
  }();
  return recorded;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  char piece[4];
  for (const char c : bytes) {
    std::snprintf(piece, sizeof piece, "%02X ", static_cast<unsigned char>(c));
    out += piece;
  }
  return out;
}

std::string Units(std::u16string_view text) {
  std::string out;
  char piece[6];
  for (const char16_t c : text) {
    std::snprintf(piece, sizeof piece, "%04X ", static_cast<unsigned>(c));
    out += piece;
  }
  return out;
}

// Decodes each string and reports the first few that differ from the record, with how many did.
void ExpectRecorded(unsigned code_page, const std::vector<std::string>& strings) {
  const RecordedCodePage& page = Recorded().at(code_page);
  const std::string charset = "CP" + std::to_string(code_page);
  std::size_t differing = 0;
  std::ostringstream shown;
  for (const std::string& bytes : strings) {
    const std::u16string got = DecodeBytes(bytes, charset);
    const std::u16string expected = page.Decode(bytes);
    if (got == expected) continue;
    if (++differing <= 8) {
      shown << "\n  " << Hex(bytes) << "-> " << Units(got) << "instead of " << Units(expected);
    }
  }
  EXPECT_EQ(differing, 0u) << "code page " << code_page << ":" << shown.str();
}

TEST(CodePageTable, HoldsEveryCodePageTheLocaleRulePicks) {
  std::vector<unsigned> recorded;
  for (const auto& [code_page, page] : Recorded()) recorded.push_back(code_page);
  EXPECT_EQ(recorded, LocaleCodePages());
}

TEST(CodePageTable, EveryByteAndEveryTwoByteStringDecodesAsRecorded) {
  ASSERT_FALSE(Recorded().empty());
  std::vector<std::string> strings;
  for (unsigned first = 0; first < 256; ++first) {
    strings.push_back(std::string(1, static_cast<char>(first)));
    for (unsigned second = 0; second < 256; ++second) {
      strings.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  for (const auto& [code_page, page] : Recorded()) ExpectRecorded(code_page, strings);
}

TEST(CodePageTable, LongerStringsAreTakenLeadByteByLeadByte) {
  // Runs of lead bytes, NULs and trail bytes, where taking a pair at the wrong byte shows.
  std::mt19937 random(27);
  for (const auto& [code_page, page] : Recorded()) {
    std::vector<unsigned char> choices = {0x00, 0x20, 0x40, 0x7F, 0x80, 0xA0, 0xFF};
    for (const auto& [lead, row] : page.pairs) choices.push_back(lead);
    std::vector<std::string> strings;
    for (int n = 0; n < 4000; ++n) {
      std::string bytes(1 + random() % 9, '\0');
      for (char& c : bytes) {
        c = static_cast<char>(random() % 2 == 0 ? choices[random() % choices.size()] : random() % 256);
      }
      strings.push_back(bytes);
    }
    ExpectRecorded(code_page, strings);
  }
}

}  // namespace
}  // namespace orvanta
