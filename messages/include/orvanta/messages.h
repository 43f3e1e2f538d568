// The programs' own texts in the user's language: usage, help, progress and their failures.
#pragma once

namespace orvanta {

// Returns the user's language's text for an English source text, or the source itself when
// the catalog has none; UTF-8, valid for the rest of the run. Takes no memory of the caller's
// and never fails, so that a failure's own report may use it.
const char* Translated(const char* source) noexcept;

// Marks a source text for the catalog without translating it, for tables translated where used.
constexpr const char* ToTranslate(const char* source) noexcept { return source; }

}  // namespace orvanta
