// The text, standard-error and JSON lines of one result.
#include "output_lines.h"

#include "path_text.h"

#include "escape.h"
#include "tool_texts.h"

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

// The exact bytes of a name whose text does not give them back, in base64; else null.
std::string JsonBytes(std::u16string_view text, std::string_view bytes) {
  return ToUtf8(text) == bytes ? std::string("null") : '"' + Base64(bytes) + '"';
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

std::string JsonPathMembers(std::string_view path) {
  const std::u16string text = PathText(path);
  return "\"path\":" + JsonString(text) + ",\"pathBytes\":" + JsonBytes(text, path);
}

std::string JsonLine(const FileResult& result) {
  std::string entry = "null", entry_bytes = "null";
  if (!result.entry.empty()) {
    entry = entry_bytes = "[";
    for (const MemberName& name : result.entry) {
      const char* comma = &name == &result.entry.front() ? "" : ",";
      entry += comma + JsonString(name.text);
      entry_bytes += comma + JsonBytes(name.text, name.bytes);
    }
    entry += ']';
    entry_bytes += ']';
  }
  return "{" + JsonPathMembers(result.path) + ",\"entry\":" + entry + ",\"entryBytes\":" + entry_bytes +
         ",\"found\":" + (result.found ? "true" : "false") +
         ",\"fileVersion\":" + JsonOptional(result.fileVersion) +
         ",\"creatorVersion\":" + JsonOptional(result.creatorVersion) +
         ",\"error\":" + JsonOptional(result.error) +
         ",\"errorKind\":" + (result.errorKind ? '"' + std::string(ErrorKindName(*result.errorKind)) + '"' : "null") +
         "}\n";
}

std::string CsvHeader() { return "\xEF\xBB\xBFpath,entry,found,fileVersion,creatorVersion,error,errorKind\r\n"; }

std::string CsvPathField(std::string_view path) { return CsvField(Escaped(path)); }

std::string CsvLine(const FileResult& result) {
  // The member names one a line: the escaping leaves no line feed of their own.
  std::string entry;
  for (const MemberName& name : result.entry) entry += (entry.empty() ? "" : "\n") + Escaped(name.text);
  auto text = [](const std::optional<std::u16string>& value) { return value ? CsvField(Escaped(*value)) : ""; };
  return CsvPathField(result.path) + ',' + CsvField(entry) + ',' + (result.found ? "true" : "false") + ',' +
         text(result.fileVersion) + ',' + text(result.creatorVersion) + ',' + text(result.error) + ',' +
         (result.errorKind ? std::string(ErrorKindName(*result.errorKind)) : "") + "\r\n";
}

std::string ArchiveHintLine(std::string_view archive) {
  return "orvanta-scan: " + messages::Fill(Translated(messages::kArchiveNeedsZ), {Escaped(archive)}) + "\n";
}

std::string FolderHintLine(std::string_view folder) {
  return "orvanta-scan: " + messages::Fill(Translated(messages::kFolderNeedsRecursive), {Escaped(folder)}) + "\n";
}

std::string ListFailureLine(std::string_view list, std::string_view reason) {
  const std::string shown = list == "-" ? std::string(Translated(messages::kStandardInput)) : Escaped(list);
  return "orvanta-scan: " +
         messages::Fill(Translated(messages::kListNotRead), {shown, Escaped(DecodeBytes(reason, "UTF-8"))}) + "\n";
}

std::string CodePageWarning(std::string_view setting) {
  return "orvanta-scan: " + messages::Fill(Translated(messages::kCodePageIgnored), {kCodePageVariable, Escaped(setting)}) +
         "\n";
}

}  // namespace orvanta::scan
