// The archive reader behind -z: libarchive walks the members, each .ai or .eps member's bytes go
// through the same header scan as a file's, and archives inside are read from their parent's
// stream, so nothing is extracted and memory stays flat whatever the sizes.
#include "archive_members.h"

#include "archive_library_load.h"
#include "path_text.h"
#include "tool_texts.h"
#include "walk.h"

#include <orvanta/boxes.h>
#include <orvanta/header.h>
#include <orvanta/stream_scan.h>
#include <orvanta/text.h>

#ifndef _WIN32
#include <locale.h>
#endif

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::scan {
namespace {

// The member failures, in the terminal tool's per-file words (Japanese in every locale, as the
// library's own); %1 is libarchive's reason where one is given.
constexpr std::u16string_view kDamagedMember = u"アーカイブの中のファイルが壊れています";
constexpr std::u16string_view kEncryptedMember = u"アーカイブの中のファイルは暗号化されているため読めません";
constexpr std::u16string_view kDamagedArchive = u"アーカイブとして読めません";
constexpr std::u16string_view kTooDeep = u"アーカイブの入れ子が深すぎるため開きません";
constexpr std::u16string_view kUnreadableName = u"アーカイブの中のファイルの名前が読めません";

// The read size from a file, and from an archive inside another.
constexpr std::size_t kBlockSize = std::size_t{1} << 18;

bool EndsWithIgnoringCase(std::u16string_view name, std::u16string_view lower) {
  if (name.size() < lower.size()) return false;
  const std::u16string_view tail = name.substr(name.size() - lower.size());
  for (std::size_t i = 0; i < lower.size(); ++i) {
    char16_t c = tail[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
    if (c != lower[i]) return false;
  }
  return true;
}

// AppleDouble files of macOS's zips: a file's metadata under "__MACOSX/", never a drawing.
bool IsMacMetadata(std::string_view name) {
  return name.starts_with("__MACOSX/") || name.find("/__MACOSX/") != std::string_view::npos;
}

bool IsValidUtf8(std::u16string_view decoded) {
  // PathFromNative marks each byte that is not UTF-8 as a lone U+DC80..U+DCFF.
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const char16_t c = decoded[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < decoded.size() && decoded[i + 1] >= 0xDC00 && decoded[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      return false;
    }
  }
  return true;
}

std::u16string WithReason(std::u16string_view text, const char* reason) {
  std::u16string message(text);
  if (reason && *reason) {
    message += u" (";
    message += PathFromNative(reason);
    message += u")";
  }
  return message;
}

// libarchive's calls; InspectArchive has loaded them before anything is read.
const orvanta_archive_library& Archive() { return *ArchiveLibrary().calls; }

struct ArchiveFree {
  void operator()(struct archive* reader) const { Archive().read_free(reader); }
};
using Reader = std::unique_ptr<struct archive, ArchiveFree>;

Reader NewReader() {
  Reader reader(Archive().new_reader());
  if (!reader) throw std::bad_alloc();
  return reader;
}

// Where an archive's bytes come from: a file, or a member of the archive around it. A failure
// of the source is kept here, since it cannot cross libarchive.
class Source {
 public:
  virtual ~Source() = default;
  virtual void Open(struct archive* reader) = 0;
  // Rethrows a failure that ended the source, if one did.
  void Rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 protected:
  // On a page boundary: the kernel copies into a block that malloc starts 16 bytes past one
  // several times slower.
  struct AlignedFree {
    void operator()(std::byte* block) const { ::operator delete[](block, std::align_val_t{4096}); }
  };
  std::exception_ptr failure_;
  std::unique_ptr<std::byte[], AlignedFree> buffer_{new (std::align_val_t{4096}) std::byte[kBlockSize]};
};

class FileSource final : public Source {
 public:
  explicit FileSource(std::unique_ptr<SeekableFile> file) : file_(std::move(file)) {}

  void Open(struct archive* reader) override {
    Archive().read_set_callback_data(reader, this);
    Archive().read_set_read_callback(reader, &FileSource::ReadThunk);
    Archive().read_set_seek_callback(reader, &FileSource::SeekThunk);
    Archive().read_open1(reader);
  }

 private:
  static la_ssize_t ReadThunk(struct archive*, void* data, const void** block) {
    auto* self = static_cast<FileSource*>(data);
    try {
      *block = self->buffer_.get();
      return static_cast<la_ssize_t>(self->file_->Read(self->buffer_.get(), kBlockSize));
    } catch (...) {
      self->failure_ = std::current_exception();
      return ARCHIVE_FATAL;
    }
  }

  static la_int64_t SeekThunk(struct archive*, void* data, la_int64_t offset, int whence) {
    auto* self = static_cast<FileSource*>(data);
    try {
      const auto size = static_cast<la_int64_t>(self->file_->Size());
      const la_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<la_int64_t>(self->file_->Position()) : size;
      const la_int64_t to = std::clamp<la_int64_t>(base + offset, 0, size);
      self->file_->Seek(static_cast<std::uint64_t>(to));
      return to;
    } catch (...) {
      self->failure_ = std::current_exception();
      return ARCHIVE_FATAL;
    }
  }

  std::unique_ptr<SeekableFile> file_;
};

class MemberSource final : public Source {
 public:
  explicit MemberSource(struct archive* parent) : parent_(parent) {}

  void Open(struct archive* reader) override {
    Archive().read_set_callback_data(reader, this);
    Archive().read_set_read_callback(reader, &MemberSource::ReadThunk);
    Archive().read_open1(reader);
  }

  // The parent's reason when the member could not be read whole, else null.
  const std::optional<std::string>& ParentFailure() const { return parentFailure_; }
  bool ParentFatal() const { return parentFatal_; }

 private:
  static la_ssize_t ReadThunk(struct archive*, void* data, const void** block) {
    auto* self = static_cast<MemberSource*>(data);
    *block = self->buffer_.get();
    const la_ssize_t got = Archive().read_data(self->parent_, self->buffer_.get(), kBlockSize);
    if (got < 0) {
      const char* reason = Archive().error_string(self->parent_);
      self->parentFailure_ = reason ? reason : "";
      self->parentFatal_ = got == ARCHIVE_FATAL;
      return ARCHIVE_FATAL;
    }
    return got;
  }

  struct archive* parent_;
  std::optional<std::string> parentFailure_;
  bool parentFatal_ = false;
};

// Returns the bytes an lha name read as ISO-8859-1 stands for, or nothing when a character is
// beyond U+00FF: the archive named its character set, and the text is the name. (A name in a
// character set the archive names that holds nothing beyond U+00FF is taken as bytes too.)
std::optional<std::string> LatinBytes(std::u16string_view text) {
  std::string bytes;
  for (const char16_t c : text) {
    if (c > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<char>(c));
  }
  return bytes;
}

// libarchive turns every backslash of an lha name into a slash, the second byte of a character
// of a double-byte code page too (表 is 0x95 0x5C in code page 932): such a slash, which no
// character of the code page ends with, is given its backslash back.
void RestoreTrailBackslashes(std::string& bytes, const std::string& charset) {
  // A pair is one character of the code page when it decodes to one, and not to what the lead
  // byte alone (never a whole character there) is given in its place.
  auto one_character = [&](char lead, char trail) {
    const std::u16string decoded = DecodeBytes(std::string{lead, trail}, charset);
    return decoded.size() == 1 && decoded[0] != u'\uFFFD' && decoded != DecodeBytes(std::string{lead}, charset);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) continue;
    if (one_character(bytes[i], bytes[i + 1])) {
      ++i;
    } else if (bytes[i + 1] == '/' && one_character(bytes[i], '\\')) {
      bytes[i + 1] = '\\';
      ++i;
    }
  }
}

// The names of a member, and what it is. libarchive hands over in UTF-8 the names it decodes
// (a flagged zip name, a pax record, a 7z's UTF-16) and the others as their bytes, on Windows as
// on Linux, so that both systems name every member alike.
MemberName NameOf(struct archive_entry* entry, int format) {
  MemberName name;
  const char* bytes = Archive().entry_pathname(entry);
  if (!bytes) bytes = Archive().entry_pathname_utf8(entry);
  name.bytes = bytes ? bytes : "";
  name.text = PathFromNative(name.bytes);
  if (format == ARCHIVE_FORMAT_LHA) {
    std::optional<std::string> latin = LatinBytes(name.text);
    if (!latin) return name;
    name.bytes = std::move(*latin);
    name.text = PathFromNative(name.bytes);
  }
  // A zip's or lha's name that is not UTF-8 is in the ANSI code page of the system that wrote it,
  // which the headers' code page stands for.
  if ((format == ARCHIVE_FORMAT_ZIP || format == ARCHIVE_FORMAT_LHA) && !IsValidUtf8(name.text)) {
    if (format == ARCHIVE_FORMAT_LHA) RestoreTrailBackslashes(name.bytes, AnsiCodePage());
    std::u16string decoded = DecodeBytes(name.bytes, AnsiCodePage());
    // A name that code page cannot decode either (a Japanese Windows name under C.UTF-8) keeps
    // its bytes, which the text output shows as \xHH, so that every output still names the
    // member exactly.
    name.text = decoded.find(u'\uFFFD') == std::u16string::npos ? std::move(decoded) : PathFromNative(name.bytes);
  }
  return name;
}

class ArchiveWalk {
 public:
  ArchiveWalk(const FileToInspect& file, Reading reading, const std::function<void(FileResult)>& report)
      : file_(file), reading_(reading), report_(report) {}

  void Read(Source& source, std::vector<MemberName>& chain, int depth);

 private:
  FileResult Outcome(const std::vector<MemberName>& chain) const {
    FileResult result;
    result.path = file_.path;
    result.entry = chain;
    return result;
  }

  void Fail(const std::vector<MemberName>& chain, std::u16string message, ErrorKind kind) const {
    FileResult result = Outcome(chain);
    result.error = std::move(message);
    result.errorKind = kind;
    report_(std::move(result));
  }

  // Returns false when the archive cannot go on after this member.
  bool InspectMember(struct archive* reader, struct archive_entry* entry, std::vector<MemberName>& chain);

  const FileToInspect& file_;
  Reading reading_;
  const std::function<void(FileResult)>& report_;
};

void ArchiveWalk::Read(Source& source, std::vector<MemberName>& chain, int depth) {
  Reader reader = NewReader();
  source.Open(reader.get());
  const bool is_member = depth > 1;
  for (;;) {
    struct archive_entry* entry = nullptr;
    const int status = Archive().read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) {
      source.Rethrow();  // the file's own failure, with its text
      const auto* member = is_member ? static_cast<MemberSource*>(&source) : nullptr;
      if (member && member->ParentFailure()) {
        Fail(chain, WithReason(kDamagedMember, member->ParentFailure()->c_str()), ErrorKind::kDamagedMember);
      } else {
        Fail(chain, WithReason(kDamagedArchive, Archive().error_string(reader.get())), ErrorKind::kDamagedMember);
      }
      return;
    }
    if (Archive().entry_filetype(entry) != AE_IFREG || Archive().entry_hardlink(entry) != nullptr) continue;
    const int format = Archive().format(reader.get()) & ARCHIVE_FORMAT_BASE_MASK;
    MemberName name = NameOf(entry, format);
    // A name libarchive could not read (a zip's name flagged as UTF-8 that is not) may be a
    // drawing's: the member fails, with libarchive's reason, rather than passing unseen.
    if (name.bytes.empty() && status == ARCHIVE_WARN) {
      chain.push_back(std::move(name));
      Fail(chain, WithReason(kUnreadableName, Archive().error_string(reader.get())), ErrorKind::kDamagedMember);
      chain.pop_back();
      continue;
    }
    if (IsMacMetadata(name.bytes)) continue;
    const bool drawing = IsCandidateFile(name.text);
    const bool archive = !drawing && IsArchiveName(name.text);
    if (!drawing && !archive) continue;
    chain.push_back(std::move(name));
    bool go_on = true;
    if (drawing) {
      go_on = InspectMember(reader.get(), entry, chain);
    } else if (depth >= kArchiveDepth) {
      Fail(chain, std::u16string(kTooDeep), ErrorKind::kRefused);
    } else if (Archive().entry_is_encrypted(entry)) {
      Fail(chain, std::u16string(kEncryptedMember), ErrorKind::kDamagedMember);
    } else {
      MemberSource inner(reader.get());
      Read(inner, chain, depth + 1);
      // What the inner archive left of its stream is read past with the member.
      go_on = !inner.ParentFatal();
    }
    chain.pop_back();
    if (!go_on) return;
  }
  source.Rethrow();
}

bool ArchiveWalk::InspectMember(struct archive* reader, struct archive_entry* entry, std::vector<MemberName>& chain) {
  FileResult result = Outcome(chain);
  if (Archive().entry_is_data_encrypted(entry)) {
    Fail(chain, std::u16string(kEncryptedMember), ErrorKind::kDamagedMember);
    return true;
  }
  const std::optional<std::uint64_t> size =
      Archive().entry_size_is_set(entry) ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(std::max<la_int64_t>(Archive().entry_size(entry), 0)))
                                       : std::nullopt;
  const bool whole = reading_ == Reading::kWholeFile;
  std::optional<StreamScan> scan;
  std::optional<Exception> failure;
  try {
    scan.emplace(size);
  } catch (const Exception& e) {
    failure = e;  // too large: the bytes are still read to their end, to notice damage
  }
  if (!failure || whole) {
    static constexpr std::array<std::byte, 4096> kZeros{};
    std::uint64_t at = 0;
    for (;;) {
      const void* block = nullptr;
      std::size_t length = 0;
      la_int64_t offset = 0;
      const int status = Archive().read_data_block(reader, &block, &length, &offset);
      if (status == ARCHIVE_EOF) break;
      // A check that fails (a zip's CRC) is a warning to libarchive, and damage here.
      if (status < ARCHIVE_OK) {
        Fail(chain, WithReason(kDamagedMember, Archive().error_string(reader)), ErrorKind::kDamagedMember);
        return status != ARCHIVE_FATAL;
      }
      if (scan) {
        // A sparse member's holes are zeros in its extracted file.
        for (auto start = static_cast<std::uint64_t>(std::max<la_int64_t>(offset, 0)); at < start;) {
          const auto gap = static_cast<std::size_t>(std::min<std::uint64_t>(kZeros.size(), start - at));
          scan->Take({kZeros.data(), gap});
          at += gap;
        }
        scan->Take({static_cast<const std::byte*>(block), length});
        at += length;
        if (!whole && scan->Complete()) break;
      }
    }
    if (scan && size) {
      for (; at < *size;) {
        const auto gap = static_cast<std::size_t>(std::min<std::uint64_t>(kZeros.size(), *size - at));
        scan->Take({kZeros.data(), gap});
        at += gap;
      }
    }
  }
  if (failure) {
    result.error = std::u16string(failure->Message());
    result.errorKind = ErrorKind::kStream;
    report_(std::move(result));
    return true;
  }
  try {
    SetOutcome(result, scan->Finish());
  } catch (const EStreamError& e) {
    result.error = std::u16string(e.Message());
    result.errorKind = ErrorKind::kStream;
  }
  report_(std::move(result));
  return true;
}

#ifndef _WIN32
// libarchive converts the names it decodes itself (a zip's flagged UTF-8, pax, 7z) into the
// thread's locale: UTF-8 keeps every one whole, whatever the user's locale.
// (The Windows build's libarchive is built to hand them over in UTF-8 always.)
class Utf8Locale {
 public:
  Utf8Locale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
    if (locale_) previous_ = uselocale(locale_);
  }
  ~Utf8Locale() {
    if (locale_) {
      uselocale(previous_);
      freelocale(locale_);
    }
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  locale_t locale_;
  locale_t previous_ = static_cast<locale_t>(nullptr);
};
#endif

}  // namespace

bool IsArchiveName(std::u16string_view name) {
  static constexpr std::u16string_view kEndings[] = {u".zip",  u".7z",     u".tar",  u".tar.gz",  u".tgz",
                                                     u".tar.bz2", u".tbz2", u".tar.xz", u".txz", u".tar.zst",
                                                     u".tzst", u".lzh",    u".lha"};
  return std::any_of(std::begin(kEndings), std::end(kEndings),
                     [&](std::u16string_view ending) { return EndsWithIgnoringCase(name, ending); });
}

void InspectArchive(const FileToInspect& file, Reading reading, const std::function<void(FileResult)>& report) {
  ArchiveWalk walk(file, reading, report);
  std::vector<MemberName> chain;
  try {
    // Told before the reader's own locale is taken, so in the user's language.
    if (const ArchiveLibraryLoad& library = ArchiveLibrary(); !library.calls) {
      FileResult result;
      result.path = file.path;
      result.error = PathFromNative(
          messages::Fill(Translated(messages::kArchiveReaderNotLoaded), {library.failure}));
      result.errorKind = ErrorKind::kOpen;
      report(std::move(result));
      return;
    }
#ifndef _WIN32
    const Utf8Locale utf8;
#endif
    FileSource source(OpenFound(file, PathText(file.path)));
    walk.Read(source, chain, 1);
  } catch (const Exception& e) {
    FileResult result;
    result.path = file.path;
    result.entry = chain;
    result.error = std::u16string(e.Message());
    result.errorKind = KindOf(e);
    report(std::move(result));
  } catch (const std::bad_alloc&) {
    FileResult result;
    result.path = file.path;
    result.error = std::u16string(EOutOfMemory().Message());
    result.errorKind = ErrorKind::kOutOfMemory;
    report(std::move(result));
  }
}

}  // namespace orvanta::scan
