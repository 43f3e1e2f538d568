// The programs' own texts on Windows: the string tables of the executable, one per language, in
// the user's UI language as the system's resource loader chooses it.
#include "message_table.h"

#include <orvanta/messages.h>

#include <windows.h>

#include <map>
#include <mutex>
#include <string>

namespace orvanta {
namespace {

const messages::MessageEntry* Find(std::string_view source) {
  const auto& table = messages::kMessageTable;
  const auto it = std::lower_bound(table.begin(), table.end(), source,
                                   [](const messages::MessageEntry& entry, std::string_view wanted) {
                                     return entry.source < wanted;
                                   });
  return it != table.end() && it->source == source ? &*it : nullptr;
}

std::string Utf8(const wchar_t* text, int length) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace

const char* Translated(const char* source) noexcept {
  const messages::MessageEntry* entry = Find(source);
  if (entry == nullptr) return source;
  // Each text is converted once; the map's nodes stay where they are, and so do their texts.
  static std::mutex guard;
  static std::map<unsigned, std::string> loaded;
  const std::lock_guard lock(guard);
  if (const auto it = loaded.find(entry->id); it != loaded.end()) return it->second.c_str();
  const wchar_t* text = nullptr;
  // With no buffer the loader hands out the resource's own read-only text and its length.
  const int length = ::LoadStringW(::GetModuleHandleW(nullptr), entry->id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return source;
  try {
    return loaded.emplace(entry->id, Utf8(text, length)).first->second.c_str();
  } catch (...) {
    return source;  // without memory for the translation, the source text still says it
  }
}

}  // namespace orvanta
