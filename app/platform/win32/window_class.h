// The system window class that a form's top-level window is made of.
#pragma once

#include <windows.h>

#include <string>

namespace orvanta::platform::win32 {

// Registers the class `class_name` with the program's icon, once per process; throws
// EOutOfResources when the system refuses it.
void RegisterFormClass(const std::wstring& class_name, WNDPROC procedure);

}  // namespace orvanta::platform::win32
