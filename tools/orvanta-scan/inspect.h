// The inspection of one file by orvanta-scan, with the texts the window would show.
#pragma once

#include <orvanta/header.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::scan {

class OpenFolder;

// A file to inspect: its path as bytes, as given or as the walk built it, and, from a walk, the
// open folder that holds it and its name there, by which it is reached however deep it lies.
struct FileToInspect {
  // A path alone is a file to inspect, reached by that path.
  FileToInspect(std::string nativePath) : path(std::move(nativePath)) {}
  FileToInspect(std::string nativePath, std::shared_ptr<const OpenFolder> in, std::string nameIn)
      : path(std::move(nativePath)), folder(std::move(in)), name(std::move(nameIn)) {}

  // Standard input, read as one file: "-" on the command line.
  static FileToInspect StandardInput() {
    FileToInspect file("-");
    file.standardInput = true;
    return file;
  }

  std::string path;
  std::shared_ptr<const OpenFolder> folder;  // none for a path given as it is
  std::string name;
  bool standardInput = false;
};

// One member's name inside an archive.
struct MemberName {
  std::u16string text;  // as the format says to read it (the ANSI code page, UTF-8, ...)
  std::string bytes;    // the name's bytes as the archive holds them

  friend bool operator==(const MemberName&, const MemberName&) = default;
};

// The kind of a failure, for programs that read the output.
enum class ErrorKind { kOpen, kRead, kStream, kOutOfMemory, kStringList, kRefused, kDamagedMember, kFolder };

// Returns the kind's name in the output: "EFOpenError", "EReadError", "EStreamError",
// "EOutOfMemory", "EStringListError", "ERefused", "EDamagedMember", "EFolderError".
std::string_view ErrorKindName(ErrorKind kind);

// Everything the tool reports about one file, or one member of an archive.
struct FileResult {
  std::string path;  // bytes as given, or as built by the folder walk
  bool found = false;
  std::optional<std::u16string> fileVersion;
  std::optional<std::u16string> creatorVersion;
  std::optional<std::u16string> error;  // the refusal or failure message
  std::optional<ErrorKind> errorKind;    // set whenever error is
  std::vector<MemberName> entry;  // empty for the file itself; else the names, outermost first
};

// Returns the kind of a failure of the library.
ErrorKind KindOf(const Exception& failure);

// Fills the result with what the window's boxes would show for the header.
void SetOutcome(FileResult& result, const HeaderInfo& info);

// How much of a file is read: all of it, as the window reads it, or only until its header is
// known.
enum class Reading { kWholeFile, kUntilHeader };

// Applies the file-name rule to the file's path, then scans the file. Standard input has no name
// to judge: it is read to its end (or to 2 GiB, which refuses it), whatever `reading` says, since
// its size, which the outcome needs, is known only there.
FileResult InspectFile(const FileToInspect& file, Reading reading = Reading::kWholeFile);

}  // namespace orvanta::scan
