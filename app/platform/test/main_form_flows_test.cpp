// The main form's flows on every backend: drops that come while a run is pending, the same file
// again, a file gone before its run, headers without their second or third line. Each backend's
// test program compiles this file with its own contract_hooks.h, which drops the files as that
// system's shell does.
#include "contract_hooks.h"

#include "main_form.h"

#include <orvanta/test/temporary_folder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using namespace orvanta;
using namespace orvanta::platform;
using namespace orvanta::test;

namespace {

constexpr std::u16string_view kSearching = u"検索中";

std::string Header(const std::string& creator, const std::string& version) {
  return "%!PS-Adobe-3.0 \r\n%%Creator: " + creator + "\r\n%%AI8_CreatorVersion: " + version +
         "\r\n%%For: (tester) ()\r\n%%EndComments\r\n" + std::string(40, ' ');
}

class MainFormFlows : public testing::Test {
 protected:
  void TearDown() override {
    form_.reset();
    Form1 = nullptr;
  }

  std::u16string Write(const std::string& name, const std::string& content) const {
    return folder_.Write(name, content).u16string();
  }
  void Drop(const std::u16string& path) { contract::DropFiles(*form_, {path}); }
  bool ShowsInBoth(std::u16string_view text) const {
    return form_->E_Ver.Text() == text && form_->E_Creator.Text() == text;
  }

  TemporaryFolder folder_{"orvanta-flows"};
  std::unique_ptr<TForm1> form_ = CreateMainForm();
};

TEST_F(MainFormFlows, SecondDropWhilePendingIsTheOneScanned) {
  // The first file is not there: were it opened, a box would say so.
  const std::u16string first = (folder_.Path() / "never-opened.ai").u16string();
  const std::u16string second = Write("second.ai", Header("Second", "2.0"));
  contract::BoxWatcher watcher;
  Drop(first);
  Drop(second);
  ASSERT_TRUE(contract::PumpUntil([&] { return form_->E_Ver.Text() == u"Second"; }));
  EXPECT_EQ(form_->E_fn.Text(), second);
  EXPECT_EQ(form_->E_Creator.Text(), u"2.0");
  contract::PumpFor(std::chrono::milliseconds(150));
  EXPECT_TRUE(watcher.Seen().empty());
  EXPECT_FALSE(form_->Timer1.Enabled());
}

TEST_F(MainFormFlows, SameFileDroppedTwiceRunsTwice) {
  const std::u16string path = Write("twice.ai", Header("Twice", "5.0"));
  Drop(path);
  ASSERT_TRUE(contract::PumpUntil([&] { return form_->E_Creator.Text() == u"5.0"; }));
  // The same name again is a run of its own, which reads the file as it is now.
  Write("twice.ai", Header("Again", "6.0"));
  Drop(path);
  ASSERT_TRUE(contract::PumpUntil([&] { return form_->E_Creator.Text() == u"6.0"; }));
  EXPECT_EQ(form_->E_Ver.Text(), u"Again");
  EXPECT_EQ(form_->StatusBar1.SimpleText(), PromptText);
}

TEST_F(MainFormFlows, VanishedFileLeavesTheSearchingState) {
  const std::u16string path = Write("gone.ai", Header("Gone", "6.0"));
  Drop(path);
  ASSERT_TRUE(contract::PumpUntil([&] { return form_->E_fn.Text() == path; }));
  ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(path)));
  contract::BoxWatcher watcher;
  ASSERT_TRUE(contract::PumpUntil([&] { return watcher.Seen().size() == 1; }));
  const contract::BoxSeen box = watcher.Seen()[0];
  EXPECT_EQ(box.texts, std::vector<std::u16string>{u"ファイル " + path + u" は開けません。 " +
                                                   contract::NoSuchFileReason() + u" "});
  EXPECT_TRUE(box.icon);
  EXPECT_EQ(box.caption, u"Orvanta");
  EXPECT_TRUE(ShowsInBoth(kSearching));
  EXPECT_EQ(form_->StatusBar1.SimpleText(), kSearching);
  EXPECT_FALSE(form_->Timer1.Enabled());
  contract::PumpFor(std::chrono::milliseconds(120));
  EXPECT_EQ(watcher.Seen().size(), 1u);  // a failed run is not repeated
}

TEST_F(MainFormFlows, HeaderWithoutLineOneReportsIndexOne) {
  contract::BoxWatcher watcher;
  Drop(Write("one.ai", "%!PS-Adobe-3.0 EPSF-3.0" + std::string(100, ' ')));
  ASSERT_TRUE(contract::PumpUntil([&] { return watcher.Seen().size() == 1; }));
  EXPECT_EQ(watcher.Seen()[0].texts, std::vector<std::u16string>{u"リストのインデックスが範囲を超えています (1)"});
  EXPECT_TRUE(ShowsInBoth(kSearching));
  EXPECT_EQ(form_->StatusBar1.SimpleText(), kSearching);
}

TEST_F(MainFormFlows, HeaderWithoutLineTwoFillsTheFileVersion) {
  contract::BoxWatcher watcher;
  Drop(Write("two.ai", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0" + std::string(60, ' ')));
  ASSERT_TRUE(contract::PumpUntil([&] { return watcher.Seen().size() == 1; }));
  EXPECT_EQ(watcher.Seen()[0].texts, std::vector<std::u16string>{u"リストのインデックスが範囲を超えています (2)"});
  EXPECT_TRUE(form_->E_Ver.Text().starts_with(u"Adobe Illustrator(R) 8.0"));
  EXPECT_EQ(form_->E_Creator.Text(), kSearching);
  EXPECT_EQ(form_->StatusBar1.SimpleText(), kSearching);
}

}  // namespace
