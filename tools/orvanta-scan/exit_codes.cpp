// The exit statuses' table.
#include "exit_codes.h"

#include <orvanta/messages.h>

namespace orvanta::scan {
namespace {

constexpr ExitStatus kExitStatuses[] = {
    {kExitInspected, ToTranslate("every file was inspected")},
    {kExitSomeFailed, ToTranslate("a file was refused or failed, or the list of paths could not\n"
                                  "be read or the output written")},
    {kExitUsage, ToTranslate("wrong usage")},
};

}  // namespace

std::span<const ExitStatus> ExitStatuses() { return kExitStatuses; }

}  // namespace orvanta::scan
