// The files of one drop, as the drop's handle refers to them.
#pragma once

#include <string>
#include <vector>

namespace orvanta::platform::qt {

struct DropFiles {
  std::vector<std::u16string> names;
};

}  // namespace orvanta::platform::qt
