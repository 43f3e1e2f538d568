// The folder walk's rules, the same on every system: "." and ".." and links to folders passed
// over, the names in byte order, folders depth first, the file-name rule for files, a folder met
// again below itself reported as a loop, and the way back up checked folder by folder.
#include "walk.h"

#include "archive_members.h"

#include "path_text.h"
#include "tool_texts.h"
#include "walk_system.h"

#include <orvanta/header.h>
#include <orvanta/messages.h>

#include <algorithm>
#include <set>
#include <vector>

namespace orvanta::scan {
namespace {

using walk_system::Entry;
using walk_system::Identity;
using walk_system::Opened;

// A folder being walked, with the next entry to look at.
struct Level {
  std::shared_ptr<const OpenFolder> folder;  // none while closed to spare descriptors
  std::string path;                          // as shown
  std::string name;                          // in the folder above; none for the start
  Identity identity;
  std::vector<Entry> entries;
  std::size_t next = 0;
};

class Walk {
 public:
  Walk(const std::function<void(FileToInspect)>& visit,
       const std::function<void(const std::string&, const std::string&)>& failed, bool archives,
       const std::function<void(std::u16string_view)>& passed)
      : visit_(visit), failed_(failed), passed_(passed), archives_(archives),
        keptOpen_(walk_system::FoldersKeptOpen()) {}

  void Run(const std::string& start) {
    Opened top = walk_system::OpenStart(start);
    if (top.state != Opened::State::kOpen) {
      failed_(start, top.reason);
      return;
    }
    if (!Enter(std::move(top), start, std::string())) return;
    // The folder just left, by which the one above is found again when it was closed.
    std::shared_ptr<const OpenFolder> below;
    while (!levels_.empty()) {
      if (!levels_.back().folder) {
        const bool reopened = Reopen(below);
        below.reset();
        if (!reopened) continue;
      }
      below.reset();
      Level& level = levels_.back();
      if (level.next == level.entries.size()) {
        below = std::move(level.folder);
        Leave();
        continue;
      }
      const Entry entry = std::move(level.entries[level.next++]);
      std::string path = walk_system::ChildPath(level.path, entry.name);
      if (entry.kind == Entry::Kind::kFolder) {
        EnterChild(*level.folder, entry.name, std::move(path));  // `level` may move here
      } else if (const std::u16string text = PathText(path); Visited(text)) {
        visit_(FileToInspect(std::move(path), level.folder, entry.name));
      } else if (passed_) {
        passed_(text);
      }
    }
  }

 private:
  // The file-name rule, and with -z the archives' names.
  bool Visited(std::u16string_view path) const {
    return IsCandidateFile(path) || (archives_ && IsArchiveName(path));
  }

  void EnterChild(const OpenFolder& parent, const std::string& name, std::string path) {
    Opened child = walk_system::OpenChild(parent, name);
    if (child.state == Opened::State::kNotAFolder) return;  // replaced since it was listed
    if (child.state == Opened::State::kFailed) {
      failed_(path, child.reason);
      return;
    }
    // The same folder as one being walked above it (a folder mounted inside itself): walking it
    // would list the same files again, without end.
    if (child.identity.known && above_.contains(child.identity)) {
      failed_(path, Translated(messages::kFileSystemLoop));
      return;
    }
    Enter(std::move(child), std::move(path), name);
  }

  // Lists the folder and makes it the level walked; reports it when it cannot be listed.
  bool Enter(Opened opened, std::string path, std::string name) {
    Level level;
    if (std::optional<std::string> reason = walk_system::List(*opened.folder, level.entries)) {
      failed_(path, *reason);
      return false;
    }
    std::erase_if(level.entries, [](const Entry& entry) {
      return entry.name == "." || entry.name == ".." || entry.kind == Entry::Kind::kFolderLink;
    });
    // The raw bytes of the names, which keeps the order independent of the locale.
    std::sort(level.entries.begin(), level.entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    level.folder = std::move(opened.folder);
    level.identity = opened.identity;
    level.path = std::move(path);
    level.name = std::move(name);
    if (level.identity.known) above_.insert(level.identity);
    levels_.push_back(std::move(level));
    // The folder furthest up that is still open is closed.
    if (levels_.size() > keptOpen_) levels_[levels_.size() - 1 - keptOpen_].folder.reset();
    return true;
  }

  void Leave() {
    if (levels_.back().identity.known) above_.erase(levels_.back().identity);
    levels_.pop_back();
  }

  static bool Same(const Opened& opened, const Level& level) {
    return opened.state == Opened::State::kOpen && opened.identity == level.identity;
  }

  // Opens again the innermost level, closed to spare descriptors: from the folder just left when
  // that still lies in it, else name by name from the nearest open folder above, or from the
  // start. A folder that is no longer where the walk found it ends the walk of it and of what is
  // below it, reported when its name now leads nowhere; returns false then.
  bool Reopen(const std::shared_ptr<const OpenFolder>& below) {
    if (below) {
      Opened up = walk_system::OpenParent(*below);
      if (Same(up, levels_.back())) {
        levels_.back().folder = std::move(up.folder);
        return true;
      }
    }
    std::size_t first = levels_.size() - 1;
    while (first > 0 && !levels_[first - 1].folder) --first;
    std::shared_ptr<const OpenFolder> at = first > 0 ? levels_[first - 1].folder : nullptr;
    for (std::size_t k = first; k < levels_.size(); ++k) {
      Opened opened = k == 0 ? walk_system::OpenStart(levels_[0].path) : walk_system::OpenChild(*at, levels_[k].name);
      if (!Same(opened, levels_[k])) {
        if (opened.state == Opened::State::kFailed) failed_(levels_[k].path, opened.reason);
        while (levels_.size() > k) Leave();
        if (k > first) levels_.back().folder = std::move(at);
        return false;
      }
      at = std::move(opened.folder);
    }
    levels_.back().folder = std::move(at);
    return true;
  }

  const std::function<void(FileToInspect)>& visit_;
  const std::function<void(const std::string&, const std::string&)>& failed_;
  const std::function<void(std::u16string_view)>& passed_;
  const bool archives_;
  const std::size_t keptOpen_;
  // The folders being walked, outermost first: depth costs heap, not stack, so no tree is too
  // deep for the walk.
  std::vector<Level> levels_;
  std::set<Identity> above_;  // the identities of levels_
};

}  // namespace

void WalkFolder(const std::string& folder, const std::function<void(FileToInspect)>& visit,
                const std::function<void(const std::string&, const std::string&)>& failed, bool archives,
                const std::function<void(std::u16string_view)>& passed) {
  Walk(visit, failed, archives, passed).Run(folder);
}

}  // namespace orvanta::scan
