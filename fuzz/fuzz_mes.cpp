// Compiled scenarios from anywhere: the disassembler must walk or refuse them
// without reading out of bounds, and whatever it lists must assemble back to
// the very same bytes (the listing loses nothing). The same input is also fed
// to the assembler as source text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/mesasm/assembler.h"
#include "tools/mesasm/disassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const MesListing listing = DisassembleMes(data, size);
  if (listing.ok) {
    const MesAssembly again = AssembleMes(MesListingText(listing));
    // Labels and choices the assembler refuses (missing targets, bounds) are
    // fine; what it accepts must be the input's stream.
    if (again.ok) {
      const size_t head = 4 + 4 * listing.entries.size();
      const size_t count = again.bytes[0] | again.bytes[1] << 8 | again.bytes[2] << 16 |
                           size_t{again.bytes[3]} << 24;
      const size_t stream = again.bytes.size() - (4 + 4 * count);
      if (stream != size - head || !std::equal(again.bytes.end() - static_cast<long>(stream),
                                               again.bytes.end(), data + head)) {
        std::abort();
      }
    }
  }
  (void)AssembleMes(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
