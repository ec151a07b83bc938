// krdata png2cgf / cgf2png / wipemap: the engine's own picture formats from and to
// ordinary files.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/krdata/command.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/cgf_writer.h"
#include "tools/writers/wipemap_writer.h"

namespace {

// Replaces whatever out held with the whole file, byte for byte. An empty file counts as success,
// so it is left to the decoders to judge empty input.
bool Slurp(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// A whole number in [lo, hi] or -1.
long Number(const std::string& s, long lo, long hi) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // Text after the digits leaves end short of the terminator, so "12x" is refused; an empty string
  // needs its own test because end is already at the terminator. Overflow is clamped by strtol to
  // the limits of long, which the range test then rejects. Since -1 means failure, lo must not be
  // negative.
  return (s.empty() || *end || v < lo || v > hi) ? -1 : v;
}

}  // namespace

KRDATA_COMMAND(RunPng2Cgf, "png2cgf", "IN.png OUT.cgf [VARIANT]",
               "converts a PNG to CGF (variant 1 by default; 2 run-length, 3 delta); alpha gives 32 bits") {
  if (args.size() != 2 && args.size() != 3) return krdata::Usage("png2cgf");
  // Number can fail only when a third argument was given, so the error message below may use
  // args[2].
  const long variant = args.size() == 3 ? Number(args[2], 1, 3) : 1;
  if (variant < 0) return krdata::Fail("variant must be 1, 2 or 3: %s", args[2].c_str());
  std::vector<uint8_t> file;
  if (!Slurp(args[0], file)) return krdata::Fail("cannot read %s", args[0].c_str());
  krw::Picture pic;
  std::string error;
  if (!krw::DecodePng(file, &pic, &error)) return krdata::Fail("%s: %s", args[0].c_str(), error.c_str());
  const std::vector<uint8_t> cgf = krw::BuildCgf(pic, int(variant));
  if (cgf.empty()) return krdata::Fail("%s: picture too large for CGF", args[0].c_str());
  if (!krw::WriteBytes(args[1], cgf)) return krdata::Fail("cannot write %s", args[1].c_str());
  return 0;
}

KRDATA_COMMAND(RunCgf2Png, "cgf2png", "IN.cgf OUT.png", "converts a CGF (any variant) to PNG, alpha kept") {
  if (args.size() != 2) return krdata::Usage("cgf2png");
  std::vector<uint8_t> file;
  if (!Slurp(args[0], file)) return krdata::Fail("cannot read %s", args[0].c_str());
  krw::Picture pic;
  std::string error;
  if (!krw::DecodeCgf(file, &pic, &error)) return krdata::Fail("%s: %s", args[0].c_str(), error.c_str());
  const std::vector<uint8_t> png = krw::EncodePng(pic);
  // The empty test runs first, so a picture that could not be encoded never touches OUT.
  if (png.empty() || !krw::WriteBytes(args[1], png)) return krdata::Fail("cannot write %s", args[1].c_str());
  return 0;
}

KRDATA_COMMAND(RunWipeMap, "wipemap", "WIDTH HEIGHT SHAPE OUT.map",
               "writes a wipe map: shape 0 left-right, 1 top-down, 2 radial, 3 diagonal, 4 blinds") {
  if (args.size() != 4) return krdata::Usage("wipemap");
  // The upper bound of 4096 makes the later casts to uint16_t lossless. Shape 0 is valid, which is
  // why failure is tested as negative and not as zero.
  const long w = Number(args[0], 1, 4096), h = Number(args[1], 1, 4096), shape = Number(args[2], 0, 4);
  if (w < 0 || h < 0 || shape < 0) return krdata::Fail("bad size or shape");
  // The thresholds are made for this width and height, and BuildWipeMap must be given the same
  // pair.
  const auto t = krw::MakeWipeThresholds(uint16_t(w), uint16_t(h), int(shape));
  if (!krw::WriteBytes(args[3], krw::BuildWipeMap(uint16_t(w), uint16_t(h), t)))
    return krdata::Fail("cannot write %s", args[3].c_str());
  return 0;
}
