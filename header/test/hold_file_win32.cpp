// A second process for the sharing tests: holds a file open for writing until its input closes.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  // Others may read and write meanwhile: only this handle's own write access stands in the way.
  const HANDLE file = ::CreateFileW(argv[1], GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD count = 0;
  char byte = 'h';
  if (!::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), &byte, 1, &count, nullptr)) return 1;
  // The parent ends the hold by closing the pipe; a read then delivers nothing.
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr) && count > 0) {
  }
  ::CloseHandle(file);
  return 0;
}
