// The main form: the file-name box, the two result boxes, the status line and the scan timer.
#pragma once

#include <platform/forms.h>

#include <string>

namespace orvanta {

class TForm1 : public platform::TForm {
 public:
  TForm1();

  platform::TEdit E_fn{*this, "E_fn"};
  platform::TEdit E_Ver{*this, "E_Ver"};
  platform::TEdit E_Creator{*this, "E_Creator"};
  platform::TTimer Timer1{*this, "Timer1"};
  platform::TLabel Label1{*this, "Label1"};
  platform::TLabel Label2{*this, "Label2"};
  platform::TLabel Label3{*this, "Label3"};
  platform::TStatusBar StatusBar1{*this, "StatusBar1"};

  // Registers the window for dropped files and takes a path from the command line.
  void FormCreate(platform::TObject* Sender);
  // Runs one scan of the path in E_fn and shows its outcome.
  void Timer1Timer(platform::TObject* Sender);
  // Takes the single file dropped on the window.
  void FilesDropped(platform::TMessage& Message);
};

// The main form, set as soon as it exists.
extern TForm1* Form1;

// The status line's prompt when nothing is under way: the text the form's description gives the
// status line.
extern const std::u16string PromptText;

}  // namespace orvanta
