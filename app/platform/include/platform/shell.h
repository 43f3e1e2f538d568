// Files dropped on a window from the desktop shell.
#pragma once

#include "forms.h"

namespace orvanta::platform {

// The message that carries a drop; its WParam is the drop's handle.
inline constexpr unsigned WM_DROPFILES = 0x0233;

// The handle of one drop, valid while its message is handled.
using HDROP = struct HDROP__*;

// Returns the drop handle that a WM_DROPFILES message carries.
inline HDROP DropHandle(const TMessage& message) { return reinterpret_cast<HDROP>(message.WParam); }

// From now on, files dropped on the window arrive as WM_DROPFILES messages (or no longer do).
void DragAcceptFiles(HWND window, bool accept);

// With index 0xFFFFFFFF returns the number of files in the drop. Otherwise copies the name of
// file `index` into `buffer` of `size` code units, terminating NUL included (a longer name is
// cut to size - 1), and returns the number of code units copied without the NUL; without a
// buffer, or with a size of 0, copies nothing and returns the name's length.
unsigned DragQueryFile(HDROP drop, unsigned index, char16_t* buffer, unsigned size);

}  // namespace orvanta::platform
