// The descriptors a run of many threads may use: each thread opening a file, each file in flight
// keeping the folder it was found in open, and the walk's own folders all come out of the
// process's limit.
#pragma once

#include <cstddef>
#include <optional>

namespace orvanta::scan {

// Returns how many more descriptors the process may open now, below its limit; nothing when the
// system sets no such limit.
std::optional<std::size_t> DescriptorsLeft();

// How large a pool is made.
struct PoolSize {
  unsigned threads = 1;
  std::size_t inFlight = 1;  // files submitted and not yet reported, at most
};

// Returns the pool for `jobs` threads that stays within `left` descriptors, with `walkFolders`
// of them kept for the walk: as asked when there are enough, with fewer files in flight and then
// fewer threads when not, one thread and one file at the least.
PoolSize PoolSizeWithin(unsigned jobs, std::size_t perThreadInFlight, std::optional<std::size_t> left,
                        std::size_t walkFolders);

}  // namespace orvanta::scan
