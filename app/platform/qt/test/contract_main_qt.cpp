// The desktop layer's contract on Qt: the test program, headless on the offscreen platform.
#include <platform/application.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const orvanta::platform::ApplicationHost host(argc, argv);
  orvanta::platform::Application->SetTitle(u"Orvanta");
  return RUN_ALL_TESTS();
}
