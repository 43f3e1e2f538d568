// Decoding with a character set on POSIX systems: iconv.
#include <orvanta/header.h>
#include <orvanta/text.h>

#include "decode.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <memory>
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

}  // namespace

std::u16string DecodeBytes(std::string_view bytes, const std::string& charset) {
  if (bytes.empty()) return {};
  // Only a character set the system does not know falls back to ASCII; a converter that cannot
  // be had for want of memory must not quietly turn the text into U+FFFD. The C library reports
  // some such failures as an unknown character set too, and when its table of converters could
  // not be loaded it keeps saying so: the answer is believed when a second attempt gives it
  // again and a converter every system has can still be had.
  const auto failed = reinterpret_cast<iconv_t>(-1);
  iconv_t opened = iconv_open(Utf16Native(), charset.c_str());
  if (opened == failed && errno == EINVAL) opened = iconv_open(Utf16Native(), charset.c_str());
  if (opened == failed) {
    if (errno != EINVAL) throw EOutOfMemory();
    const iconv_t probe = iconv_open(Utf16Native(), "ASCII");
    if (probe == failed) throw EOutOfMemory();
    iconv_close(probe);
    return DecodeAscii(bytes);
  }
  const IconvHandle cd(opened);

  std::u16string out;
  // Each input byte gives at most two UTF-16 code units (or one U+FFFD).
  std::u16string chunk(bytes.size() * 2 + 4, u'\0');
  auto* in = const_cast<char*>(bytes.data());  // iconv's interface is not const-correct
  std::size_t in_left = bytes.size();
  while (in_left > 0) {
    auto* out_ptr = reinterpret_cast<char*>(chunk.data());
    std::size_t out_left = chunk.size() * sizeof(char16_t);
    const std::size_t result = iconv(cd.get(), &in, &in_left, &out_ptr, &out_left);
    const int error = errno;
    out.append(chunk.data(),
               (chunk.size() * sizeof(char16_t) - out_left) / sizeof(char16_t));
    if (result != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) continue;
    // An undecodable sequence (EILSEQ) or one cut off by the end (EINVAL) renders as U+FFFD.
    out.push_back(kReplacement);
    if (error == EINVAL) break;
    ++in;
    --in_left;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace orvanta
