// krdata voice: the 16-bit PCM WAVE reader, and the voice encoder on what it reads.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/writers/voice_writer.h"
#include "tools/writers/wave_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  std::vector<int16_t> samples;
  bool stereo = false;
  uint32_t rate = 0;
  if (!krw::ReadPcm16Wave(file, &samples, &stereo, &rate)) return 0;
  if (samples.size() * 2 > size) __builtin_trap();  // never more than the file holds
  if (samples.size() >= 2) krw::EncodeVoice(samples.data(), samples.size(), stereo, rate);
  return 0;
}
