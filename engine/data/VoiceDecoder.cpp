#include "engine/data/VoiceDecoder.h"

#include <cstring>
#include <new>
#include <vector>

int CVoiceDecoder::GetInfo(const void* pFile, long nFileLength, VOICEINFO* pInfo) {
    if (!pFile || nFileLength < long(sizeof(VOICEHEADER))) return 0;
    VOICEHEADER h;
    std::memcpy(&h, pFile, sizeof h);
    // Both blocks must lie inside the file (64-bit sum: the lengths are untrusted).
    const unsigned long long need = sizeof h + static_cast<unsigned long long>(h.dwSignLength) + h.dwCodeLength;
    if (need > static_cast<unsigned long long>(nFileLength)) return 0;
    // The PCM size is only a claim: both blocks must be able to unpack to what it
    // implies, so a short file never makes the player allocate gigabytes.
    const uint64_t samples = h.dwPcmSize / 2;
    if (samples / 2 > CCompressCodec::MaxUncompressed(h.dwCodeLength) ||
        (samples + 7) / 8 > CCompressCodec::MaxUncompressed(h.dwSignLength))
        return 0;
    if (pInfo) {
        pInfo->nChannels = (h.byFormat & 0x80) ? 2 : 1;
        pInfo->dwSampleRate = h.dwSampleRate;
        pInfo->dwPcmSize = h.dwPcmSize / 2 * 2;
    }
    return 1;
}

long CVoiceDecoder::Decode(const void* pFile, long nFileLength, void* pDest, long nDestSize) {
    try {
        return DecodeChecked(pFile, nFileLength, pDest, nDestSize);
    } catch (const std::bad_alloc&) {
        return 0;  // out of memory: the voice is not played
    }
}

long CVoiceDecoder::DecodeChecked(const void* pFile, long nFileLength, void* pDest, long nDestSize) {
    if (!pDest || !GetInfo(pFile, nFileLength, nullptr)) return 0;
    const uint8_t* file = static_cast<const uint8_t*>(pFile);
    VOICEHEADER h;
    std::memcpy(&h, file, sizeof h);
    const long samples = static_cast<long>(h.dwPcmSize / 2);
    if (samples == 0 || nDestSize < samples * 2) return 0;

    // The sign block is unscrambled in a copy so the caller's image stays readable.
    const long signSize = (samples + 7) / 8;
    std::vector<uint8_t> signBlock(file + sizeof h, file + sizeof h + h.dwSignLength);
    std::vector<uint8_t> signs(static_cast<size_t>(signSize));
    m_codec.Scramble(signBlock.data(), static_cast<long>(signBlock.size()));
    if (m_codec.Uncompress(signBlock.data(), static_cast<long>(signBlock.size()), signs.data(), signSize) != signSize)
        return 0;

    // An odd count's last code sits in a high nibble; a block that leaves that byte
    // out decodes it as code 0 instead of reading past the buffer.
    const long codeSize = samples / 2;
    std::vector<uint8_t> codes(static_cast<size_t>((samples + 1) / 2), 0);
    const int got = m_codec.Uncompress(file + sizeof h + h.dwSignLength, static_cast<long>(h.dwCodeLength),
                                       codes.data(), static_cast<long>(codes.size()));
    if (got != codeSize && got != static_cast<long>(codes.size())) return 0;
    if (got <= 0) return 0;

    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    m_adpcm.Decode(codes.data(), pcm.data(), samples, h.nPredictor);
    for (long i = 0; i < samples; ++i) {
        int v = pcm[static_cast<size_t>(i)];
        if (v < 0) v = 0;
        if (signs[static_cast<size_t>(i >> 3)] & (0x80 >> (i & 7))) v = -v;
        pcm[static_cast<size_t>(i)] = static_cast<int16_t>(v);
    }
    std::memcpy(pDest, pcm.data(), static_cast<size_t>(samples) * 2);
    return samples * 2;
}
