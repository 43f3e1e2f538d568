// The POSIX locale: the user's locale, the system's error texts in its language, and the code
// page headers are decoded with.
#include "os.h"

#include "code_page.h"
#include "decode.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace orvanta::os {
namespace {

struct LocaleDeleter {
  void operator()(locale_t locale) const { freelocale(locale); }
};
using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleDeleter>;

// Returns the locale name the environment gives for the category, as the C library picks it.
const char* LocaleName(const char* category) {
  for (const char* variable : {"LC_ALL", category, "LANG"}) {
    const char* name = std::getenv(variable);
    if (name != nullptr && *name != '\0') return name;
  }
  return "C";
}

// Returns true when the locale is on the system, looked up where the C library keeps locales:
// a folder of its own, or its name in the locale archive. Takes no memory, for it is asked
// when memory may have run out.
bool LocaleOnSystem(const char* name) {
  if (std::getenv("LOCPATH") != nullptr) return false;  // elsewhere: not ours to guess
  if (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return false;
  // The character set part as the C library spells it in file names: "UTF-8" is "utf8".
  char normal[256] = {};
  std::size_t length = 0;
  bool in_codeset = false;
  for (const char* c = name; *c != '\0' && length + 1 < sizeof normal; ++c) {
    if (*c == '.') in_codeset = true;
    if (*c == '@') in_codeset = false;
    if (!in_codeset || *c == '.') {
      normal[length++] = *c;
    } else if (std::isalnum(static_cast<unsigned char>(*c))) {
      normal[length++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
  }
  char path[512];
  struct stat info {};
  for (const char* candidate : {name, static_cast<const char*>(normal)}) {
    std::snprintf(path, sizeof path, "/usr/lib/locale/%s/LC_CTYPE", candidate);
    if (::stat(path, &info) == 0) return true;
  }
  // The archive holds each name between NULs.
  const int fd = ::open("/usr/lib/locale/locale-archive", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char wanted[258] = {};
  const int wanted_length = std::snprintf(wanted, sizeof wanted, "%c%s%c", '\0', normal, '\0');
  const auto size = static_cast<std::size_t>(wanted_length);
  char buffer[8192];
  std::size_t kept = 0;
  bool found = false;
  for (ssize_t got; !found && (got = ::read(fd, buffer + kept, sizeof buffer - kept)) > 0;) {
    const std::size_t filled = kept + static_cast<std::size_t>(got);
    found = ::memmem(buffer, filled, wanted, size) != nullptr;
    kept = std::min(filled, size - 1);  // a name may straddle two reads
    std::memmove(buffer, buffer + filled - kept, kept);
  }
  ::close(fd);
  return found;
}

// Returns true when the error, or a descriptor that cannot be had now, says that the process or
// the system has run out of descriptors.
bool ShortOfDescriptors(int error) {
  if (error == EMFILE || error == ENFILE) return true;
  const int probe = ::open("/", O_PATH | O_CLOEXEC);
  if (probe >= 0) {
    ::close(probe);
    return false;
  }
  return errno == EMFILE || errno == ENFILE;
}

// Returns the user's locale, or nothing when the environment names none that the system has,
// or when it cannot be loaded for another reason than memory.
// A locale that cannot be loaded for want of memory must not quietly give the C locale's texts
// instead, but the C library reports some such failures as a missing locale (and remembers
// them): when it says so of a locale that is on the system, throws EOutOfMemory.
LocaleHandle UserLocale(int mask, const char* category) {
  errno = 0;
  LocaleHandle locale(newlocale(mask, "", locale_t{}));
  if (locale) return locale;
  const int first_error = errno;
  locale.reset(newlocale(mask, "", locale_t{}));
  if (locale) return locale;
  const int error = errno;
  // A load that failed for want of descriptors falls back like a missing locale; the C library
  // then fails again at every later load without saying why, so that is remembered here.
  static std::atomic<bool> short_of_descriptors{false};
  if (first_error != ENOMEM && error != ENOMEM &&
      (short_of_descriptors.load() || ShortOfDescriptors(first_error) || ShortOfDescriptors(error))) {
    short_of_descriptors.store(true);
    return nullptr;
  }
  if (error == ENOMEM || first_error == ENOMEM || LocaleOnSystem(LocaleName(category))) {
    throw EOutOfMemory();
  }
  return nullptr;
}

}  // namespace

std::u16string ErrorText(int error) {
  if (const LocaleHandle locale = UserLocale(LC_ALL_MASK, "LC_MESSAGES")) {
    const char* text = ::strerror_l(error, locale.get());
    // The untranslated text comes back when the locale has no translation, and also when the
    // translations could not be loaded for want of memory: one more attempt tells them apart.
    if (text == ::strerrordesc_np(error)) text = ::strerror_l(error, locale.get());
    return DecodeBytes(text, ::nl_langinfo_l(CODESET, locale.get()));
  }
  const char* text = ::strerrordesc_np(error);
  return PathFromNative(text != nullptr ? text : "Unknown error");
}

}  // namespace orvanta::os

namespace orvanta {

namespace {

struct CodePageChoice {
  std::string charset;  // empty while the locale's character set is put off (NamesUtf8)
  bool settingIgnored = false;
};

// Returns true when the locale name's character set part ("C.UTF-8", "hi_IN.utf8@x") is UTF-8
// as the C library compares them: letters and digits only, in any case. Such a locale loads as
// UTF-8 or not at all, and then falls back to ASCII; either decodes ASCII as itself.
bool NamesUtf8(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string normal;
  for (const char c : codeset) {
    if (std::isalnum(static_cast<unsigned char>(c))) normal += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return normal == "utf8";
}

// Returns true when the character set decodes every ASCII byte as itself, as the line rule
// and the prefixes need.
bool ExtendsAscii(const std::string& charset) {
  if (!KnowsCharset(charset)) return false;
  std::string ascii(128, '\0');
  std::u16string expected(128, u'\0');
  for (std::size_t i = 0; i < 128; ++i) {
    ascii[i] = static_cast<char>(i);
    expected[i] = static_cast<char16_t>(i);
  }
  return DecodeBytes(ascii, charset) == expected;
}

// Linux has no ANSI code page. Headers come from Windows programs, which write them in the
// code page of their system's language: the code page Windows gives the user's language
// stands for it, as Wine gives it to Windows programs. The C locale names no language and
// keeps its own character set, as does a language Windows writes in Unicode only.
const CodePageChoice& ChosenCodePage() {
  static const CodePageChoice choice = [] {
    CodePageChoice chosen;
    const char* setting = std::getenv(kCodePageVariable);
    if (setting != nullptr && *setting != '\0') {
      if (const std::optional<unsigned> page = ParseCodePage(setting)) {
        chosen.charset = CodePageCharset(*page);
        if (ExtendsAscii(chosen.charset)) return chosen;
      }
      chosen.settingIgnored = true;
    }
    const char* name = os::LocaleName("LC_CTYPE");
    if (const std::optional<unsigned> page = LocaleCodePage(name)) {
      chosen.charset = CodePageCharset(*page);
    } else if (!NamesUtf8(name)) {
      chosen.charset = LocaleCharset();
    }
    // Else loading the locale, the slowest part of a short run's start, waits for the first
    // header that holds more than ASCII.
    return chosen;
  }();
  return choice;
}

}  // namespace

const std::string& LocaleCharset() {
  static const std::string charset = [] {
    if (const auto locale = os::UserLocale(LC_CTYPE_MASK, "LC_CTYPE")) {
      return std::string(::nl_langinfo_l(CODESET, locale.get()));
    }
    return std::string("ANSI_X3.4-1968");
  }();
  return charset;
}

const std::string& AnsiCodePage() {
  const CodePageChoice& choice = ChosenCodePage();
  return choice.charset.empty() ? LocaleCharset() : choice.charset;
}

bool AnsiCodePageDeferred() { return ChosenCodePage().charset.empty(); }

bool CodePageSettingIgnored() { return ChosenCodePage().settingIgnored; }

}  // namespace orvanta
