// The Win32 backend's test program; started again by its own tests as a child that reports.
#include "support_win32.h"

#include <orvanta/header.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Prints each argument as the hexadecimal code units of its UTF-16 text, one line each.
int ReportParams(int argc, char** argv) {
  const orvanta::platform::ApplicationHost host(argc, argv);
  std::printf("%d\n", orvanta::platform::ParamCount());
  for (int i = 1; i <= orvanta::platform::ParamCount(); ++i) {
    for (const char16_t unit : orvanta::platform::ParamStr(i)) std::printf("%04x", static_cast<unsigned>(unit));
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* child = std::getenv("ORVANTA_TEST_CHILD");
  if (child != nullptr && std::string(child) == "params") return ReportParams(argc, argv);
  if (child != nullptr && std::string(child) == "startup-fails") {
    return orvanta::platform::RunProgram(argc, argv, [] {
      throw orvanta::EFOpenError(u"フォーム TFORM9 が見つかりません");
    });
  }
  testing::InitGoogleTest(&argc, argv);
  const orvanta::platform::ApplicationHost host(argc, argv);
  orvanta::platform::Application->SetTitle(u"Orvanta");
  return RUN_ALL_TESTS();
}
