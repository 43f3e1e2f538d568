// The exceptions' texts: made at run time, or fixed in the program's constant data.
#include <orvanta/header.h>
#include <orvanta/text.h>

#include <memory>
#include <string>

namespace orvanta {

namespace {

constexpr std::u16string_view kOutOfMemoryMessage = u"メモリが足りません";

// The UTF-8 form of a text of the Basic Multilingual Plane without surrogates, NUL-terminated,
// made by the compiler.
template <std::size_t kUnits>
struct ConstantUtf8 {
  char bytes[3 * kUnits + 1] = {};

  explicit consteval ConstantUtf8(std::u16string_view text) {
    std::size_t n = 0;
    for (const char16_t c : text) {
      if (c >= 0xD800 && c <= 0xDFFF) throw "not a text of the Basic Multilingual Plane";
      if (c < 0x80) {
        bytes[n++] = static_cast<char>(c);
      } else if (c < 0x800) {
        bytes[n++] = static_cast<char>(0xC0 | (c >> 6));
        bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        bytes[n++] = static_cast<char>(0xE0 | (c >> 12));
        bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  }
};

constexpr ConstantUtf8<kOutOfMemoryMessage.size()> kOutOfMemoryUtf8(kOutOfMemoryMessage);

// A C string ends at its first NUL: what() shows a NUL as U+FFFD and keeps what follows.
std::string NulFreeUtf8(std::u16string_view message) {
  std::string utf8 = ToUtf8(message);
  for (std::size_t at = 0; (at = utf8.find('\0', at)) != std::string::npos;) {
    utf8.replace(at, 1, "\xEF\xBF\xBD");
  }
  return utf8;
}

}  // namespace

Exception::Exception(std::u16string message)
    : texts_([&message] {
        // The texts of a message made at run time, with the storage their views point into.
        struct OwnedTexts : Texts {
          OwnedTexts(std::u16string text, std::string text_utf8)
              : Texts{}, storage(std::move(text)), storageUtf8(std::move(text_utf8)) {
            message = storage;
            utf8 = storageUtf8.c_str();
          }
          OwnedTexts(const OwnedTexts&) = delete;
          OwnedTexts& operator=(const OwnedTexts&) = delete;

          std::u16string storage;
          std::string storageUtf8;
        };
        std::string utf8 = NulFreeUtf8(message);
        return std::shared_ptr<const Texts>(
            std::make_shared<const OwnedTexts>(std::move(message), std::move(utf8)));
      }()) {}

// Both forms live in the program's constant data: making them takes no memory, neither when the
// exception is raised nor when the program starts.
constinit const Exception::Texts EOutOfMemory::kTexts{kOutOfMemoryMessage, kOutOfMemoryUtf8.bytes};

// A shared pointer that owns nothing and points at the fixed texts takes no memory.
EOutOfMemory::EOutOfMemory() noexcept
    : Exception(std::shared_ptr<const Texts>(std::shared_ptr<const Texts>(), &kTexts)) {}

}  // namespace orvanta
