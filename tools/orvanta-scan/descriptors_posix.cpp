// The descriptors left on POSIX: the soft limit less those open now, counted in /proc.
#include "descriptors.h"

#include <dirent.h>
#include <sys/resource.h>

#include <string_view>

namespace orvanta::scan {

std::optional<std::size_t> DescriptorsLeft() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  // Those open now: inherited ones count too. Without /proc, the three standard ones are assumed.
  std::size_t open = 3;
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    open = 0;
    while (const dirent* entry = ::readdir(fds)) {
      if (entry->d_name[0] != '.') ++open;
    }
    ::closedir(fds);
    if (open > 0) --open;  // the listing's own
  }
  const auto cap = static_cast<std::size_t>(limit.rlim_cur);
  return cap > open ? cap - open : 0;
}

}  // namespace orvanta::scan
