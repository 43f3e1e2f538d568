// The program's output on POSIX: UTF-8 bytes, whatever the stream is.
#include "stream_output.h"

namespace orvanta::scan {

StreamOutput::StreamOutput(std::FILE* stream) : stream_(stream) {}

void StreamOutput::Write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream_); }

bool StreamOutput::Flush() { return std::fflush(stream_) == 0 && std::ferror(stream_) == 0; }

}  // namespace orvanta::scan
