// The paths of a list, as --files-from reads them.
#pragma once

#include "input.h"

#include <optional>
#include <string>
#include <vector>

namespace orvanta::scan {

// Splits the bytes of a list into paths, one at a time, so that a list of any length takes the
// memory of its longest path: each path ends with the separator (a line feed, or NUL for names
// that may hold line breaks) or at the end of the list. An empty entry names nothing and is
// passed over; every other byte, a carriage return too, belongs to the path.
class PathList {
 public:
  PathList(Input& input, char separator);

  // Returns the next path, or nothing at the end of the list. Throws InputError.
  std::optional<std::string> Next();

 private:
  Input& input_;
  const char separator_;
  std::vector<std::byte> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool ended_ = false;
};

}  // namespace orvanta::scan
