// Fuzz target: orvanta-scan -z's reader over any bytes as an archive, both readings. Each
// outcome must be whole: a failure has its kind, every member outcome names the member, an
// answer has no failure kind; a member answered under both readings gets the same header texts
// unless the whole reading found it damaged.
#include "archive_members.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace orvanta::scan;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<FileResult> Inspect(const std::string& path, Reading reading) {
  std::vector<FileResult> results;
  InspectArchive(path, reading, [&](FileResult result) {
    Check(result.error.has_value() == result.errorKind.has_value());
    if (!result.error) Check(!result.entry.empty());
    if (!result.found) Check(!result.fileVersion && !result.creatorVersion);
    results.push_back(std::move(result));
  });
  return results;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input as a regular file of its own, in memory.
  const int fd = ::memfd_create("archive", 0);
  if (fd < 0) return 0;
  for (std::size_t done = 0; done < size;) {
    const ssize_t wrote = ::write(fd, data + done, size - done);
    if (wrote <= 0) {
      ::close(fd);
      return 0;
    }
    done += static_cast<std::size_t>(wrote);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const std::vector<FileResult> whole = Inspect(path, Reading::kWholeFile);
  const std::vector<FileResult> fast = Inspect(path, Reading::kUntilHeader);
  ::close(fd);
  // The whole reading stops where --fast may not, never the other way round; a member both
  // answer is answered alike.
  for (std::size_t i = 0; i < whole.size() && i < fast.size(); ++i) {
    if (whole[i].entry != fast[i].entry) break;
    if (!whole[i].error && !fast[i].error) {
      Check(whole[i].found == fast[i].found && whole[i].fileVersion == fast[i].fileVersion &&
            whole[i].creatorVersion == fast[i].creatorVersion);
    }
  }
  return 0;
}
