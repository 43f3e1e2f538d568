// Decoding with a character set on POSIX systems: iconv.
#include <orvanta/header.h>
#include <orvanta/text.h>

#include "code_page_table.h"
#include "decode.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <memory>
#include <string>
#include <type_traits>

namespace orvanta {
namespace {

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

const char* Utf16Native() {
  return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

// Decoding goes to UCS-4 first, which the C library converts to without loading a module; to
// UTF-16, the load of one was a tenth of a short run of orvanta-scan.
const char* Ucs4Native() {
  return std::endian::native == std::endian::little ? "UCS-4LE" : "UCS-4BE";
}

// Opens a converter from the character set. Only a character set the system does not know
// gives nothing, and the caller falls back to ASCII; a converter that cannot be had for want of
// memory must not quietly turn the text into U+FFFD. The C library reports some such failures
// as an unknown character set too, and when its table of converters could not be loaded it
// keeps saying so: the answer is believed when a second attempt gives it again and a converter
// every system has, one that needs that table, can still be had.
IconvHandle OpenConverter(const char* target, const std::string& charset) {
  const auto failed = reinterpret_cast<iconv_t>(-1);
  iconv_t opened = iconv_open(target, charset.c_str());
  if (opened == failed && errno == EINVAL) opened = iconv_open(target, charset.c_str());
  if (opened == failed) {
    if (errno != EINVAL) throw EOutOfMemory();
    const iconv_t probe = iconv_open(Utf16Native(), "ASCII");
    if (probe == failed) throw EOutOfMemory();
    iconv_close(probe);
    return nullptr;
  }
  return IconvHandle(opened);
}

// Converts the bytes with `cd` into units of type Unit and appends them to `out` as UTF-16; an
// undecodable sequence (EILSEQ) or one cut off by the end (EINVAL) renders as U+FFFD, and the
// conversion goes on after its first byte. Returns false, leaving `out` unfinished, when UCS-4
// brings a value that has no UTF-16 form: the converter would have refused it in UTF-16.
template <class Unit>
bool Convert(iconv_t cd, std::string_view bytes, std::u16string& out) {
  // Each input byte gives at most two UTF-16 code units, or one code point; a piece that does
  // not fit goes in the next round.
  std::basic_string<Unit> chunk(bytes.size() * (sizeof(Unit) == 2 ? 2 : 1) + 4, Unit{});
  auto* in = const_cast<char*>(bytes.data());  // iconv's interface is not const-correct
  std::size_t in_left = bytes.size();
  while (in_left > 0) {
    auto* out_ptr = reinterpret_cast<char*>(chunk.data());
    std::size_t out_left = chunk.size() * sizeof(Unit);
    const std::size_t result = iconv(cd, &in, &in_left, &out_ptr, &out_left);
    const int error = errno;
    const std::size_t produced = (chunk.size() * sizeof(Unit) - out_left) / sizeof(Unit);
    if constexpr (sizeof(Unit) == 2) {
      out.append(chunk.data(), produced);
    } else {
      for (std::size_t i = 0; i < produced; ++i) {
        const char32_t c = chunk[i];
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        AppendUtf16(out, c);
      }
    }
    if (result != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) continue;
    out.push_back(kReplacement);
    if (error == EINVAL) break;
    ++in;
    --in_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

}  // namespace

namespace {

// Returns the code page of a character set that is decoded as Windows decodes it, from the
// recorded table: iconv's tables of the same names differ in undefined bytes and pairs, and its
// CP1258 composes accents that Windows leaves apart.
std::optional<unsigned> TableCodePage(std::string_view charset) {
  const std::optional<unsigned> code_page = CharsetCodePage(charset);
  if (code_page && HasCodePageTable(*code_page)) return code_page;
  return std::nullopt;
}

}  // namespace

bool KnowsCharset(const std::string& charset) {
  return TableCodePage(charset) || OpenConverter(Ucs4Native(), charset) != nullptr;
}

std::u16string DecodeBytes(std::string_view bytes, const std::string& charset) {
  if (bytes.empty()) return {};
  if (const std::optional<unsigned> code_page = TableCodePage(charset)) {
    return DecodeWithCodePageTable(*code_page, bytes);
  }
  {
    const IconvHandle cd = OpenConverter(Ucs4Native(), charset);
    if (!cd) return DecodeAscii(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    if (Convert<char32_t>(cd.get(), bytes, out)) return out;
  }
  // A value beyond UTF-16, such as an over-long UTF-8 form read as one: the UTF-16 converter's
  // own rendering, byte by byte.
  const IconvHandle cd = OpenConverter(Utf16Native(), charset);
  if (!cd) return DecodeAscii(bytes);
  std::u16string out;
  Convert<char16_t>(cd.get(), bytes, out);
  return out;
}

}  // namespace orvanta
