// Prints the two version texts of the file named by the first argument, or what went wrong.
#include <orvanta/header.h>
#include <orvanta/text.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::u16string path = orvanta::PathFromNative(argv[1]);
  if (!orvanta::IsCandidateFile(path)) {
    std::printf("%s\n", orvanta::ToUtf8(orvanta::kRefusalMessage).c_str());
    return 1;
  }
  try {
    const orvanta::HeaderInfo info = orvanta::ScanHeader(path);
    std::printf("%s|%s\n", orvanta::ToUtf8(info.fileVersion.value_or(u"-")).c_str(),
                orvanta::ToUtf8(info.creatorVersion.value_or(u"-")).c_str());
  } catch (const orvanta::Exception& error) {
    std::printf("%s\n", error.what());
    return 1;
  }
  return 0;
}
