// A program whose every operator new fails from its very start: the library needs no memory
// before main, and a scan then reports running out of it with the fixed text.
#include "failing_allocator.h"

#include <orvanta/header.h>

#include <cstdio>
#include <cstring>
#include <string_view>

int main() {
  // The path is built without allocating: ASCII bytes widened into fixed storage.
  constexpr std::string_view kSample = ORVANTA_EXAMPLES_DIR "/sample.ai";
  char16_t path[sizeof ORVANTA_EXAMPLES_DIR "/sample.ai"] = {};
  for (std::size_t i = 0; i < kSample.size(); ++i) path[i] = static_cast<unsigned char>(kSample[i]);
  try {
    orvanta::ScanHeader(std::u16string_view(path, kSample.size()));
    std::fputs("the scan succeeded without memory\n", stderr);
  } catch (const orvanta::EOutOfMemory& e) {
    if (e.Message() == u"メモリが足りません" &&
        std::strcmp(e.what(), "\xE3\x83\xA1\xE3\x83\xA2\xE3\x83\xAA\xE3\x81\x8C\xE8\xB6\xB3"
                              "\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93") == 0) {
      return 0;
    }
    std::fputs("wrong out-of-memory text\n", stderr);
  } catch (const orvanta::Exception& e) {
    std::fprintf(stderr, "another failure: %s\n", e.what());
  }
  return 1;
}
