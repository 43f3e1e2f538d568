// Windows sets no limit on a process's handles that a run could reach.
#include "descriptors.h"

namespace orvanta::scan {

std::optional<std::size_t> DescriptorsLeft() { return std::nullopt; }

}  // namespace orvanta::scan
