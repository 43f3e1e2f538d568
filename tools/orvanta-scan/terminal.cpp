// The progress line's terminal: the line drawn and erased under one lock, which the ending of
// the program by a signal takes too, so that no thread draws the line again behind it.
#include "terminal.h"

#include "terminal_system.h"

#include <mutex>

namespace orvanta::scan {
namespace {

struct State {
  // Recursive: the program may end for want of memory on the thread that holds it.
  std::recursive_mutex lock;
  Output* err = nullptr;  // while a terminal exists
  bool shown = false;
  bool ended = false;
};

State& TheState() {
  static State state;
  return state;
}

void EraseShown(State& state) {
  if (!state.shown) return;
  state.err->Write("\r\x1b[K");
  state.err->Flush();
  state.shown = false;
}

}  // namespace

ErrorTerminal::ErrorTerminal(Output& err) {
  State& state = TheState();
  {
    std::lock_guard guard(state.lock);
    state.err = &err;
    state.shown = false;
    state.ended = false;
  }
  CatchEndingSignals();
}

ErrorTerminal::~ErrorTerminal() {
  ReleaseEndingSignals();
  State& state = TheState();
  std::lock_guard guard(state.lock);
  state.err = nullptr;
}

bool ErrorTerminal::SharesOutput() { return OutputIsTerminal(); }

int ErrorTerminal::Columns() { return ErrorColumns(); }

void ErrorTerminal::Show(std::string_view line) {
  State& state = TheState();
  std::lock_guard guard(state.lock);
  if (state.ended) return;
  state.err->Write("\r");
  state.err->Write(line);
  state.err->Write("\x1b[K");
  state.err->Flush();
  state.shown = true;
}

void ErrorTerminal::Erase() {
  State& state = TheState();
  std::lock_guard guard(state.lock);
  EraseShown(state);
}

void EndProgressLine() {
  State& state = TheState();
  std::lock_guard guard(state.lock);
  if (state.err) EraseShown(state);
  state.ended = true;
}

}  // namespace orvanta::scan
