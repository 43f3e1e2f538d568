// Makes the main form for a test as start-up does, whichever backend the layer stands on.
#pragma once

#include "Unit1.h"

#include <platform/application.h>
#include <platform/command_line.h>

#include <memory>
#include <string>
#include <vector>

namespace orvanta::test {

// Makes the main form as start-up does, with the given arguments on the command line: the
// form is stored in Form1 before its creation handler runs under the application's guard.
inline std::unique_ptr<TForm1> CreateMainForm(std::vector<std::u16string> arguments = {}) {
  platform::SetParams(std::move(arguments));
  auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  platform::Application->Guard([&] { form->OnCreate(form.get()); });
  return form;
}

}  // namespace orvanta::test
