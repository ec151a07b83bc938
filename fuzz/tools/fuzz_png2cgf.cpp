// krdata png2cgf: any PNG decoded (palettes, grey and 16 bits expanded), and a picture
// that decodes packed as CGF in a variant the first byte picks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/cgf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int variant = 1 + data[0] % 3;
  const std::vector<uint8_t> file(data + 1, data + size);
  krw::Picture pic;
  std::string error;
  if (!krw::DecodePng(file, &pic, &error)) return 0;
  const std::vector<uint8_t> cgf = krw::BuildCgf(pic, variant);
  // What png2cgf writes reads back as the same picture.
  krw::Picture back;
  if (cgf.empty() || !krw::DecodeCgf(cgf, &back, &error) || back.pixels != pic.pixels || back.alpha != pic.alpha)
    __builtin_trap();
  return 0;
}
