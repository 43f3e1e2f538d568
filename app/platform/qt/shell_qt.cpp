// Dropped files on Qt: the form takes drags of local files, and the drop's handle points at the
// names the drag carried.
#include "drop_files.h"
#include "form_window.h"

#include <platform/application.h>
#include <platform/shell.h>

#include <orvanta/text.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace orvanta::platform {
namespace qt {
namespace {

// The local files a drag carries, as the file system names them.
std::vector<std::u16string> LocalFiles(const QMimeData* data) {
  std::vector<std::u16string> names;
  if (data == nullptr || !data->hasUrls()) return names;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile() || (!url.host().isEmpty() && url.host() != u"localhost")) continue;
    // The raw bytes of the path, so that names that are not UTF-8 survive the trip.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.isEmpty()) names.push_back(PathFromNative({bytes.constData(), static_cast<std::size_t>(bytes.size())}));
  }
  return names;
}

}  // namespace

void FormWindow::SetAcceptFiles(bool accept) {
  acceptFiles_ = accept;
  setAcceptDrops(accept);
}

void FormWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptFiles_ && !LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void FormWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptFiles_ && !LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void FormWindow::dropEvent(QDropEvent* event) {
  if (!acceptFiles_) return;
  DropFiles drop{LocalFiles(event->mimeData())};
  if (drop.names.empty()) return;
  event->acceptProposedAction();
  // Like the shell's own message, the drop is handled once the drag has finished, so that a
  // box the handler opens does not hold up the program the files came from.
  QTimer::singleShot(0, this, [this, drop = std::move(drop)]() mutable {
    TMessage message{WM_DROPFILES, reinterpret_cast<std::uintptr_t>(&drop), 0};
    Dispatch(message);
  });
}

}  // namespace qt

void DragAcceptFiles(HWND window, bool accept) { qt::FormWindow::FromHandle(window)->SetAcceptFiles(accept); }

unsigned DragQueryFile(HDROP drop, unsigned index, char16_t* buffer, unsigned size) {
  const auto& names = reinterpret_cast<const qt::DropFiles*>(drop)->names;
  if (index == 0xFFFFFFFF) return static_cast<unsigned>(names.size());
  if (index >= names.size()) return 0;
  const std::u16string& name = names[index];
  // As the system's own call: without room, not even for the NUL, the name's length.
  if (buffer == nullptr || size == 0) return static_cast<unsigned>(name.size());
  const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
  std::copy_n(name.begin(), copied, buffer);
  buffer[copied] = u'\0';
  return static_cast<unsigned>(copied);
}

}  // namespace orvanta::platform
