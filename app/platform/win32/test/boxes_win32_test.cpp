// The boxes on Win32: the message box's keys, place and owner, the guard, the last-resort box,
// and the real program as a user starts it.
#include "failure_texts.h"
#include "support_win32.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <orvanta/test/cases.h>
#include <orvanta/test/temporary_folder.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace orvanta;
using namespace orvanta::platform;
using namespace orvanta::test;

namespace {

RECT WorkArea() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

bool CentredOn(const RECT& box, const RECT& area) {
  const long dx = (box.left + box.right) / 2 - (area.left + area.right) / 2;
  const long dy = (box.top + box.bottom) / 2 - (area.top + area.bottom) / 2;
  return std::abs(dx) <= 4 && std::abs(dy) <= 4;
}

TEST(Win32Boxes, MessageBoxClosesWithEscHasOkAsDefaultAndIsCentred) {
  // Answered with the cancel command, as Esc gives it: the box still closes.
  BoxWatcher watcher(IDCANCEL);
  ShowMessage(kRefusalMessage);
  const std::vector<BoxSeen> seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].defaultButton, u"OK");
  EXPECT_TRUE(CentredOn(seen[0].frame, WorkArea()))
      << seen[0].frame.left << "," << seen[0].frame.top << " " << seen[0].frame.right << "," << seen[0].frame.bottom;
}

struct LongTextCase {
  const char* name;
  bool errorBox;
  std::u16string text;
};

void PrintTo(const LongTextCase& c, std::ostream* os) { *os << c.name << ", " << c.text.size() << " units"; }

std::u16string PathOfManyFolders() {
  std::u16string path = u"Z:";
  while (path.size() < 9640) path += u"\\folder-0123456";
  return u"ファイル " + path + u"\\x.ai は開けません。 指定されたパスが見つかりません。 ";
}

class Win32BoxesLongText : public testing::TestWithParam<LongTextCase> {};

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom && inner.right > inner.left && inner.bottom > inner.top;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

TEST_P(Win32BoxesLongText, KeepTheBoxAndItsButtonOnTheScreen) {
  BoxWatcher watcher;
  if (GetParam().errorBox) {
    Application->ShowException(EFOpenError(GetParam().text));
  } else {
    ShowMessage(GetParam().text);
  }
  const std::vector<BoxSeen> seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 1u);
  const RECT area = WorkArea();
  EXPECT_TRUE(Inside(seen[0].frame, area)) << "box " << Describe(seen[0].frame) << " on " << Describe(area);
  ASSERT_EQ(seen[0].buttonFrames.size(), 1u);
  EXPECT_TRUE(Inside(seen[0].buttonFrames[0], area)) << "button " << Describe(seen[0].buttonFrames[0]);
  // Nothing of the text is lost: it is all in the box, which shows it or scrolls to it.
  const std::u16string shown = GetParam().errorBox ? ErrorBoxText(GetParam().text) : GetParam().text;
  EXPECT_EQ(seen[0].texts, std::vector<std::u16string>{shown});
  for (const RECT& text : seen[0].textFrames) {
    EXPECT_TRUE(Inside(text, seen[0].frame)) << "text " << Describe(text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Win32BoxesLongText,
    testing::Values(
        LongTextCase{"PathOfManyFolders", true, PathOfManyFolders()},
        LongTextCase{"OneNameWithoutABreak", true, u"ファイル Z:\\tmp\\" + std::u16string(3000, u'x') + u".ai は開けません。 "},
        LongTextCase{"JapaneseWithoutBlanks", false, std::u16string(4000, u'漢')},
        LongTextCase{"ManyLines", false, [] {
                       std::u16string lines;
                       for (int i = 0; i < 300; ++i) lines += u"line\r\n";
                       return lines;
                     }()}),
    test::CaseName());

TEST(Win32Boxes, BoxKeepsTheActiveWindowFromInput) {
  auto form = CreateMainForm();
  form->Show();
  SetActiveWindow(WindowOf(*form));
  PumpFor(std::chrono::milliseconds(50));
  BoxWatcher watcher;
  ShowMessage(u"x");
  ASSERT_EQ(watcher.Count(), 1u);
  EXPECT_FALSE(watcher.Seen()[0].ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(WindowOf(*form)));
  form.reset();
  Form1 = nullptr;
}

// A plain form from the program's description, with no handlers of its own.
class PlainForm : public TForm {
 public:
  PlainForm() : TForm("TFORM1") {}
};

TEST(Win32Boxes, BoxIsOwnedByTheMainWindowAlsoInTheBackground) {
  PlainForm* main = nullptr;
  Application->CreateForm(main);
  ASSERT_EQ(Application->MainForm(), main);
  main->Show();
  // Another thread's window takes the foreground, as another program's would after a drop:
  // no window of this thread is active any more.
  std::atomic<::HWND> other{nullptr};
  std::atomic<bool> done{false};
  std::thread foreground([&] {
    ::HWND window = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(window);
    other = window;
    while (!done) {
      MSG message{};
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      Sleep(5);
    }
    DestroyWindow(window);
  });
  ASSERT_TRUE(PumpUntil([&] { return other != nullptr && GetActiveWindow() == nullptr; }))
      << "active: " << GetActiveWindow();
  {
    BoxWatcher watcher;
    ShowMessage(u"x");
    ASSERT_EQ(watcher.Count(), 1u);
    EXPECT_EQ(watcher.Seen()[0].owner, WindowOf(*main));
    EXPECT_FALSE(watcher.Seen()[0].ownerEnabled);
  }
  EXPECT_TRUE(IsWindowEnabled(WindowOf(*main)));
  done = true;
  foreground.join();
  // Without a main window the boxes of the later tests are owned by the active window again.
  main->Close();
  EXPECT_FALSE(IsWindow(WindowOf(*main)));
}

// A form whose handlers fail, to see the guard at work.
class FailingForm : public TForm {
 public:
  FailingForm() : TForm("TFORM1") {
    BindMessage(WM_APP + 1, [this](TMessage&) {
      ++runs;
      throw EStringListError(u"リストのインデックスが範囲を超えています (1)");
    });
  }
  TTimer Timer1{*this, "Timer1"};
  int runs = 0;
};

TEST(Win32Boxes, FailureOfAMessageOrATickReachesTheErrorBox) {
  FailingForm form;
  BoxWatcher watcher;
  SendMessageW(WindowOf(form), WM_APP + 1, 0, 0);
  ASSERT_EQ(watcher.Count(), 1u);
  EXPECT_EQ(watcher.Seen()[0].texts, std::vector<std::u16string>{u"リストのインデックスが範囲を超えています (1)"});
  EXPECT_EQ(watcher.Seen()[0].caption, u"Orvanta");

  form.Timer1.OnTimer = [&](TObject*) {
    form.Timer1.SetEnabled(false);
    throw std::runtime_error("tick");
  };
  form.Timer1.SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return watcher.Count() == 2; }));
  EXPECT_EQ(watcher.Seen()[1].texts, std::vector<std::u16string>{u"tick."});
  EXPECT_EQ(form.runs, 1);
}

TEST(Win32Boxes, FailureOfStartUpShowsTheLastResortBoxAndExitsWithOne) {
  Started child;
  ASSERT_TRUE(Start(child, OwnPath(), L"child.exe", "startup-fails"));
  BoxWatcher watcher(IDOK, child.info.dwProcessId);
  EXPECT_EQ(child.Wait(), 1u);
  const std::vector<BoxSeen> seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, u"アプリケーションエラー");
  EXPECT_EQ(seen[0].texts, std::vector<std::u16string>{u"フォーム TFORM9 が見つかりません"});
}

// The window program of the same build: ...\app\orvanta.exe, whose tests are in
// ...\app\platform\win32\test.
std::wstring ProgramPath() {
  const std::wstring own = OwnPath();
  return own.substr(0, own.rfind(L"\\platform\\win32\\test\\")) + L"\\orvanta.exe";
}

TEST(Win32Program, StartedWithAFileShowsItsVersionsAndClosesWithZero) {
  const TemporaryFolder folder("orvanta-program");
  const std::u16string path = win32::U16(folder.Write("orvanta program sample.ai",
                                                      "%!PS-Adobe-3.0 \r\n%%Creator: Adobe Illustrator(R) 17.0\r\n"
                                                      "%%AI8_CreatorVersion: 27.3.1\r\n" + std::string(60, ' '))
                                             .native());
  Started program;
  ASSERT_TRUE(Start(program, ProgramPath(), L"orvanta.exe \"" + win32::Wide(path) + L"\" second.txt"));
  ::HWND window = nullptr;
  std::vector<::HWND> edits;
  ASSERT_TRUE(PumpUntil([&] {
    window = MainWindowOf(program.info.dwProcessId);
    if (window == nullptr || !IsWindowVisible(window)) return false;
    edits = EditsOf(window);
    return edits.size() == 3 && TextOf(edits[2]) == u"27.3.1";
  })) << "no window with the texts: " << [&] {
    std::string texts;
    for (::HWND edit : edits) texts += "[" + ToUtf8(TextOf(edit)) + "]";
    return texts;
  }();
  EXPECT_EQ(TextOf(window), u"Illustrator®ファイルのファイルバージョン確認");
  EXPECT_EQ(TextOf(edits[0]), path);
  EXPECT_EQ(TextOf(edits[1]), u"Adobe Illustrator(R) 17.0");
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.Wait(), 0u);
}

TEST(Win32Program, RefusedArgumentIsToldBeforeTheWindowOpens) {
  Started program;
  ASSERT_TRUE(Start(program, ProgramPath(), L"orvanta.exe C:\\My Files\\logo.ai"));
  bool window_visible_with_box = true;
  {
    BoxWatcher watcher(IDOK, program.info.dwProcessId);
    ASSERT_TRUE(PumpUntil([&] {
      if (watcher.Count() == 0) {
        ::HWND window = MainWindowOf(program.info.dwProcessId);
        window_visible_with_box = window != nullptr && IsWindowVisible(window);
      }
      return watcher.Count() == 1;
    }));
    EXPECT_EQ(watcher.Seen()[0].caption, u"Orvanta");
    EXPECT_EQ(watcher.Seen()[0].texts, std::vector<std::u16string>{std::u16string(kRefusalMessage)});
  }
  EXPECT_FALSE(window_visible_with_box);
  ::HWND window = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    window = MainWindowOf(program.info.dwProcessId);
    return window != nullptr && IsWindowVisible(window);
  }));
  const std::vector<::HWND> edits = EditsOf(window);
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(TextOf(edits[0]), u"");
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.Wait(), 0u);
}

}  // namespace
