// The programs' own texts on POSIX systems: GNU gettext's message catalogs.
#include <orvanta/messages.h>

#include <libintl.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstring>
#include <string_view>

namespace orvanta {
namespace {

constexpr const char* kDomain = "orvanta";

// The catalogs lie where the installation puts them relative to the program, so that one build
// serves every prefix, the package's included; the build tree mirrors that layout. The folder's
// name is made in place: a failure's report may be the first text asked for.
void BindCatalog() noexcept {
  std::setlocale(LC_MESSAGES, "");  // the start-up loads only what it needs
  static std::array<char, 4096> folder;
  constexpr std::string_view relative = ORVANTA_LOCALE_FROM_PROGRAM;
  const ssize_t length = ::readlink("/proc/self/exe", folder.data(), folder.size());
  const char* chosen = ORVANTA_LOCALE_DIR;
  if (length > 0 && static_cast<std::size_t>(length) < folder.size()) {
    const std::string_view program(folder.data(), static_cast<std::size_t>(length));
    const std::size_t end = program.rfind('/') + 1;
    if (end + relative.size() < folder.size()) {
      std::memcpy(folder.data() + end, relative.data(), relative.size());
      folder[end + relative.size()] = '\0';
      chosen = folder.data();
    }
  }
  ::bindtextdomain(kDomain, chosen);
  ::bind_textdomain_codeset(kDomain, "UTF-8");  // the programs write UTF-8 whatever the locale
}

}  // namespace

const char* Translated(const char* source) noexcept {
  static const bool bound = (BindCatalog(), true);
  (void)bound;
  return ::dgettext(kDomain, source);
}

}  // namespace orvanta
