// The input is a voice file, decoded into exactly the room its header asks for. It
// is decoded as it stands and once more with both blocks' CRCs made right, so the
// fuzzer also reaches the inflating and the sample decoding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/data/VoiceDecoder.h"

namespace {

void FixCrc(uint8_t* block, size_t size) {
    if (size < 4) return;
    const uint32_t crc = CCompressCodec::CalcCrc32(block + 4, static_cast<long>(size - 4));
    std::memcpy(block, &crc, 4);
}

void DecodeOnce(const uint8_t* data, size_t size, const VOICEINFO& info) {
    std::vector<uint8_t> pcm(info.dwPcmSize ? info.dwPcmSize : 1);  // exact size
    const long n = CVoiceDecoder().Decode(data, static_cast<long>(size), pcm.data(), static_cast<long>(info.dwPcmSize));
    if (n != 0 && n != static_cast<long>(info.dwPcmSize)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VOICEINFO info{};
    if (!CVoiceDecoder::GetInfo(data, static_cast<long>(size), &info) || info.dwPcmSize > (4u << 20)) return 0;
    DecodeOnce(data, size, info);

    std::vector<uint8_t> fixed(data, data + size);
    VOICEHEADER h;
    std::memcpy(&h, fixed.data(), sizeof h);
    uint8_t* sign = fixed.data() + sizeof h;
    CCompressCodec codec;
    codec.Scramble(sign, static_cast<long>(h.dwSignLength));
    FixCrc(sign, h.dwSignLength);
    codec.Scramble(sign, static_cast<long>(h.dwSignLength));
    FixCrc(sign + h.dwSignLength, h.dwCodeLength);
    DecodeOnce(fixed.data(), fixed.size(), info);
    return 0;
}
