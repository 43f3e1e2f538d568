// Starts orvanta-scan.exe with an exact command line naming a file whose name holds a lone
// surrogate, beside a decoy whose name has U+FFFD in its place, and checks that the decoy is not
// what is inspected: the name reaches the open as given (Wine keeps no such name, so the open
// fails), and the message shows the surrogate escaped. Usage: orvanta_scan_exact_launch ORVANTA-SCAN.EXE
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool WriteFileNamed(const std::wstring& path, const std::string& content) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  ::CloseHandle(file);
  return ok && written == content.size();
}

std::string Header(const char* creator) {
  return std::string("%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) ") + creator + "\r\n%%AI8_CreatorVersion: 1\r\n";
}

// Runs the command line in `folder`, returns its standard output and sets `status`.
std::string Run(std::wstring line, const std::wstring& folder, DWORD& status) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) return {};
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                                        &startup, &process);
  ::CloseHandle(write_end);
  std::string output;
  if (started) {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
    ::WaitForSingleObject(process.hProcess, 30000);
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }
  ::CloseHandle(read_end);
  return output;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"orvanta-lone-" + std::to_wstring(::GetCurrentProcessId());
  if (!::CreateDirectoryW(folder.c_str(), nullptr)) return 3;
  const std::wstring lone = std::wstring(L"lone") + wchar_t(0xD800) + L".ai";
  const std::wstring decoy = std::wstring(L"lone") + wchar_t(0xFFFD) + L".ai";
  int failures = 0;
  const bool made = WriteFileNamed(folder + L"\\" + lone, Header("named"));
  if (!WriteFileNamed(folder + L"\\" + decoy, Header("decoy"))) {
    std::puts("FAIL: the files could not be made");
    failures = 1;
  } else {
    DWORD status = 99;
    const std::string output = Run(L"\"" + std::wstring(argv[1]) + L"\" " + lone, folder, status);
    const bool named = made ? status == 0 && output.find("Adobe Illustrator(R) named") != std::string::npos
                            : status == 1 && output.find("lone\\ud800.ai: ") != std::string::npos;
    if (!named || output.find("decoy") != std::string::npos) {
      std::printf("FAIL: a lone surrogate in the argument: status %lu, output:\n%s\n", status, output.c_str());
      failures = 1;
    } else {
      std::printf("ok: a lone surrogate in the argument names its own file\n%s", output.c_str());
    }
  }
  ::DeleteFileW((folder + L"\\" + lone).c_str());
  ::DeleteFileW((folder + L"\\" + decoy).c_str());
  ::RemoveDirectoryW(folder.c_str());
  return failures;
}
