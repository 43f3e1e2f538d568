/* The part of libarchive that -z reads with, as one table of its calls. On POSIX systems the
 * table is the one symbol of a module the tool loads on the first archive it meets, so that a
 * run without archives maps and relocates neither libarchive nor its compression libraries; on
 * Windows it is linked in. The module and the tool are built together from this header: a
 * change of the table is a new name of its symbol. */
#ifndef ORVANTA_SCAN_ARCHIVE_LIBRARY_H
#define ORVANTA_SCAN_ARCHIVE_LIBRARY_H

#include <archive.h>
#include <archive_entry.h>

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct orvanta_archive_library {
  size_t size; /* sizeof the table, checked on loading */
  /* A reader of the formats and filters -z opens, or null when memory ran out. */
  struct archive* (*new_reader)(void);
  int (*read_free)(struct archive*);
  int (*read_set_callback_data)(struct archive*, void*);
  int (*read_set_read_callback)(struct archive*, archive_read_callback*);
  int (*read_set_seek_callback)(struct archive*, archive_seek_callback*);
  int (*read_open1)(struct archive*);
  int (*read_next_header)(struct archive*, struct archive_entry**);
  la_ssize_t (*read_data)(struct archive*, void*, size_t);
  int (*read_data_block)(struct archive*, const void**, size_t*, la_int64_t*);
  const char* (*error_string)(struct archive*);
  int (*format)(struct archive*);
  __LA_MODE_T (*entry_filetype)(struct archive_entry*);
  const char* (*entry_hardlink)(struct archive_entry*);
  const char* (*entry_pathname)(struct archive_entry*);
  const char* (*entry_pathname_utf8)(struct archive_entry*);
  int (*entry_is_encrypted)(struct archive_entry*);
  int (*entry_is_data_encrypted)(struct archive_entry*);
  int (*entry_size_is_set)(struct archive_entry*);
  la_int64_t (*entry_size)(struct archive_entry*);
};

#define ORVANTA_ARCHIVE_LIBRARY_SYMBOL "orvanta_archive_library_1"
extern const struct orvanta_archive_library orvanta_archive_library_1;

#ifdef __cplusplus
}
#endif

#endif
