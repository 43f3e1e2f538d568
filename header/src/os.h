// Operating-system services of the header scan: opening, reading and describing files.
#pragma once

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#ifndef _WIN32
struct stat;
#endif

namespace orvanta::os {

#ifdef _WIN32
// The Windows calls the loader makes, in their own shapes (HANDLE is void*, DWORD unsigned long,
// BOOL int); tests replace entries to inject failures.
struct SystemCalls {
  void* (*createFile)(const wchar_t* path, unsigned long access, unsigned long share,
                      unsigned long disposition, unsigned long attributes);
  unsigned long (*getFileType)(void* file);
  int (*getFileSizeEx)(void* file, std::int64_t* size);
  int (*readFile)(void* file, void* buffer, unsigned long size, unsigned long* got);
  int (*closeHandle)(void* file);
  void* (*allocate)(std::size_t size);
};
#else
// The system calls the loader makes; tests replace entries to inject failures. Names are opened
// relative to a folder's descriptor, or to the current folder (AT_FDCWD).
struct SystemCalls {
  int (*openAt)(int folder, const char* path, int flags);
  int (*fstat)(int fd, struct stat* info);
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
  int (*close)(int fd);
  void* (*allocate)(std::size_t size);
};
#endif

// The text of a failed read, which every system's loader raises alike.
inline constexpr std::u16string_view kReadErrorText = u"ストリームからの読み取りエラー";

// Returns the calls in use; a test may assign to them and must restore them.
SystemCalls& Calls();

struct FreeDeleter {
  void operator()(std::byte* p) const;
};

// The one buffer a file is read through, reused for every piece. It starts on a boundary inside
// a block a little larger: the kernel copies into a destination that starts just past a page
// boundary, where malloc puts large blocks, several times slower than into an aligned one.
class ReadBuffer {
 public:
  // The boundary, and the extra bytes the block needs.
  static constexpr std::size_t kAlignment = 64;

  // Takes ownership of a block of at least size + kAlignment - 1 bytes from the allocator, or
  // of none.
  ReadBuffer(void* block, std::size_t size);

  // Returns the buffer's first byte, or null when there is no block.
  std::byte* get() const { return buffer_; }

  // Returns the buffer's size in bytes.
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<std::byte[], FreeDeleter> block_;
  std::byte* buffer_;
  std::size_t size_;
};

// A file open for reading, closed when the object goes.
class ReadOnlyFile {
 public:
  // Opens an existing regular file that nobody else holds for writing; throws EFOpenError.
  explicit ReadOnlyFile(std::u16string_view path);
#ifndef _WIN32
  // Opens the file `name` of the open folder `folder` by the same rules, however deep the folder
  // lies; messages name the file by `shown`, its whole path.
  ReadOnlyFile(int folder, std::string_view name, std::u16string_view shown);
#endif
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // Returns the file's size in bytes.
  std::uint64_t Size() const { return size_; }

  // Reads at least one and at most `size` bytes into `buffer` and returns how many; throws
  // EReadError when the read fails or the file has ended.
  std::size_t Read(std::byte* buffer, std::size_t size);

  // Moves the next read to `offset` from the file's start; throws EReadError.
  void Seek(std::uint64_t offset);

  // Closes the file now.
  void Close();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  void Open(int folder, const std::string& name, std::u16string_view shown);

  int fd_ = -1;
#endif
  std::uint64_t size_ = 0;
};

// Returns a buffer of `size` bytes, not zero-filled; throws EOutOfMemory.
ReadBuffer AllocateReadBuffer(std::size_t size);

// Returns the path made absolute against the current folder and normalised lexically.
std::u16string AbsolutePath(std::u16string_view path);

#ifdef _WIN32
// A name as a path of the file system: its full path as the user reads it ("C:\a\b.ai",
// "\\server\share\b.ai") and the form that is opened ("\\?\C:\a\b.ai",
// "\\?\UNC\server\share\b.ai"), which the system takes literally.
struct FileSystemPath {
  std::u16string shown;
  std::u16string opened;
};

// Returns the file-system path a name stands for: the current folder (or the drive's) joined
// with the name, "." and ".." resolved, each name spelt as given. A name that is already a
// literal path of a drive or a share is kept as it is. Returns nothing for an empty name and
// for a name in the device namespace ("\\.\...", or "\\?\" before anything but a drive or
// "UNC\").
std::optional<FileSystemPath> FileSystemPathOf(std::u16string_view name);
#endif

// Returns the system's description of an error number (errno, or GetLastError's code on Windows)
// in the user's language.
std::u16string ErrorText(int error);

// Removes control characters, blanks and full stops from the end of a description.
std::u16string TrimDescription(std::u16string description);

// Returns the open-failure message for the path and the error number.
std::u16string OpenFailureMessage(std::u16string_view path, int error);

}  // namespace orvanta::os
