// Writes code-pages.bin: how MultiByteToWideChar decodes every byte and every double-byte pair
// of each code page that the locale rule can pick (README.md beside this file has the format).
// Run under Wine by scripts/code-page-table.
#include "code_page.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The one UTF-16 code unit that the bytes decode to; exits when they give another count, which
// the file's format cannot hold.
std::uint16_t DecodeOne(unsigned code_page, const char* bytes, int size) {
  wchar_t out[4] = {};
  const int got = ::MultiByteToWideChar(code_page, 0, bytes, size, out, 4);
  if (got != 1) {
    std::fprintf(stderr, "code page %u: %d bytes give %d units\n", code_page, size, got);
    std::exit(1);
  }
  return static_cast<std::uint16_t>(out[0]);
}

void Put(std::vector<unsigned char>& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  std::vector<unsigned char> out;
  for (const unsigned code_page : orvanta::LocaleCodePages()) {
    CPINFOEXW info{};
    if (!::GetCPInfoExW(code_page, 0, &info)) {
      std::fprintf(stderr, "code page %u: not on this system\n", code_page);
      return 1;
    }
    std::vector<unsigned> leads;
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
      for (unsigned b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) leads.push_back(b);
    }
    Put(out, code_page);
    Put(out, static_cast<unsigned>(leads.size()));
    for (unsigned b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      Put(out, DecodeOne(code_page, &byte, 1));
    }
    for (const unsigned lead : leads) {
      Put(out, lead);
      Put(out, 0);  // a lead byte before a NUL is decoded alone
      for (unsigned trail = 1; trail < 256; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        Put(out, DecodeOne(code_page, pair, 2));
      }
    }
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
