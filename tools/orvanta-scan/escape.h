// How orvanta-scan shows names and texts: reversible and safe for a terminal, or as JSON; and how
// a reader takes the first back.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvanta::scan {

// One form of the text escaping, as the help and the manual page list it.
struct EscapeForm {
  std::string_view shown;        // e.g. "\\xHH"
  const char* standsFor;         // what it stands for, in a few words; a catalog text
};

// The forms Escaped uses, in the order they are documented.
std::span<const EscapeForm> EscapeForms();

// Returns text in the form the text output and standard error show it, reversible and safe
// for a terminal (see EscapeForms): \xHH stands for a byte of a name that is not UTF-8
// (U+DC80..U+DCFF); everything not escaped is UTF-8. On Windows a backslash, the separator of
// its paths, stands for itself.
std::string Escaped(std::u16string_view text);

// Returns a name's bytes in the same form.
std::string Escaped(std::string_view bytes);

// Returns the text that Escaped shows as `shown`, as a script reading the output would take it
// back; a name's bytes are then PathBytes of it. Returns nothing for what Escaped never writes:
// bytes that are not UTF-8, a form cut short, \xHH below 80, and where the backslash is escaped
// a backslash that starts no form. Where it stands for itself (Windows) a backslash followed by
// what a form needs reads as that form, so a path such as C:\new comes back with a line feed:
// there only --json is exact.
std::optional<std::u16string> Unescaped(std::string_view shown);

// Returns the UTF-16 text as a quoted JSON string; DEL and the C1 controls are escaped as well
// as the C0 controls; lone surrogates become U+FFFD.
std::string JsonString(std::u16string_view text);

// Returns the bytes in base64 (RFC 4648, with padding).
std::string Base64(std::string_view bytes);

// Returns a field of a CSV record (RFC 4180) holding the text as Escaped shows it: quoted when it
// holds a comma, a quote or a line feed, its quotes doubled. A text that a spreadsheet would take
// for a formula (starting with =, +, -, @) is preceded by ', and so is one that starts with ',
// so that one leading ' is always the mark and the text reads back exactly.
std::string CsvField(std::string_view escaped);

}  // namespace orvanta::scan
