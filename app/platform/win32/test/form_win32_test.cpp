// The main window on Win32: its controls as the system reports them, focus, timer and scan run.
#include "form_tables.h"
#include "support_win32.h"

#include <orvanta/header.h>

#include <orvanta/test/cases.h>
#include <orvanta/test/failure.h>
#include <orvanta/test/temporary_folder.h>

#include <gtest/gtest.h>

#include <commctrl.h>
#include <oleacc.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace orvanta;
using namespace orvanta::platform;
using namespace orvanta::test;

namespace {

class Win32Form : public testing::Test {
 protected:
  void TearDown() override {
    form_.reset();
    Form1 = nullptr;
  }
  // The control that the description names `name`, of the system class its kind is made with.
  static ::HWND Child(const TForm& form, std::string_view name) {
    const wchar_t* window_class = name.starts_with("Label") ? L"STATIC" : name.starts_with("E_") ? L"EDIT" : STATUSCLASSNAMEW;
    return win32::FormWindow::FromHandle(form.Handle())->Control(name, window_class);
  }
  std::unique_ptr<TForm1> form_ = CreateMainForm();
};

class Win32FormEdits : public testing::TestWithParam<EditDesign> {};

TEST_P(Win32FormEdits, AreEditControlsThatScrollAndTakeTheTabKey) {
  const auto form = CreateMainForm();
  ::HWND edit = win32::FormWindow::FromHandle(form->Handle())->Control(GetParam().name, L"EDIT");
  EXPECT_EQ(ClassName(edit), L"Edit");
  const LONG style = GetWindowLongW(edit, GWL_STYLE);
  EXPECT_NE(style & ES_AUTOHSCROLL, 0);
  EXPECT_NE(style & WS_TABSTOP, 0);
  // Read-only: a typed character changes nothing.
  SendMessageW(edit, WM_CHAR, L'x', 0);
  EXPECT_EQ(TextOf(edit), u"");
  Form1 = nullptr;
}

INSTANTIATE_TEST_SUITE_P(ControlTable, Win32FormEdits,
                         testing::ValuesIn(kEditDesigns),
                         test::CaseName());

class Win32FormLabels : public testing::TestWithParam<LabelDesign> {};

TEST_P(Win32FormLabels, AreRightAlignedAndWideEnoughForTheirCaption) {
  const auto form = CreateMainForm();
  ::HWND label = win32::FormWindow::FromHandle(form->Handle())->Control(GetParam().name, L"STATIC");
  EXPECT_EQ(GetWindowLongW(label, GWL_STYLE) & SS_TYPEMASK, SS_RIGHT);
  auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
  HDC dc = GetDC(label);
  const HGDIOBJ old = SelectObject(dc, font);
  const std::wstring text = win32::Wide(GetParam().caption);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  const RECT r = ChildRect(label);
  EXPECT_GE(r.right - r.left, extent.cx) << "caption " << extent.cx << " px wide";
  Form1 = nullptr;
}

TEST_P(Win32FormLabels, NameTheirBoxesForAssistiveTechnology) {
  const auto form = CreateMainForm();
  const win32::FormWindow& window = *win32::FormWindow::FromHandle(form->Handle());
  ::HWND label = window.Control(GetParam().name, L"STATIC");
  ::HWND box = window.Control(GetParam().box, L"EDIT");
  // Each box comes right after its label among the window's children.
  EXPECT_EQ(GetWindow(box, GW_HWNDPREV), label);
  form->E_fn.SetText(u"C:\\logo.ai");
  IAccessible* accessible = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(box, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&accessible)),
            S_OK);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  EXPECT_EQ(accessible->get_accName(self, &name), S_OK);
  EXPECT_EQ(name != nullptr ? win32::U16(name) : u"", GetParam().caption);
  SysFreeString(name);
  accessible->Release();
  Form1 = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    ControlTable, Win32FormLabels,
    testing::ValuesIn(kLabelDesigns),
    test::CaseName());

TEST_F(Win32Form, WindowIsOfTheFormsClassWithACaptionTheIconAndItsOwnTaskbarButton) {
  ::HWND window = WindowOf(*form_);
  EXPECT_EQ(ClassName(window), L"TForm1");
  EXPECT_EQ(TextOf(window), form_->Caption());
  EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & WS_CAPTION, 0);
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);  // its own taskbar button
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0u);
}

TEST_F(Win32Form, StatusLineIsOneSimplePanelWithASizeGrip) {
  ::HWND bar = Child(*form_, "StatusBar1");
  EXPECT_EQ(ClassName(bar), STATUSCLASSNAMEW);
  EXPECT_NE(GetWindowLongW(bar, GWL_STYLE) & SBARS_SIZEGRIP, 0);
  EXPECT_TRUE(SendMessageW(bar, SB_ISSIMPLE, 0, 0));
}

TEST_F(Win32Form, TabMovesThroughTheBoxesFromTheFirst) {
  ::HWND window = WindowOf(*form_);
  ::HWND fn = Child(*form_, "E_fn");
  ::HWND ver = Child(*form_, "E_Ver");
  ::HWND creator = Child(*form_, "E_Creator");
  EXPECT_EQ(GetNextDlgTabItem(window, fn, FALSE), ver);
  EXPECT_EQ(GetNextDlgTabItem(window, ver, FALSE), creator);
  EXPECT_EQ(GetNextDlgTabItem(window, creator, FALSE), fn);

  form_->Show();
  SetForegroundWindow(window);
  SetActiveWindow(window);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == fn; })) << "focus on " << GetFocus();
  // A Tab key through the application's loop moves on to the next box.
  for (::HWND expected : {ver, creator, fn}) {
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0x000F0001);
    PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001));
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == expected; }, std::chrono::seconds(2)));
  }
}

// Returns the tooltip control of the form's window.
::HWND TipsOf(::HWND window) {
  struct Search {
    ::HWND owner;
    ::HWND tips = nullptr;
  } search{window};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](::HWND candidate, LPARAM data) -> BOOL {
        auto& found = *reinterpret_cast<Search*>(data);
        if (ClassName(candidate) == TOOLTIPS_CLASSW && GetWindow(candidate, GW_OWNER) == found.owner) {
          found.tips = candidate;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.tips;
}

TTTOOLINFOW ToolOf(::HWND window, ::HWND box) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = window;
  tool.uId = reinterpret_cast<UINT_PTR>(box);
  return tool;
}

// Returns the text the tooltip of `box` shows now, as the tooltip itself answers.
std::u16string TipOf(::HWND window, ::HWND box) {
  ::HWND tips = TipsOf(window);
  if (tips == nullptr) return u"(no tooltip)";
  std::wstring text(1024, L'\0');
  TTTOOLINFOW tool = ToolOf(window, box);
  tool.lpszText = text.data();
  SendMessageW(tips, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
  text.resize(wcsnlen(text.c_str(), text.size()));
  return win32::U16(text);
}

TEST_F(Win32Form, StatusLineIsReadByItsText) {
  IAccessible* accessible = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(Child(*form_, "StatusBar1"), static_cast<DWORD>(OBJID_CLIENT),
                                       __uuidof(IAccessible), reinterpret_cast<void**>(&accessible)),
            S_OK);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  const auto name_now = [&] {
    BSTR name = nullptr;
    accessible->get_accName(self, &name);
    std::u16string text = name != nullptr ? win32::U16(name) : u"";
    SysFreeString(name);
    return text;
  };
  EXPECT_EQ(name_now(), PromptText);
  form_->StatusBar1.SetSimpleText(u"検索中");
  EXPECT_EQ(name_now(), u"検索中");
  EXPECT_EQ(form_->StatusBar1.SimpleText(), u"検索中");
  accessible->Release();
}

TEST_F(Win32Form, BoxesShowTheirWholeTextAsTooltip) {
  ::HWND fn = Child(*form_, "E_fn");
  EXPECT_EQ(TipOf(WindowOf(*form_), fn), u"");
  // A path much longer than the box: the box keeps all of it, and so does its tooltip, in lines.
  const std::u16string path = u"C:\\" + std::u16string(290, u'd') + u"\\logo.ai";
  form_->E_fn.SetText(path);
  EXPECT_EQ(form_->E_fn.Text(), path);
  std::u16string tip = TipOf(WindowOf(*form_), fn);
  EXPECT_NE(tip.find(u"\r\n"), std::u16string::npos);
  for (std::size_t at; (at = tip.find(u"\r\n")) != std::u16string::npos;) tip.erase(at, 2);
  EXPECT_EQ(tip, path);
  form_->E_Ver.SetText(u"Adobe Illustrator(R) 24.0");
  EXPECT_EQ(TipOf(WindowOf(*form_), Child(*form_, "E_Ver")), u"Adobe Illustrator(R) 24.0");
}

TEST_F(Win32Form, TooltipOfALongPathWrapsWithinTheScreen) {
  ::HWND fn = Child(*form_, "E_fn");
  ::HWND tips = TipsOf(WindowOf(*form_));
  ASSERT_NE(tips, nullptr);
  form_->Show();
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT box{};
  GetWindowRect(fn, &box);
  std::u16string path = u"Z:";
  while (path.size() < 900) path += u"\\folder-0123456";
  for (const std::u16string& text : {path + u"\\x.ai", u"Z:\\" + std::u16string(600, u'x') + u".ai"}) {
    form_->E_fn.SetText(text);
    // Shown as the pointer over the box shows it.
    SetCursorPos((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    SendMessageW(tips, TTM_POPUP, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(tips) != FALSE; }, std::chrono::seconds(2)));
    RECT tip{};
    GetWindowRect(tips, &tip);
    const std::string shown = std::to_string(tip.left) + "," + std::to_string(tip.top) + " " +
                              std::to_string(tip.right - tip.left) + "x" + std::to_string(tip.bottom - tip.top);
    EXPECT_LE(tip.right - tip.left, (area.right - area.left) / 2 + 16) << "tooltip " << shown;
    EXPECT_TRUE(tip.left >= area.left && tip.right <= area.right) << "tooltip " << shown;
    EXPECT_GT(tip.bottom - tip.top, 40) << "tooltip " << shown << ": the text wraps onto several lines";
    SendMessageW(tips, TTM_POP, 0, 0);
  }
}

TEST_F(Win32Form, DroppedSampleIsScannedOnTheNextTick) {
  // The drop handler's road, with the program's sample: the path, then the two texts.
  const TemporaryFolder folder("orvanta-win32");
  const std::u16string path = win32::U16(
      folder.Write("orvanta-win32-sample.ai",
                   "%!PS-Adobe-3.0 \r\n%%Creator: Adobe Illustrator(R) 24.0\r\n%%AI8_CreatorVersion: 24.1.2\r\n" +
                       std::string(60, ' '))
          .native());
  form_->E_fn.SetText(path);
  form_->Timer1.SetEnabled(true);
  EXPECT_EQ(form_->E_Ver.Text(), u"");  // nothing is scanned before the tick
  ASSERT_TRUE(PumpUntil([&] { return form_->E_Creator.Text() == u"24.1.2"; }));
  EXPECT_EQ(form_->E_Ver.Text(), u"Adobe Illustrator(R) 24.0");
  EXPECT_EQ(form_->StatusBar1.SimpleText(), PromptText);
  EXPECT_FALSE(form_->Timer1.Enabled());
}

}  // namespace
