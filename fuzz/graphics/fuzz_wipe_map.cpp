// Wipe maps into a new buffer and into a caller's buffer of a fixed size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/graphics/fuzz_archive_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!BindFuzzArchive("m.map", data, size, nullptr, nullptr, 0)) return 0;
  uint8_t* map = GetGraphicLoader().LoadReplaceMap("m.map", nullptr, 0);
  delete[] map;
  std::vector<uint8_t> buf(64 * 48);
  GetGraphicLoader().LoadReplaceMap("m.map", buf.data(), uint32_t(buf.size()));
  return 0;
}
