// krdata cgf2png: a CGF file of any variant decoded, and a picture that decodes
// written out as PNG.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/cgf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  krw::Picture pic;
  std::string error;
  if (!krw::DecodeCgf(file, &pic, &error)) return 0;
  // A decoded picture is whole: its planes filled every pixel.
  if (pic.pixels.size() != size_t(pic.width) * size_t(pic.height)) __builtin_trap();
  krw::EncodePng(pic);
  return 0;
}
