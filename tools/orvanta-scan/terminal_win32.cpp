// Standard error's console on Windows: _isatty, the console window's width, and a control
// handler for Ctrl+C, Ctrl+Break and closing the console.
#include "terminal.h"
#include "terminal_system.h"

#include <windows.h>
#include <io.h>

namespace orvanta::scan {
namespace {

// Runs on a thread of its own; returning FALSE hands the event on to the default handler,
// which ends the program.
BOOL WINAPI OnConsoleEvent(DWORD) {
  EndProgressLine();
  return FALSE;
}

}  // namespace

bool ErrorIsTerminal() { return ::_isatty(2) != 0; }

bool OutputIsPipe() {
  const HANDLE output = reinterpret_cast<HANDLE>(::_get_osfhandle(1));
  return output != INVALID_HANDLE_VALUE && ::GetFileType(output) == FILE_TYPE_PIPE;  // sockets too
}

bool PlainTerminal() { return false; }

bool OutputIsTerminal() { return ::_isatty(1) != 0; }

int ErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void CatchEndingSignals() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void ReleaseEndingSignals() { ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

}  // namespace orvanta::scan
