// The failures the desktop layer and its forms raise, beside the header library's own.
#pragma once

#include <orvanta/header.h>

namespace orvanta::platform {

// A line of a list was asked for that the list does not have.
class EStringListError : public Exception {
  using Exception::Exception;
};

// The system refused a resource, such as a timer.
class EOutOfResources : public Exception {
  using Exception::Exception;
};

}  // namespace orvanta::platform
