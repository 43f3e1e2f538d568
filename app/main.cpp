// The program's start-up: the application object, its title and style, and the main form.
#include "Unit1.h"

#include <platform/application.h>

using namespace orvanta;
using namespace orvanta::platform;

int main(int argc, char** argv) {
  return RunProgram(argc, argv, [] {
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->SetTitle(u"Orvanta");
    TStyleManager::TrySetStyle(u"Aqua Light Slate");
    Application->CreateForm(Form1);
    Application->Run();
  });
}
