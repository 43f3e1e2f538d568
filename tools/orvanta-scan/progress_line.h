// The line on standard error that tells how far a folder walk has come.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta::scan {

// The terminal a progress line is drawn on.
class ProgressTerminal {
 public:
  virtual ~ProgressTerminal() = default;

  // Returns whether standard output shows on this terminal too, so that the line must make way
  // for each output line.
  virtual bool SharesOutput() = 0;

  // Returns the terminal's width in columns, asked afresh each time; 0 when it cannot tell.
  virtual int Columns() = 0;

  // Shows the line in place of the one shown before, if any.
  virtual void Show(std::string_view line) = 0;

  // Erases the line shown, if any, leaving the cursor at the start of its row.
  virtual void Erase() = 0;
};

// Files done, files found so far and the rate, on one line no wider than the terminal, drawn
// again at most ten times a second (at the width the terminal has then) and cleared before any
// other output.
class ProgressLine {
 public:
  // Draws nothing without a terminal.
  explicit ProgressLine(ProgressTerminal* terminal) : terminal_(terminal) {}

  // Counts one more file found by the walk; safe from any thread.
  void Found() { found_.fetch_add(1, std::memory_order_relaxed); }

  // Counts one more file done and draws the line when it is due.
  void Done();

  // Clears the line, if it is drawn, so that other output starts on an empty line.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;

  ProgressTerminal* const terminal_;
  std::atomic<std::size_t> found_{0};
  std::size_t done_ = 0;
  bool drawn_ = false;
  const Clock::time_point start_ = Clock::now();
  Clock::time_point last_;
};

// Returns how many columns of a terminal the UTF-8 text takes, East Asian wide characters two.
std::size_t ColumnsOf(std::string_view text);

// Returns the longest start of the UTF-8 text that takes at most `columns` columns of a
// terminal, East Asian wide characters taking two; never cuts a character.
std::string_view CutToColumns(std::string_view text, std::size_t columns);

}  // namespace orvanta::scan
