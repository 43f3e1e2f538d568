// -z's reader on small archives the tests make: every format's members, names, nesting, damaged,
// encrypted and too large members.
#include "archive_members.h"

#include <orvanta/test/sample_header.h>
#include <orvanta/test/temporary_folder.h>
#include <orvanta/text.h>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace orvanta::scan {
namespace {

using orvanta::test::kHeader;

// Member names that are not UTF-8 are read in code page 932 here, whatever the machine's locale.
const bool kCodePageSet = [] { return ::setenv("ORVANTA_CODEPAGE", "932", 1) == 0; }();

// The name goes to libarchive through c_str(), so it ends at its first NUL; the content goes with
// its size and may hold any bytes.
struct Member {
  std::string name;
  std::string content;
};

// Makes an archive with libarchive's writer; `options` are its writer options.
std::string MakeArchive(int format, const std::vector<int>& filters, const std::vector<Member>& members,
                        const char* options = nullptr, const char* passphrase = nullptr) {
  struct archive* writer = archive_write_new();
  // The writers by name: the program's static libarchive brings in only the readers and writers named.
  switch (format) {
    case ARCHIVE_FORMAT_ZIP: archive_write_set_format_zip(writer); break;
    case ARCHIVE_FORMAT_7ZIP: archive_write_set_format_7zip(writer); break;
    case ARCHIVE_FORMAT_TAR_USTAR: archive_write_set_format_ustar(writer); break;
    case ARCHIVE_FORMAT_TAR_GNUTAR: archive_write_set_format_gnutar(writer); break;
    // Takes every tar format not named above; the Tar, TarXz and TarZst cases reach their writer
    // through it.
    default: archive_write_set_format_pax_restricted(writer); break;
  }
  // A compressed tar is a format with one filter over it. Zip and 7z get an empty list, as they
  // compress inside their own format. A filter not named here ends up as zstd.
  for (int filter : filters) {
    switch (filter) {
      case ARCHIVE_FILTER_GZIP: archive_write_add_filter_gzip(writer); break;
      case ARCHIVE_FILTER_BZIP2: archive_write_add_filter_bzip2(writer); break;
      case ARCHIVE_FILTER_XZ: archive_write_add_filter_xz(writer); break;
      default: archive_write_add_filter_zstd(writer); break;
    }
  }
  // Options go to the format and filter modules already set on the writer, so this has to follow
  // the calls above and come before the open. The part before the colon in "zip:compression=store"
  // names the module.
  if (options) {
    EXPECT_EQ(archive_write_set_options(writer, options), ARCHIVE_OK) << archive_error_string(writer);
  }
  if (passphrase) archive_write_set_passphrase(writer, passphrase);
  // 4 MiB for the finished archive. The buffer does not grow: a larger archive would make
  // libarchive's writes fail, so a test with bigger members needs more here.
  std::vector<char> buffer(1 << 22);
  std::size_t used = 0;
  EXPECT_EQ(archive_write_open_memory(writer, buffer.data(), buffer.size(), &used), ARCHIVE_OK);
  for (const Member& member : members) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // The size has to be known before the header is written: tar stores it there, and libarchive
    // takes no more data for the entry than it declares.
    archive_entry_set_size(entry, static_cast<la_int64_t>(member.content.size()));
    EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << archive_error_string(writer);
    archive_write_data(writer, member.content.data(), member.content.size());
    archive_entry_free(entry);
  }
  // Closing writes what comes last, such as a zip's central directory, a tar's end blocks and a
  // compressor's remaining bytes. `used` is the whole length only after it.
  archive_write_close(writer);
  archive_write_free(writer);
  // Built with its length, because an archive holds NUL bytes.
  return std::string(buffer.data(), used);
}

// A stored zip written byte by byte: names as given, the UTF-8 flag as given.
std::string HandZip(const std::vector<std::pair<std::string, bool>>& names, const std::string& content) {
  // Appends the low `bytes` bytes of `value`, lowest first, as zip stores numbers: 0x0800 in two
  // bytes becomes 00 08.
  auto le = [](std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  // One checksum and one size serve every member, since all hold the same content. Stored data
  // also has equal packed and unpacked sizes, which is why the size is written twice below.
  const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
  std::string zip, central;
  for (const auto& [name, utf8] : names) {
    // Taken before the local header is appended, as the central record must point at that header's
    // start. The first member is at 0; the second follows 30 header bytes, the first name and the
    // content.
    const auto offset = static_cast<std::uint32_t>(zip.size());
    // Bit 11 of the flags says that the name is UTF-8; without it the reader has to choose a
    // character set.
    const std::uint32_t flags = utf8 ? 0x0800 : 0;
    // The local header and the central record share most fields in the same order, so one pass
    // writes both and they cannot disagree. The central record alone has the extra fields under
    // !local.
    for (std::string* part : {&zip, &central}) {
      const bool local = part == &zip;
      le(*part, local ? 0x04034b50 : 0x02014b50, 4);
      if (!local) le(*part, 20, 2);  // made by
      le(*part, 20, 2);              // needed
      le(*part, flags, 2);
      le(*part, 0, 2);  // stored
      le(*part, 0, 4);  // time, date
      le(*part, crc, 4);
      le(*part, static_cast<std::uint32_t>(content.size()), 4);
      le(*part, static_cast<std::uint32_t>(content.size()), 4);
      le(*part, static_cast<std::uint32_t>(name.size()), 2);
      le(*part, 0, 2);  // extra
      if (!local) {
        le(*part, 0, 2);  // comment
        le(*part, 0, 4);  // disk, internal attributes
        le(*part, 0, 4);  // external attributes
        le(*part, offset, 4);
      }
      *part += name;
      // The content directly follows the name because the extra field's length was written as 0.
      if (local) *part += content;
    }
  }
  // Must be read before the central directory is appended, since the end record gives the place
  // where the directory starts.
  const auto central_offset = static_cast<std::uint32_t>(zip.size());
  zip += central;
  // The end record: two disk numbers of 0, the member count for this disk and in total, the
  // directory's size and offset, and an empty comment. The counts have 16 bits, so at most 65535
  // names fit.
  le(zip, 0x06054b50, 4);
  le(zip, 0, 4);
  le(zip, static_cast<std::uint32_t>(names.size()), 2);
  le(zip, static_cast<std::uint32_t>(names.size()), 2);
  le(zip, static_cast<std::uint32_t>(central.size()), 4);
  le(zip, central_offset, 4);
  le(zip, 0, 2);
  return zip;
}

// Gives each test a temporary folder of its own, as gtest builds a new fixture per test. The bytes
// are written to a real file there, because InspectArchive takes a path.
class ArchiveMembersTest : public testing::Test {
 protected:
  // Collects the results in the order the callback receives them; the tests rely on it and pick
  // results by position.
  std::vector<FileResult> Inspect(const std::string& name, const std::string& bytes,
                                  Reading reading = Reading::kWholeFile) {
    const std::string path = folder_.Write(name, bytes).native();
    std::vector<FileResult> results;
    InspectArchive(path, reading, [&](FileResult result) { results.push_back(std::move(result)); });
    return results;
  }

  // The names leading to a member, outermost first, as the raw bytes the archive stores and not
  // the decoded text. The archive file's own name is not among them.
  static std::vector<std::string> Names(const FileResult& result) {
    std::vector<std::string> names;
    for (const MemberName& name : result.entry) names.push_back(name.bytes);
    return names;
  }

  orvanta::test::TemporaryFolder folder_{"orvanta-archives"};
};

// Two of the four must give a result, in this order. The capital ending of b.EPS checks that case
// does not matter, and its content checks a drawing without a header.
const std::vector<Member> kMembers = {
    {"a.ai", kHeader},
    {"notes.txt", kHeader},            // not a drawing's name: passed over
    {"__MACOSX/._a.ai", kHeader},      // macOS metadata: passed over
    {"d/b.EPS", "no header here\n"},
};

// `name` becomes the end of the registered test name, so it must be unique and hold only letters,
// digits and underscores.
struct FormatCase {
  const char* name;
  const char* file;
  int format;
  std::vector<int> filters;
};

// Shown by its name: the test's registered name carries what this prints, so it must not hold
// the addresses gtest would print of the raw object.
void PrintTo(const FormatCase& format, std::ostream* out) { *out << format.name; }

class ArchiveFormatTest : public ArchiveMembersTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(ArchiveFormatTest, EachDrawingAnsweredAsItsFile) {
  const FormatCase& format = GetParam();
  const std::vector<FileResult> results = Inspect(format.file, MakeArchive(format.format, format.filters, kMembers));
  // Asserted, not just expected: the lines below index both results.
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(Names(results[0]), std::vector<std::string>{"a.ai"});
  EXPECT_TRUE(results[0].found);
  EXPECT_EQ(results[0].fileVersion, u"Adobe Illustrator(R) 24.0");
  EXPECT_EQ(results[0].creatorVersion, u"24.1.2");
  EXPECT_FALSE(results[0].error);
  EXPECT_EQ(Names(results[1]), std::vector<std::string>{"d/b.EPS"});
  // A drawing without a header is an answer, not a failure: nothing found, and no error either.
  EXPECT_FALSE(results[1].found);
  EXPECT_FALSE(results[1].error);
}

// The tar cases spread three tar formats over the compressions, so each is read at least once. A
// test is registered as, for example,
// Formats/ArchiveFormatTest.EachDrawingAnsweredAsItsFile/TarGz.
INSTANTIATE_TEST_SUITE_P(
    Formats, ArchiveFormatTest,
    testing::Values(FormatCase{"Zip", "o.zip", ARCHIVE_FORMAT_ZIP, {}},
                    FormatCase{"SevenZip", "o.7z", ARCHIVE_FORMAT_7ZIP, {}},
                    FormatCase{"Tar", "o.tar", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, {}},
                    FormatCase{"TarGz", "o.tgz", ARCHIVE_FORMAT_TAR_USTAR, {ARCHIVE_FILTER_GZIP}},
                    FormatCase{"TarBz2", "o.tar.bz2", ARCHIVE_FORMAT_TAR_GNUTAR, {ARCHIVE_FILTER_BZIP2}},
                    FormatCase{"TarXz", "o.tar.xz", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, {ARCHIVE_FILTER_XZ}},
                    FormatCase{"TarZst", "o.tar.zst", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, {ARCHIVE_FILTER_ZSTD}}),
    [](const testing::TestParamInfo<FormatCase>& param) { return std::string(param.param.name); });

TEST_F(ArchiveMembersTest, ZipNamesByTheirFlag) {
  // The variable is set while the program's globals are initialised, before any test runs. If that
  // failed, the name without the flag could be decoded by the machine's locale.
  ASSERT_TRUE(kCodePageSet);
  // テスト.ai in code page 932 without the UTF-8 flag, as Japanese Windows writes it; the same
  // name in UTF-8 with the flag.
  const std::string cp932 = "\x83\x65\x83\x58\x83\x67.ai";
  const std::string utf8 = "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.ai";
  const std::vector<FileResult> results = Inspect("win.zip", HandZip({{cp932, false}, {utf8, true}}, kHeader));
  ASSERT_EQ(results.size(), 2u);
  for (const FileResult& result : results) {
    ASSERT_EQ(result.entry.size(), 1u);
    EXPECT_EQ(result.entry[0].text, u"テスト.ai");
    EXPECT_EQ(result.fileVersion, u"Adobe Illustrator(R) 24.0");
  }
  // Both names decode to the same text, yet the stored bytes are kept as they were: 9 bytes in
  // code page 932 and 12 in UTF-8.
  EXPECT_EQ(results[0].entry[0].bytes, cp932);
  EXPECT_EQ(results[1].entry[0].bytes, utf8);
}

TEST_F(ArchiveMembersTest, DamagedMemberFailsAloneAndFastStopsBeforeTheDamage) {
  // A member spoilt after its header: its header comes through whole, its check fails at the end.
  const std::string body = kHeader + std::string(200000, 'x');
  // Stored, so that the run of x appears in the zip as it is and can be found. In compressed data
  // a changed byte could break the decoding itself, not just the checksum.
  std::string zip = MakeArchive(ARCHIVE_FORMAT_ZIP, {}, {{"bad.ai", body}, {"good.ai", kHeader}}, "zip:compression=store");
  const std::size_t spoil = zip.find(std::string(1000, 'x'));
  // Without a match, the write below would land outside the string.
  ASSERT_NE(spoil, std::string::npos);
  // One byte is replaced and none added or removed, so sizes and offsets still hold and good.ai
  // stays reachable.
  zip[spoil + 500] = 'y';

  const std::vector<FileResult> whole = Inspect("bad.zip", zip);
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(Names(whole[0]), std::vector<std::string>{"bad.ai"});
  ASSERT_TRUE(whole[0].error);
  EXPECT_EQ(whole[0].errorKind, ErrorKind::kDamagedMember);
  EXPECT_TRUE(whole[0].error->starts_with(u"アーカイブの中のファイルが壊れています")) << ToUtf8(*whole[0].error);
  EXPECT_EQ(whole[1].fileVersion, u"Adobe Illustrator(R) 24.0");

  // Reading stops once the header is found, so the checksum at the member's end is not reached and
  // the same damage gives no error.
  const std::vector<FileResult> fast = Inspect("bad.zip", zip, Reading::kUntilHeader);
  ASSERT_EQ(fast.size(), 2u);
  EXPECT_FALSE(fast[0].error);
  EXPECT_EQ(fast[0].fileVersion, u"Adobe Illustrator(R) 24.0");
}

TEST_F(ArchiveMembersTest, EncryptedMemberFailsAlone) {
  // The passphrase goes to the writer alone; Inspect has no way to pass one on. The error shares
  // its kind with damaged members and is told apart by its text.
  const std::vector<FileResult> results =
      Inspect("secret.zip", MakeArchive(ARCHIVE_FORMAT_ZIP, {}, {{"secret.ai", kHeader}}, "zip:encryption=zipcrypt", "pw"));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].error, u"アーカイブの中のファイルは暗号化されているため読めません");
  EXPECT_EQ(results[0].errorKind, ErrorKind::kDamagedMember);
}

TEST_F(ArchiveMembersTest, NestedToTheDepthThenNamed) {
  // Twelve levels: level n holds "n.zip"'s drawing and the next level.
  std::string inner = MakeArchive(ARCHIVE_FORMAT_ZIP, {}, {{"12.ai", kHeader}});
  // Built from the inside out: the first round puts 11.ai beside 12.zip, the last puts 1.ai beside
  // 2.zip. The drawing comes first in each archive, so the results arrive in order of level.
  for (int level = 11; level >= 1; --level) {
    inner = MakeArchive(ARCHIVE_FORMAT_ZIP, {}, {{std::to_string(level) + ".ai", kHeader}, {std::to_string(level + 1) + ".zip", inner}});
  }
  const std::vector<FileResult> results = Inspect("1.zip", inner);
  // One drawing for each level that is opened, and one refusal for the archive below them. This
  // needs kArchiveDepth to be at most 11, or there is no deeper archive left to refuse.
  ASSERT_EQ(results.size(), static_cast<std::size_t>(kArchiveDepth) + 1);
  for (int level = 1; level <= kArchiveDepth; ++level) {
    const FileResult& result = results[static_cast<std::size_t>(level - 1)];
    // A drawing at level 3 has the three names 2.zip, 3.zip and 3.ai; 1.zip is the file itself and
    // is not counted.
    EXPECT_EQ(result.entry.size(), static_cast<std::size_t>(level));
    EXPECT_EQ(result.entry.back().bytes, std::to_string(level) + ".ai");
    EXPECT_EQ(result.fileVersion, u"Adobe Illustrator(R) 24.0");
  }
  const FileResult& deepest = results.back();
  EXPECT_EQ(deepest.errorKind, ErrorKind::kRefused);
  // The refused archive is reported under its own name, as the last of the path.
  ASSERT_EQ(deepest.entry.size(), static_cast<std::size_t>(kArchiveDepth));
  EXPECT_EQ(deepest.entry.front().bytes, "2.zip");
  EXPECT_EQ(deepest.entry.back().bytes, std::to_string(kArchiveDepth + 1) + ".zip");
}

TEST_F(ArchiveMembersTest, CutArchiveFailsAfterWhatItHolds) {
  // Tar is laid out in blocks of 512 bytes, and the cut below keeps four. With a kHeader that fits
  // one block, these are a.ai's header and content, then b.ai's header and the first 512 of its
  // 100000 bytes.
  const std::string tar = MakeArchive(ARCHIVE_FORMAT_TAR_USTAR, {}, {{"a.ai", kHeader}, {"b.ai", std::string(100000, 'y')}});
  const std::vector<FileResult> results = Inspect("cut.tar", tar.substr(0, 2048));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].fileVersion, u"Adobe Illustrator(R) 24.0");
  EXPECT_EQ(Names(results[1]), std::vector<std::string>{"b.ai"});
  EXPECT_EQ(results[1].errorKind, ErrorKind::kDamagedMember);
}

TEST_F(ArchiveMembersTest, MemberOfTwoGibibytesRefusedAsItsFile) {
  // A sparse member: its header, then a hole up to 2 GiB; the extracted file is refused unread.
  struct archive* writer = archive_write_new();
  archive_write_set_format_pax(writer);
  // 64 KiB is enough for a member of 2 GiB, because the hole is recorded in the sparse map and not
  // written out.
  std::vector<char> buffer(1 << 16);
  std::size_t used = 0;
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  struct archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname(entry, "huge.ai");
  archive_entry_set_filetype(entry, AE_IFREG);
  // 2147483648 bytes, one more than a signed 32-bit number holds; the shift is done in 64 bits for
  // the same reason.
  archive_entry_set_size(entry, la_int64_t{1} << 31);
  archive_entry_sparse_add_entry(entry, 0, static_cast<la_int64_t>(kHeader.size()));
  ASSERT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << archive_error_string(writer);
  archive_write_data(writer, kHeader.data(), kHeader.size());
  archive_entry_free(entry);
  archive_write_close(writer);
  archive_write_free(writer);
  // Both readings must refuse it, even the one that stops at the header, although the header
  // stands at the member's very start.
  for (Reading reading : {Reading::kWholeFile, Reading::kUntilHeader}) {
    const std::vector<FileResult> results = Inspect("huge.tar", std::string(buffer.data(), used), reading);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error, u"メモリーストリームを拡張しているときにメモリーが不足しました");
    EXPECT_EQ(results[0].errorKind, ErrorKind::kStream);
  }
}

TEST(ArchiveNamesTest, EndingsThatOpen) {
  // Endings count in either case, and a compressed tar is known by its double ending or its short
  // form.
  for (const char16_t* name : {u"a.zip", u"A.ZIP", u"x.7z", u"x.tar", u"x.tar.gz", u"x.TGZ", u"x.tar.bz2", u"x.tar.xz",
                               u"x.tar.zst", u"x.lzh", u"x.LHA"}) {
    EXPECT_TRUE(IsArchiveName(name)) << ToUtf8(name);
  }
  // Near misses: a .gz without .tar, an ending that only begins with .zip, and a bare "zip"
  // without a dot.
  for (const char16_t* name : {u"a.ai", u"x.gz", u"x.zipx", u"zip", u"x.rar"}) EXPECT_FALSE(IsArchiveName(name)) << ToUtf8(name);
}

}  // namespace
}  // namespace orvanta::scan
