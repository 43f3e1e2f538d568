// The main form's behaviour: the two roads a path comes in by, and the deferred scan run.
#include "Unit1.h"

#include "described_prompt.h"

#include <platform/application.h>
#include <platform/command_line.h>
#include <platform/shell.h>

#include <orvanta/boxes.h>
#include <orvanta/header.h>

#include <string>

namespace orvanta {

using namespace platform;

TForm1* Form1 = nullptr;

const std::u16string PromptText = kDescribedPrompt;

namespace {

constexpr std::u16string_view kOneFileOnly = u"ファイルは一度に１つのみドロップしてください";

}  // namespace

TForm1::TForm1() : TForm("TFORM1") {
  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  Timer1.OnTimer = [this](TObject* sender) { Timer1Timer(sender); };
  BindMessage(WM_DROPFILES, [this](TMessage& message) { FilesDropped(message); });
}

void TForm1::FormCreate(TObject*) {
  DragAcceptFiles(Handle(), true);
  if (ParamCount() < 1) return;
  const std::u16string path = ParamStr(1);
  if (!IsCandidateFile(path)) {
    ShowMessage(kRefusalMessage);
    return;
  }
  E_fn.SetText(path);
  Timer1.SetEnabled(true);
}

void TForm1::FilesDropped(TMessage& Message) {
  const HDROP drop = DropHandle(Message);
  const unsigned count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  if (count == 1) {
    // The name's length is asked for first, so that a long name arrives whole: a cut one could
    // pass the rule or name another file.
    const unsigned length = DragQueryFile(drop, 0, nullptr, 0);
    std::u16string path(length + 1, u'\0');  // the size counts the terminating NUL
    path.resize(DragQueryFile(drop, 0, path.data(), length + 1));
    if (!IsCandidateFile(path)) {
      ShowMessage(kRefusalMessage);
      return;
    }
    E_fn.SetText(path);
    Timer1.SetEnabled(true);
  } else if (count > 1) {
    ShowMessage(kOneFileOnly);
  }
}

void TForm1::Timer1Timer(TObject*) {
  E_Ver.SetText(kSearchingText);
  E_Creator.SetText(kSearchingText);
  StatusBar1.SetSimpleText(kSearchingText);
  Timer1.SetEnabled(false);
  // The scan runs on this thread and may take a while: the searching state is painted first.
  Repaint();

  const std::u16string path = E_fn.Text();
  const BoxTexts boxes = FillBoxes(ScanHeader(path));
  // A box is filled before a later line is found missing, as the failure leaves it.
  if (boxes.fileVersion) E_Ver.SetText(*boxes.fileVersion);
  if (boxes.creatorVersion) E_Creator.SetText(*boxes.creatorVersion);
  if (boxes.missingLine) throw EStringListError(*boxes.missingLine);
  StatusBar1.SetSimpleText(PromptText);
}

}  // namespace orvanta
