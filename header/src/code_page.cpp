// Windows code pages of POSIX locale names, and the code-page setting's text.
#include "code_page.h"

#include <algorithm>
#include <array>

namespace orvanta {
namespace {

// A language's ANSI code page as Windows assigns it ("Locale Code Table" and
// LOCALE_IDEFAULTANSICODEPAGE): `qualifier` is empty for the whole language, "_XX" for one
// territory or "@script" for a modifier; the first matching row decides.
struct LanguageCodePage {
  std::string_view language;
  std::string_view qualifier;
  unsigned codePage;
};

constexpr auto kLanguages = std::to_array<LanguageCodePage>({
    {"ja", "", 932},
    {"zh", "_TW", 950}, {"zh", "_HK", 950}, {"zh", "_MO", 950}, {"zh", "", 936},
    {"ko", "", 949},
    {"th", "", 874},
    {"vi", "", 1258},
    {"el", "", 1253},
    {"he", "", 1255}, {"iw", "", 1255},
    {"et", "", 1257}, {"lt", "", 1257}, {"lv", "", 1257},
    {"ar", "", 1256}, {"fa", "", 1256}, {"ur", "", 1256}, {"ug", "", 1256}, {"ckb", "", 1256},
    // Scripts: Serbian and Bosnian in Latin or Cyrillic letters, Azerbaijani and Uzbek too.
    {"sr", "@latin", 1250}, {"sr", "", 1251},
    {"bs", "@cyrillic", 1251}, {"bs", "", 1250},
    {"az", "@cyrillic", 1251}, {"az", "", 1254},
    {"uz", "@cyrillic", 1251}, {"uz", "", 1254},
    {"tr", "", 1254},
    {"cs", "", 1250}, {"hr", "", 1250}, {"hu", "", 1250}, {"pl", "", 1250}, {"ro", "", 1250},
    {"sk", "", 1250}, {"sl", "", 1250}, {"sq", "", 1250}, {"tk", "", 1250},
    {"ru", "", 1251}, {"uk", "", 1251}, {"be", "", 1251}, {"bg", "", 1251}, {"mk", "", 1251},
    {"kk", "", 1251}, {"ky", "", 1251}, {"mn", "", 1251}, {"tg", "", 1251}, {"tt", "", 1251},
    {"ba", "", 1251}, {"sah", "", 1251},
    {"en", "", 1252}, {"fr", "", 1252}, {"de", "", 1252}, {"es", "", 1252}, {"it", "", 1252},
    {"pt", "", 1252}, {"nl", "", 1252}, {"da", "", 1252}, {"sv", "", 1252}, {"nb", "", 1252},
    {"nn", "", 1252}, {"no", "", 1252}, {"fi", "", 1252}, {"is", "", 1252}, {"fo", "", 1252},
    {"ca", "", 1252}, {"eu", "", 1252}, {"gl", "", 1252}, {"af", "", 1252}, {"ms", "", 1252},
    {"id", "", 1252}, {"sw", "", 1252}, {"ga", "", 1252}, {"gd", "", 1252}, {"cy", "", 1252},
    {"br", "", 1252}, {"lb", "", 1252}, {"fy", "", 1252}, {"rm", "", 1252}, {"oc", "", 1252},
    {"co", "", 1252}, {"kl", "", 1252}, {"se", "", 1252}, {"fil", "", 1252}, {"mi", "", 1252},
    {"xh", "", 1252}, {"zu", "", 1252}, {"tn", "", 1252}, {"nso", "", 1252}, {"ha", "", 1252},
    {"yo", "", 1252}, {"ig", "", 1252}, {"rw", "", 1252}, {"wo", "", 1252}, {"hsb", "", 1252},
    {"dsb", "", 1252}, {"quz", "", 1252},
});

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<unsigned> LocaleCodePages() {
  std::vector<unsigned> pages;
  for (const LanguageCodePage& row : kLanguages) pages.push_back(row.codePage);
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return pages;
}

std::optional<unsigned> LocaleCodePage(std::string_view locale_name) {
  // language[_territory][.codeset][@modifier]
  const std::size_t at = locale_name.find('@');
  const std::string_view modifier =
      at == std::string_view::npos ? std::string_view() : locale_name.substr(at);
  const std::string_view base = locale_name.substr(0, std::min(locale_name.find('.'), at));
  const std::size_t underscore = base.find('_');
  const std::string_view language = base.substr(0, underscore);
  const std::string_view territory =
      underscore == std::string_view::npos ? std::string_view() : base.substr(underscore);
  for (const LanguageCodePage& row : kLanguages) {
    if (row.language != language) continue;
    if (row.qualifier.empty() || row.qualifier == territory || row.qualifier == modifier) {
      return row.codePage;
    }
  }
  return std::nullopt;
}

std::optional<unsigned> ParseCodePage(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return value;
}

std::string CodePageCharset(unsigned code_page) {
  if (code_page == 65001) return "UTF-8";
  return "CP" + std::to_string(code_page);
}

}  // namespace orvanta
