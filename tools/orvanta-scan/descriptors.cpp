// The share of the descriptors a pooled run takes.
#include "descriptors.h"

#include <algorithm>

namespace orvanta::scan {
namespace {

// A thread holds two while it opens a file (the name looked at, then the file opened for
// reading); a file in flight holds at most its folder.
constexpr std::size_t kPerThread = 2;
// What the walk opens beyond the folders it keeps (the next folder before the furthest is
// closed, a copy of one for its listing, the way back up), and what the rest of the run may open
// meanwhile (the message catalog, the locale's files, a list of paths).
constexpr std::size_t kWalkBeyondKept = 4;
constexpr std::size_t kRest = 8;

}  // namespace

PoolSize PoolSizeWithin(unsigned jobs, std::size_t perThreadInFlight, std::optional<std::size_t> left,
                        std::size_t walkFolders) {
  PoolSize size{jobs, std::size_t{jobs} * perThreadInFlight};
  if (!left) return size;
  const std::size_t reserved = std::min(walkFolders, *left) + kWalkBeyondKept + kRest;
  const std::size_t budget = *left > reserved ? *left - reserved : 0;
  // Each thread takes its two and at least one file in flight.
  size.threads = static_cast<unsigned>(std::clamp<std::size_t>(budget / (kPerThread + 1), 1, jobs));
  const std::size_t for_files = budget > kPerThread * size.threads ? budget - kPerThread * size.threads : 0;
  size.inFlight = std::clamp<std::size_t>(for_files, size.threads, std::size_t{size.threads} * perThreadInFlight);
  return size;
}

}  // namespace orvanta::scan
