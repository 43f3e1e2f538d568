/* The table of libarchive's calls that -z reads with, over the libarchive linked in here. */
#include "archive_library.h"

static struct archive* NewReader(void) {
  struct archive* reader = archive_read_new();
  if (!reader) return NULL;
  archive_read_support_format_zip(reader);
  archive_read_support_format_7zip(reader);
  archive_read_support_format_tar(reader);
  archive_read_support_format_lha(reader);
  archive_read_support_filter_gzip(reader);
  archive_read_support_filter_xz(reader);
  archive_read_support_filter_bzip2(reader);
  archive_read_support_filter_zstd(reader);
  /* A zip member's name as its bytes: the tool decodes it, not libarchive. */
  archive_read_set_format_option(reader, "zip", "compat-2x", "1");
  /* An lha name is always decoded by libarchive, in the locale's character set unless the
     archive names one: as ISO-8859-1 each character is one of its bytes, for the tool to decode,
     and no name fails the archive. */
  archive_read_set_format_option(reader, "lha", "hdrcharset", "ISO-8859-1");
  return reader;
}

const struct orvanta_archive_library orvanta_archive_library_1 = {
    sizeof(struct orvanta_archive_library),
    NewReader,
    archive_read_free,
    archive_read_set_callback_data,
    archive_read_set_read_callback,
    archive_read_set_seek_callback,
    archive_read_open1,
    archive_read_next_header,
    archive_read_data,
    archive_read_data_block,
    archive_error_string,
    archive_format,
    archive_entry_filetype,
    archive_entry_hardlink,
    archive_entry_pathname,
    archive_entry_pathname_utf8,
    archive_entry_is_encrypted,
    archive_entry_is_data_encrypted,
    archive_entry_size_is_set,
    archive_entry_size,
};
