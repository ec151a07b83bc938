// Every picture format and the companion mask: the first two bytes split the input
// into the picture and its mask.
#include <cstddef>
#include <cstdint>

#include "engine/graphics/GDIGraphic.h"
#include "fuzz/graphics/fuzz_archive_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t split = size_t(data[0] | (data[1] << 8));
  data += 2;
  size -= 2;
  if (split > size) split = size;
  if (!BindFuzzArchive("p.pic", data, split, "p.msk.bmp", data + split, size - split)) return 0;
  // Headers of any size are loaded: the loader must refuse what the entry cannot
  // hold before it allocates, and the runner's memory limit catches it when not.
  CGDIGraphic pic;
  pic.Load("p.pic");
  return 0;
}
