// What every backend of the desktop layer promises, written once: the form's design, the boxes'
// texts, the status line, the timer, the error box, the style and the drop's calls. Each backend's test program
// compiles this file with its own contract_hooks.h, which reads the window back and answers the
// boxes with that system's own calls.
#include "contract_hooks.h"

#include "failure_texts.h"
#include "form_tables.h"
#include "main_form.h"

#include <platform/application.h>
#include <platform/shell.h>

#include <orvanta/header.h>

#include <orvanta/test/cases.h>
#include <orvanta/test/failure.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

using namespace orvanta;
using namespace orvanta::platform;
using namespace orvanta::test;

namespace {

constexpr std::u16string_view kTitle = u"Illustrator®ファイルのファイルバージョン確認";
constexpr FormRect kClientArea{0, 0, 621, 127};

FormRect Designed(const DesignedRect& r) { return {r.x, r.y, r.width, r.height}; }

// Each test has the main form as start-up makes it.
class ContractForm : public testing::Test {
 protected:
  void TearDown() override {
    form_.reset();
    Form1 = nullptr;
  }
  std::unique_ptr<TForm1> form_ = CreateMainForm();
};

class ContractFormEdits : public ContractForm, public testing::WithParamInterface<EditDesign> {};

TEST_P(ContractFormEdits, AreEmptyReadOnlyBoxesAtTheirDesignedPlace) {
  const EditDesign& edit = GetParam();
  EXPECT_EQ(contract::PlaceOf(*form_, edit.name), Designed(edit.rect));
  EXPECT_TRUE(contract::IsReadOnly(*form_, edit.name));
  EXPECT_EQ(TEdit(*form_, edit.name).Text(), u"");
  EXPECT_EQ(contract::FontOf(*form_, edit.name), (FormFont{-11, u"Tahoma"}));
}

INSTANTIATE_TEST_SUITE_P(ControlTable, ContractFormEdits, testing::ValuesIn(kEditDesigns), test::CaseName());

class ContractFormLabels : public ContractForm, public testing::WithParamInterface<LabelDesign> {};

TEST_P(ContractFormLabels, KeepTheDesignFontAndTheirRightEdge) {
  const LabelDesign& label = GetParam();
  EXPECT_EQ(TLabel(*form_, label.name).Caption(), label.caption);
  // The form's font at its designed size, never shrunk to fit.
  EXPECT_EQ(contract::FontOf(*form_, label.name), (FormFont{-11, u"Tahoma"}));
  // The right edge stays six pixels left of the boxes; a wider caption grows to the left.
  const FormRect placed = contract::PlaceOf(*form_, label.name);
  EXPECT_EQ(placed.x + placed.width, 179);
  EXPECT_GE(placed.x, 0);
  EXPECT_LE(placed.x, label.rect.x);
  EXPECT_GE(placed.height, 13);
}

INSTANTIATE_TEST_SUITE_P(ControlTable, ContractFormLabels, testing::ValuesIn(kLabelDesigns), test::CaseName());

TEST_F(ContractForm, WindowHasItsDesignedCaptionSizeAndFrameAndIsHidden) {
  EXPECT_EQ(form_->Caption(), kTitle);
  EXPECT_EQ(contract::ClientArea(*form_), kClientArea);
  EXPECT_EQ(contract::FrameButtons(*form_), (BorderIcons{true, false, false}));
  EXPECT_TRUE(contract::IsResizable(*form_));
  EXPECT_FALSE(contract::IsShown(*form_));
}

TEST_F(ContractForm, MissingControlIsAReadError) {
  EXPECT_TRUE(Raises<EReadError>([&] { TLabel(*form_, "Label9"); }, u"コントロール Label9 がフォームにありません"));
  // A control of another kind is not taken for the one asked for.
  EXPECT_TRUE(Raises<EReadError>([&] { TEdit(*form_, "Label1"); }, u"コントロール Label1 がフォームにありません"));
  EXPECT_TRUE(Raises<EReadError>([&] { TStatusBar(*form_, "E_fn"); }, u"コントロール E_fn がフォームにありません"));
}

TEST_F(ContractForm, StatusLineShowsItsTextAlongTheBottom) {
  EXPECT_EQ(form_->StatusBar1.SimpleText(), PromptText);
  form_->StatusBar1.SetSimpleText(u"検索中");
  EXPECT_EQ(form_->StatusBar1.SimpleText(), u"検索中");
  form_->StatusBar1.SetSimpleText(u"");
  EXPECT_EQ(form_->StatusBar1.SimpleText(), u"");
  const FormRect bar = contract::PlaceOf(*form_, "StatusBar1");
  EXPECT_EQ(bar.x, 0);
  EXPECT_EQ(bar.width, kClientArea.width);
  EXPECT_EQ(bar.y + bar.height, kClientArea.height);
  EXPECT_GE(bar.height, 19);
}

TEST_F(ContractForm, StatusLineFollowsTheWindowsSizeAndTheBoxesKeepTheirPlace) {
  form_->Show();
  contract::ResizeClient(*form_, 800, 200);
  const FormRect client = contract::ClientArea(*form_);
  EXPECT_EQ(client, (FormRect{0, 0, 800, 200}));
  const FormRect bar = contract::PlaceOf(*form_, "StatusBar1");
  EXPECT_EQ(bar.x, 0);
  EXPECT_EQ(bar.width, client.width);
  EXPECT_EQ(bar.y + bar.height, client.height);
  EXPECT_EQ(contract::PlaceOf(*form_, "E_fn"), Designed(kEditDesigns[0].rect));
}

TEST_F(ContractForm, BoxesHoldLongTextsWhole) {
  const std::u16string path = u"/" + std::u16string(40000, u'd') + u"/logo.ai";
  form_->E_fn.SetText(path);
  EXPECT_EQ(form_->E_fn.Text(), path);
  form_->E_fn.SetText(u"");
  EXPECT_EQ(form_->E_fn.Text(), u"");
}

TEST_F(ContractForm, TimerIsOffAtStartWithItsDesignedInterval) {
  EXPECT_FALSE(form_->Timer1.Enabled());
  EXPECT_EQ(form_->Timer1.Interval(), 50);
}

TEST_F(ContractForm, TimerKeepsItsDueTimeWhenArmedAgainAndStartsAfreshAfterAStop) {
  int ticks = 0;
  form_->Timer1.OnTimer = [&](TObject*) { ++ticks; };
  form_->Timer1.SetEnabled(true);
  EXPECT_TRUE(form_->Timer1.Enabled());
  // Let the tick fall due without handling events, then arm again: the due tick still comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(90));
  form_->Timer1.SetEnabled(true);
  contract::ProcessPending();
  EXPECT_EQ(ticks, 1);
  form_->Timer1.SetEnabled(false);
  EXPECT_FALSE(form_->Timer1.Enabled());
  contract::PumpFor(std::chrono::milliseconds(150));
  EXPECT_EQ(ticks, 1);
  // Armed afresh, the first tick comes one interval later, not at once.
  form_->Timer1.SetEnabled(true);
  contract::ProcessPending();
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(contract::PumpUntil([&] { return ticks == 2; }));
  form_->Timer1.SetEnabled(false);
}

TEST_F(ContractForm, TimerRefusedBySystemIsOutOfResources) {
  contract::MakeTheSystemRefuseTimers(*form_);
  EXPECT_TRUE(Raises<EOutOfResources>([&] { form_->Timer1.SetEnabled(true); }, u"タイマーを取得できません"));
  EXPECT_FALSE(form_->Timer1.Enabled());
}

TEST(ContractBoxes, ErrorBoxShowsTheFailureWithTheTitle) {
  contract::BoxWatcher watcher;
  Application->ShowException(EOutOfResources(u"タイマーを取得できません"));
  Application->ShowException(EFOpenError(u"<b>not markup</b>"));
  Application->ShowException(EReadError(u""));
  const std::vector<contract::BoxSeen> seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].caption, u"Orvanta");
  EXPECT_EQ(seen[0].texts, std::vector<std::u16string>{u"タイマーを取得できません."});
  EXPECT_TRUE(seen[0].icon);
  EXPECT_EQ(seen[0].buttons, std::vector<std::u16string>{u"OK"});
  EXPECT_EQ(seen[1].texts, std::vector<std::u16string>{u"<b>not markup</b>."});
  EXPECT_TRUE(seen[2].texts.empty());
}

TEST(ContractBoxes, MessageBoxHasOneOkButtonAndNoIcon) {
  contract::BoxWatcher watcher;
  ShowMessage(kRefusalMessage);
  const std::vector<contract::BoxSeen> seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, u"Orvanta");
  EXPECT_EQ(seen[0].texts, std::vector<std::u16string>{std::u16string(kRefusalMessage)});
  EXPECT_FALSE(seen[0].icon);
  EXPECT_EQ(seen[0].buttons, std::vector<std::u16string>{u"OK"});
}

TEST(ContractBoxes, StyleIsFoundInAnyLetterCaseAndReachesTheBoxes) {
  contract::UseNoStyle();
  {
    contract::BoxWatcher watcher;
    EXPECT_TRUE(TStyleManager::TrySetStyle(u"aqua LIGHT slate"));
    contract::PumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(watcher.Seen().empty());
  }
  EXPECT_TRUE(contract::StyleInUse());
  // A form made now paints its boxes in the style.
  const auto form = CreateMainForm();
  EXPECT_EQ(contract::BoxBackground(*form, "E_fn"), 0xfbfdfeu);
  Form1 = nullptr;
  contract::UseNoStyle();
}

TEST(ContractBoxes, MissingStyleSaysSoAndKeepsTheSystemLook) {
  contract::UseNoStyle();
  {
    contract::BoxWatcher watcher;
    EXPECT_FALSE(TStyleManager::TrySetStyle(u"Aqua Light"));
    const std::vector<contract::BoxSeen> seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, u"エラー");
    EXPECT_NE(std::find(seen[0].texts.begin(), seen[0].texts.end(), u"スタイル 'Aqua Light' が見つかりません"),
              seen[0].texts.end());
    EXPECT_TRUE(seen[0].icon);
    EXPECT_EQ(seen[0].buttons, std::vector<std::u16string>{u"閉じる(&C)"});
  }
  EXPECT_FALSE(contract::StyleInUse());
  contract::BoxWatcher quiet;
  EXPECT_FALSE(TStyleManager::TrySetStyle(u"Aqua Light", false));
  contract::PumpFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(quiet.Seen().empty());
}

// What the drop's calls give the form: the count, a name's length, and a name copied with its
// NUL into a buffer of the size given, cut to one unit less, never written past.
TEST(ContractDrop, CountsGivesLengthsAndCopiesCutToTheSizeLessOne) {
  const std::u16string long_name = u"C:\\" + std::u16string(300, u'n') + u".ai";
  const std::u16string short_name = u"C:\\b.eps";
  contract::Drop drop({long_name, short_name});
  EXPECT_EQ(DragQueryFile(drop.Handle(), 0xFFFFFFFF, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFile(drop.Handle(), 0, nullptr, 0), long_name.size());
  EXPECT_EQ(DragQueryFile(drop.Handle(), 1, nullptr, 0), short_name.size());

  std::array<char16_t, 260> buffer{};
  buffer.fill(u'#');
  EXPECT_EQ(DragQueryFile(drop.Handle(), 0, buffer.data(), 259), 258u);
  EXPECT_EQ(std::u16string(buffer.data()), long_name.substr(0, 258));
  EXPECT_EQ(buffer[258], u'\0');
  EXPECT_EQ(buffer[259], u'#');

  buffer.fill(u'#');
  EXPECT_EQ(DragQueryFile(drop.Handle(), 1, buffer.data(), 259), short_name.size());
  EXPECT_EQ(std::u16string(buffer.data()), short_name);

  // A buffer of one unit holds the NUL alone; one of none is left as it is, and the answer is
  // the length, as without a buffer.
  buffer.fill(u'#');
  EXPECT_EQ(DragQueryFile(drop.Handle(), 0, buffer.data(), 1), 0u);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(buffer[1], u'#');
  buffer.fill(u'#');
  EXPECT_EQ(DragQueryFile(drop.Handle(), 0, buffer.data(), 0), long_name.size());
  EXPECT_EQ(buffer[0], u'#');
}

}  // namespace
