// The paths of a list, as --files-from reads them.
#pragma once

#include "input.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace orvanta::scan {

// Splits the bytes of a list into paths, one at a time, so that a list of any length takes the
// memory of its longest path: each path ends with the separator (a line feed, or NUL for names
// that may hold line breaks) or at the end of the list. An empty entry names nothing and is
// passed over; every other byte, a carriage return too, belongs to the path.
class PathList {
 public:
  PathList(Input& input, char separator);

  // Returns the next path, or nothing at the end of the list. Throws InputError, and
  // std::bad_alloc when a path does not fit in memory: that path is lost, and the next call goes
  // on with the one after it.
  std::optional<std::string> Next();

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 16;

  Input& input_;
  const char separator_;
  std::array<std::byte, kPiece> buffer_;  // held, not allocated: reading the list takes no memory
  std::size_t begin_ = 0, end_ = 0;
  bool ended_ = false;
  bool skipping_ = false;  // the rest of a path that did not fit is passed over
};

}  // namespace orvanta::scan
