// The header scans of a file named relative to an open folder.
#include <orvanta/scan_at.h>

#include "os.h"
#include "scan.h"

#include <new>

namespace orvanta {
namespace {

HeaderInfo ScanFileAt(int folder, std::string_view name, std::u16string_view shown, ReadExtent extent) {
  try {
    os::ReadOnlyFile file(folder, name, shown);
    return ScanOpenFile(file, extent);
  } catch (const std::bad_alloc&) {
    // Wherever memory ran out, building a message included, the caller hears the same.
    throw EOutOfMemory();
  }
}

}  // namespace

HeaderInfo ScanHeaderAt(int folder, std::string_view name, std::u16string_view shown) {
  return ScanFileAt(folder, name, shown, ReadExtent::kWholeFile);
}

HeaderInfo ScanHeaderFastAt(int folder, std::string_view name, std::u16string_view shown) {
  return ScanFileAt(folder, name, shown, ReadExtent::kUntilHeader);
}

}  // namespace orvanta
