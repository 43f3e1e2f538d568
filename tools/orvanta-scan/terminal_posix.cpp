// Standard error's terminal on POSIX: isatty, TIOCGWINSZ, and SIGINT and SIGTERM taken by a
// thread of their own, which can wait for the line's lock as a signal handler could not.
#include "terminal.h"
#include "terminal_system.h"

#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>
#include <thread>

namespace orvanta::scan {
namespace {

sigset_t g_caught;  // the ending signals caught, blocked in every thread but taken by one
sigset_t g_former_mask;
bool g_catching = false;

void TakeEndingSignal() {
  int signal = 0;
  if (::sigwait(&g_caught, &signal) != 0) return;
  EndProgressLine();
  // The program ends as the signal ends one: its default handling, unblocked here.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigemptyset(&default_action.sa_mask);
  ::sigaction(signal, &default_action, nullptr);
  sigset_t just_this;
  ::sigemptyset(&just_this);
  ::sigaddset(&just_this, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(signal);
}

}  // namespace

bool ErrorIsTerminal() { return ::isatty(2) != 0; }

bool OutputIsPipe() {
  struct stat output {};
  return ::fstat(1, &output) == 0 && (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));
}

bool PlainTerminal() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term) == "dumb";
}

bool OutputIsTerminal() {
  struct stat output {}, error {};
  return ::isatty(1) != 0 && ::fstat(1, &output) == 0 && ::fstat(2, &error) == 0 &&
         output.st_rdev == error.st_rdev;
}

int ErrorColumns() {
  struct winsize size {};
  return ::ioctl(2, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void CatchEndingSignals() {
  ::sigemptyset(&g_caught);
  for (const int signal : {SIGINT, SIGTERM, SIGPIPE}) {
    // A signal that the program was started to ignore (nohup, a background job) stays ignored.
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      ::sigaddset(&g_caught, signal);
    }
  }
  // Blocked before any other thread starts, so that every thread of the run has them blocked.
  if (::pthread_sigmask(SIG_BLOCK, &g_caught, &g_former_mask) != 0) return;
  try {
    std::thread(TakeEndingSignal).detach();
    g_catching = true;
  } catch (const std::system_error&) {
    ::pthread_sigmask(SIG_SETMASK, &g_former_mask, nullptr);  // the signals end the run as before
  } catch (...) {
    ::pthread_sigmask(SIG_SETMASK, &g_former_mask, nullptr);
    throw;
  }
}

void ReleaseEndingSignals() {
  // The taking thread stays, waiting: a signal from here on ends the program either way.
  if (g_catching) ::pthread_sigmask(SIG_SETMASK, &g_former_mask, nullptr);
  g_catching = false;
}

}  // namespace orvanta::scan
