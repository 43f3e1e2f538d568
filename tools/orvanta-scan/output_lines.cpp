// The text, standard-error and JSON lines of one result.
#include "output_lines.h"

#include "path_text.h"

#include "escape.h"
#include "messages.h"

#include <orvanta/boxes.h>
#include <orvanta/text.h>

namespace orvanta::scan {
namespace {

std::string JsonOptional(const std::optional<std::u16string>& text) {
  return text ? JsonString(*text) : std::string("null");
}

// The member names of an archive's member, each after a tab: a name's own tabs are escaped, so
// the fields read back exactly.
std::string MemberFields(const FileResult& result) {
  std::string fields;
  for (const MemberName& name : result.entry) fields += '\t' + Escaped(name.text);
  return fields;
}

}  // namespace

std::optional<std::string> TextLine(const FileResult& result) {
  if (result.error) return std::nullopt;
  // The window shows 不明 in both boxes when there is no header.
  if (!result.found) {
    return Escaped(result.path) + '\t' + Escaped(kUnknownText) + '\t' + Escaped(kUnknownText) + MemberFields(result) + '\n';
  }
  return Escaped(result.path) + '\t' + Escaped(result.fileVersion.value_or(u"")) + '\t' +
         Escaped(result.creatorVersion.value_or(u"")) + MemberFields(result) + '\n';
}

std::optional<std::string> ErrorLine(const FileResult& result) {
  if (!result.error) return std::nullopt;
  return Escaped(result.path) + MemberFields(result) + ": " + Escaped(*result.error) + '\n';
}

std::string JsonLine(const FileResult& result) {
  return "{\"path\":" + JsonString(PathText(result.path)) +
         ",\"found\":" + (result.found ? "true" : "false") +
         ",\"fileVersion\":" + JsonOptional(result.fileVersion) +
         ",\"creatorVersion\":" + JsonOptional(result.creatorVersion) +
         ",\"error\":" + JsonOptional(result.error) + "}\n";
}

std::string FolderHintLine(std::string_view folder) {
  return "orvanta-scan: " + messages::Fill(Translated(messages::kFolderNeedsRecursive), {Escaped(folder)}) + "\n";
}

std::string ListFailureLine(std::string_view list, std::string_view reason) {
  const std::string shown = list == "-" ? std::string(Translated(messages::kStandardInput)) : Escaped(list);
  return "orvanta-scan: " +
         messages::Fill(Translated(messages::kListNotRead), {shown, Escaped(DecodeBytes(reason, LocaleCharset()))}) + "\n";
}

std::string CodePageWarning(std::string_view setting) {
  return "orvanta-scan: " + messages::Fill(Translated(messages::kCodePageIgnored), {kCodePageVariable, Escaped(setting)}) +
         "\n";
}

}  // namespace orvanta::scan
