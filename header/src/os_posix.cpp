// POSIX services of the header scan.
#include "os.h"

#include "code_page.h"
#include "decode.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvanta::os {
namespace {

SystemCalls g_calls{
    [](int folder, const char* path, int flags) { return ::openat(folder, path, flags); },
    [](int fd, struct stat* info) { return ::fstat(fd, info); },
    [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); },
    [](int fd) { return ::close(fd); },
    [](std::size_t size) { return std::malloc(size); },
};

// The error reported for a file that another process holds in a conflicting way.
constexpr int kSharingViolation = EBUSY;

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

// Returns the user's locale, or nothing when the environment names none that the system has.
// A locale that cannot be loaded for want of memory must not quietly give the C locale's texts
// instead, but the C library reports some such failures as a missing locale (and remembers
// them): when it says so of a locale that is on the system, throws EOutOfMemory.
LocaleHandle UserLocale(int mask, const char* category) {
  LocaleHandle locale(newlocale(mask, "", locale_t{}));
  if (!locale) locale.reset(newlocale(mask, "", locale_t{}));
  if (!locale && (errno == ENOMEM || LocaleOnSystem(LocaleName(category)))) {
    throw EOutOfMemory();
  }
  return locale;
}

// Linux has no share modes. Others may read, none may write: a read lease is refused while
// anyone holds the file open for writing, and a shared lock while anyone holds an exclusive
// one. A lease is permitted only on one's own files, or to a privileged process; elsewhere the
// check is skipped without asking. Returns 0 or the error to report.
int CheckSharing(int fd, const struct stat& info) {
  int result;
  do {
    result = ::flock(fd, LOCK_SH | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && errno == EWOULDBLOCK) return kSharingViolation;

  const uid_t user = ::geteuid();
  if (user != info.st_uid && user != 0) return 0;
  // A lease break is signalled to the holder, SIGIO by default, which would end the process;
  // SIGURG is ignored unless handled. The lease is dropped again at once: it is only a probe,
  // and a writer that opened the file while it was held would wait for it.
  ::fcntl(fd, F_SETSIG, SIGURG);
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
  } else if (errno == EAGAIN) {
    return kSharingViolation;
  }
  return 0;
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) g_calls.close(fd);
  }
  int fd;
};

int OpenAt(int folder, const char* path, int flags) {
  int fd;
  do {
    fd = g_calls.openAt(folder, path, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens for reading the regular file that the O_PATH descriptor `named` names. The way through
// /proc reaches that very file whatever has happened to its name since. Without /proc the
// name is opened again and must still be the same file; a rename in that short window can then
// still make the open reach something else, which is refused afterwards.
int OpenRegular(int named, int folder, const std::string& native, const struct stat& expected) {
  constexpr int kFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
  const std::string through_proc = "/proc/self/fd/" + std::to_string(named);
  const int fd = OpenAt(AT_FDCWD, through_proc.c_str(), kFlags);
  if (fd >= 0 || errno != ENOENT) return fd;
  const int again = OpenAt(folder, native.c_str(), kFlags | O_NONBLOCK);
  if (again < 0) return again;
  struct stat info {};
  if (g_calls.fstat(again, &info) != 0 || info.st_dev != expected.st_dev ||
      info.st_ino != expected.st_ino) {
    g_calls.close(again);
    errno = ENXIO;
    return -1;
  }
  return again;
}

}  // namespace

SystemCalls& Calls() { return g_calls; }

ReadOnlyFile::ReadOnlyFile(std::u16string_view path) {
  // A name the file system cannot hold is refused as the system would refuse it.
  const std::optional<std::string> native = NativeFromPath(path);
  if (!native) throw EFOpenError(OpenFailureMessage(path, EILSEQ));
  Open(AT_FDCWD, *native, path);
}

ReadOnlyFile::ReadOnlyFile(int folder, std::string_view name, std::u16string_view shown) {
  Open(folder, std::string(name), shown);
}

void ReadOnlyFile::Open(int folder, const std::string& name, std::u16string_view shown) {
  if (name.empty()) throw EFOpenError(OpenFailureMessage(shown, ENOENT));
  if (name.find('\0') != std::string::npos) throw EFOpenError(OpenFailureMessage(shown, EINVAL));
  // The file's type is known before it is opened for reading: an O_PATH descriptor names the
  // file (following links, as an ordinary open does) without opening it, so a FIFO's waiting
  // writer is not released and a device's open never runs. Only a regular file is then opened,
  // through that descriptor, so nothing can be put in its place in between.
  const Descriptor named(OpenAt(folder, name.c_str(), O_PATH | O_CLOEXEC));
  if (named.fd < 0) {
    const int error = errno;  // read before the exception takes memory, which may set errno
    throw EFOpenError(OpenFailureMessage(shown, error));
  }
  struct stat info {};
  int error = 0;
  if (g_calls.fstat(named.fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    error = ENXIO;  // what open() itself reports for a socket
  } else {
    fd_ = OpenRegular(named.fd, folder, name, info);
    if (fd_ < 0) error = errno;
  }
  if (error == 0) error = CheckSharing(fd_, info);
  if (error != 0) {
    Close();
    throw EFOpenError(OpenFailureMessage(shown, error));
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

void ReadOnlyFile::Close() {
  if (fd_ >= 0) {
    g_calls.close(fd_);  // closing also drops the shared lock
    fd_ = -1;
  }
}

std::size_t ReadOnlyFile::Read(std::byte* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = g_calls.read(fd_, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw EReadError(std::u16string(kReadErrorText));
    return static_cast<std::size_t>(got);
  }
}

std::u16string AbsolutePath(std::u16string_view path) {
  std::u16string full;
  if (path.empty() || path.front() != u'/') {
    std::vector<char> cwd(4096);
    while (::getcwd(cwd.data(), cwd.size()) == nullptr && errno == ERANGE) cwd.resize(cwd.size() * 2);
    full = PathFromNative(cwd.data());
    full += u'/';
  }
  full += path;

  // Lexical normalisation: "." and empty segments go, ".." drops the segment before it.
  std::vector<std::u16string_view> segments;
  const std::u16string_view view(full);
  for (std::size_t pos = 0; pos <= view.size();) {
    const std::size_t end = std::min(view.find(u'/', pos), view.size());
    const std::u16string_view segment = view.substr(pos, end - pos);
    if (segment == u"..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != u".") {
      segments.push_back(segment);
    }
    pos = end + 1;
  }
  std::u16string result;
  for (const std::u16string_view segment : segments) {
    result += u'/';
    result += segment;
  }
  if (result.empty() || (view.size() > 1 && view.back() == u'/')) result += u'/';
  return result;
}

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
  std::string charset;
  bool settingIgnored = false;
};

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
    if (const std::optional<unsigned> page = LocaleCodePage(os::LocaleName("LC_CTYPE"))) {
      chosen.charset = CodePageCharset(*page);
    } else {
      chosen.charset = LocaleCharset();
    }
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

const std::string& AnsiCodePage() { return ChosenCodePage().charset; }

bool CodePageSettingIgnored() { return ChosenCodePage().settingIgnored; }

}  // namespace orvanta
