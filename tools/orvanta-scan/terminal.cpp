// The progress line's terminal: the line drawn and erased under one lock, which the ending of
// the program by a signal takes too, so that no thread draws the line again behind it.
#include "terminal.h"

#include "terminal_system.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace orvanta::scan {
namespace {

struct State {
  // Recursive: the program may end for want of memory on the thread that holds it.
  std::recursive_mutex lock;
  Output* err = nullptr;  // while a terminal exists
  bool shown = false;
  bool ended = false;
  bool plain = false;         // no escape sequences: a line is cleared by spaces
  std::size_t shownSize = 0;  // the columns of the line shown, for a plain terminal
};

State& TheState() {
  static State state;
  return state;
}

void EraseShown(State& state) {
  if (!state.shown) return;
  if (state.plain) {
    state.err->Write("\r");
    state.err->Write(std::string(state.shownSize, ' '));
    state.err->Write("\r");
  } else {
    state.err->Write("\r\x1b[K");
  }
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
    state.plain = PlainTerminal();
    state.shownSize = 0;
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
  if (state.plain) {
    // What is left of a longer line before is covered with spaces.
    const std::size_t columns = ColumnsOf(line);
    if (state.shown && columns < state.shownSize) state.err->Write(std::string(state.shownSize - columns, ' '));
    state.shownSize = std::max(columns, state.shown ? state.shownSize : 0);
  } else {
    state.err->Write("\x1b[K");
  }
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
