// Splitting a list into paths.
#include "path_list.h"

#include <algorithm>

namespace orvanta::scan {
namespace {

constexpr std::size_t kListPiece = std::size_t{1} << 16;

}  // namespace

PathList::PathList(Input& input, char separator) : input_(input), separator_(separator), buffer_(kListPiece) {}

std::optional<std::string> PathList::Next() {
  std::string path;
  for (;;) {
    const auto* first = reinterpret_cast<const char*>(buffer_.data()) + begin_;
    const auto* last = reinterpret_cast<const char*>(buffer_.data()) + end_;
    const char* stop = std::find(first, last, separator_);
    path.append(first, stop);
    begin_ = static_cast<std::size_t>(stop - reinterpret_cast<const char*>(buffer_.data()));
    if (stop != last) {
      ++begin_;
      if (!path.empty()) return path;
      continue;
    }
    if (ended_) return path.empty() ? std::nullopt : std::optional<std::string>(std::move(path));
    begin_ = 0;
    end_ = input_.Read(buffer_.data(), buffer_.size());
    ended_ = end_ == 0;
  }
}

}  // namespace orvanta::scan
