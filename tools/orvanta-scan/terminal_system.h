// What each system does for standard error's terminal (terminal_posix.cpp, terminal_win32.cpp).
#pragma once

namespace orvanta::scan {

// Returns whether standard output is standard error's terminal.
bool OutputIsTerminal();

// Returns whether standard error's terminal takes no escape sequences (TERM=dumb).
bool PlainTerminal();

// Returns the width of standard error's terminal in columns, or 0.
int ErrorColumns();

// Makes the ending signals call EndProgressLine before they end the program.
void CatchEndingSignals();

// Gives the ending signals back their former handling.
void ReleaseEndingSignals();

}  // namespace orvanta::scan
