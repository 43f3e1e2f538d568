// One header as the drawing program writes it, and what the scan makes of it, for every suite.
#pragma once

#include <orvanta/header.h>

#include <string>

namespace orvanta::test {

inline const std::string kHeader =
    "%!PS-Adobe-3.0 \r\n%%Creator: Adobe Illustrator(R) 24.0\r\n%%AI8_CreatorVersion: 24.1.2\r\n"
    "%%For: (someone) ()\r\n";
inline const HeaderInfo kExpected{true, u"Adobe Illustrator(R) 24.0", u"24.1.2"};

}  // namespace orvanta::test
