// The shell's side on Win32: the command line of a real process, and real drop handles.
#include "support_win32.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <shellapi.h>
#include <shlobj.h>

#undef DragQueryFile  // the layer's own function, not the system's macro

#include <filesystem>
#include <fstream>

using namespace orvanta;
using namespace orvanta::platform;
using namespace orvanta::test;

namespace {

// Starts this program again as a child in `mode` with exactly `command_line`; returns its exit
// code and what it printed.
DWORD RunChild(const char* mode, const std::u16string& command_line, std::string* output = nullptr) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) return 0xFFFFFFFF;
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = write;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring line = win32::Wide(command_line);
  PROCESS_INFORMATION process{};
  SetEnvironmentVariableA("ORVANTA_TEST_CHILD", mode);
  const std::wstring program = OwnPath();
  const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process);
  SetEnvironmentVariableA("ORVANTA_TEST_CHILD", nullptr);
  CloseHandle(write);
  if (!started) {
    CloseHandle(read);
    return 0xFFFFFFFF;
  }
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(read);
  WaitForSingleObject(process.hProcess, 30000);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (output != nullptr) *output = text;
  return code;
}

std::vector<std::u16string> DecodeReport(const std::string& report) {
  std::vector<std::u16string> params;
  std::size_t pos = report.find('\n');
  if (pos == std::string::npos) return params;
  const int count = std::atoi(report.substr(0, pos).c_str());
  ++pos;
  for (int i = 0; i < count; ++i) {
    std::size_t end = report.find('\n', pos);
    if (end == std::string::npos) end = report.size();
    std::string line = report.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::u16string param;
    for (std::size_t j = 0; j + 4 <= line.size(); j += 4) {
      param.push_back(static_cast<char16_t>(std::stoul(line.substr(j, 4), nullptr, 16)));
    }
    params.push_back(param);
    pos = end + 1;
  }
  return params;
}

struct LineCase {
  const char* name;
  std::u16string line;
  std::vector<std::u16string> params;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << ToUtf8(c.line); }

class Win32ShellCommandLine : public testing::TestWithParam<LineCase> {};

TEST_P(Win32ShellCommandLine, ParamStrSplitsTheProcesssOwnLine) {
  std::string report;
  ASSERT_EQ(RunChild("params", GetParam().line, &report), 0u) << report;
  EXPECT_EQ(DecodeReport(report), GetParam().params) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Win32ShellCommandLine,
    testing::Values(
        LineCase{"QuotedPathWithBlanks", u"orvanta.exe \"C:\\My Files\\logo.ai\" second.ai",
                 {u"C:\\My Files\\logo.ai", u"second.ai"}},
        LineCase{"UnquotedPathWithBlanks", u"orvanta.exe C:\\My Files\\logo.ai", {u"C:\\My", u"Files\\logo.ai"}},
        LineCase{"ReverseSolidusBeforeClosingQuote", u"\"C:\\Program Files\\orvanta.exe\" \"C:\\dir\\\" x.ai",
                 {u"C:\\dir\\", u"x.ai"}},
        LineCase{"OnlyPairsOfQuotes", u"orvanta.exe \"\" \"\"", {}},
        LineCase{"NoArgument", u"orvanta.exe", {}},
        LineCase{"Japanese", u"orvanta.exe \"C:\\図面\\ロゴ.ai\"", {u"C:\\図面\\ロゴ.ai"}}),
    test::CaseName());

class Win32ShellDropOnForm : public testing::Test {
 protected:
  void TearDown() override {
    form_.reset();
    Form1 = nullptr;
  }
  std::unique_ptr<TForm1> form_ = CreateMainForm();
};

TEST_F(Win32ShellDropOnForm, RegistersTheWindowAndTakesTheWholeName) {
  EXPECT_NE(GetWindowLongW(WindowOf(*form_), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  // A real file 300 code units deep: its first 258 end inside a folder's name, not in ".ai".
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::u16string top = win32::U16(temp) + u"orvanta-deep-drop";
  const std::u16string folder = top + u"\\" + std::u16string(120, u'd') + u"\\" + std::u16string(120, u'e');
  const std::u16string path = folder + u"\\" + std::u16string(300 - folder.size() - 4, u'f') + u".ai";
  ASSERT_EQ(path.size(), 300u);
  // Removed however the test ends: the C++ library's own walk stops at the system's short-path
  // limit, the system's calls do not.
  struct Removed {
    const std::u16string& top;
    const std::u16string& folder;
    const std::u16string& path;
    ~Removed() {
      DeleteFileW(win32::Wide(path).c_str());
      for (std::u16string gone = folder; gone.size() >= top.size(); gone.resize(gone.rfind(u'\\'))) {
        RemoveDirectoryW(win32::Wide(gone).c_str());
      }
    }
  } removed{top, folder, path};
  std::filesystem::create_directories(std::filesystem::path(win32::Wide(folder)));
  {
    std::ofstream file(std::filesystem::path(win32::Wide(path)), std::ios::binary);
    file << "%!PS-Adobe-3.0 \r\n%%Creator: Deep\r\n%%AI8_CreatorVersion: 3.0\r\n" << std::string(60, ' ');
  }
  BoxWatcher watcher;
  PostMessageW(WindowOf(*form_), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({path})), 0);
  ASSERT_TRUE(PumpUntil([&] { return form_->E_fn.Text() == path; }));
  EXPECT_TRUE(form_->Timer1.Enabled());
  ASSERT_TRUE(PumpUntil([&] { return form_->E_Creator.Text() == u"3.0" || watcher.Count() > 0; }));
  const std::vector<BoxSeen> seen = watcher.Seen();
  EXPECT_TRUE(seen.empty()) << (seen.empty() || seen[0].texts.empty() ? std::string() : ToUtf8(seen[0].texts[0]));
  EXPECT_EQ(form_->E_Ver.Text(), u"Deep");
}

TEST_F(Win32ShellDropOnForm, SeveralFilesOrARefusedNameOnlyTellTheUser) {
  BoxWatcher watcher;
  PostMessageW(WindowOf(*form_), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({u"C:\\a.ai", u"C:\\b.ai"})), 0);
  ASSERT_TRUE(PumpUntil([&] { return watcher.Count() == 1; }));
  PostMessageW(WindowOf(*form_), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({u"C:\\notes.txt"})), 0);
  ASSERT_TRUE(PumpUntil([&] { return watcher.Count() == 2; }));
  const std::vector<BoxSeen> seen = watcher.Seen();
  EXPECT_EQ(seen[0].texts, std::vector<std::u16string>{u"ファイルは一度に１つのみドロップしてください"});
  EXPECT_EQ(seen[1].texts, std::vector<std::u16string>{std::u16string(kRefusalMessage)});
  EXPECT_EQ(form_->E_fn.Text(), u"");
  EXPECT_FALSE(form_->Timer1.Enabled());
}

}  // namespace
