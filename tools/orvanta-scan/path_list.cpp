// Splitting a list into paths.
#include "path_list.h"

#include <algorithm>
#include <new>

namespace orvanta::scan {

PathList::PathList(Input& input, char separator) : input_(input), separator_(separator) {}

// Looks for the separator in the unread part of the buffer and refills when there is none, so a
// path may span several reads. Empty entries are passed over.
std::optional<std::string> PathList::Next() {
  std::string path;
  for (;;) {
    const auto* first = reinterpret_cast<const char*>(buffer_.data()) + begin_;
    const auto* last = reinterpret_cast<const char*>(buffer_.data()) + end_;
    const char* stop = std::find(first, last, separator_);
    if (!skipping_) {
      try {
        path.append(first, stop);
      } catch (const std::bad_alloc&) {
        // The flag outlives the exception: the next call drops the rest of this entry up to its
        // separator, rather than returning its tail as a path.
        skipping_ = true;
        throw;
      }
    }
    begin_ = static_cast<std::size_t>(stop - reinterpret_cast<const char*>(buffer_.data()));
    if (stop != last) {
      ++begin_;
      if (skipping_) {
        skipping_ = false;
        continue;
      }
      if (!path.empty()) return path;
      continue;
    }
    // A last path needs no separator after it.
    if (ended_) return path.empty() ? std::nullopt : std::optional<std::string>(std::move(path));
    begin_ = 0;
    end_ = input_.Read(buffer_.data(), buffer_.size());
    ended_ = end_ == 0;
  }
}

}  // namespace orvanta::scan
