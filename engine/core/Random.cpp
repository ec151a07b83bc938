/*
 * Fills a state table of 624 words from a seed and hands them out one by one, tempered and scaled,
 * rebuilding the table when it is used up.
 */
#include "engine/core/Random.h"

#include "platform/clock.h"

namespace {
constexpr int M = 397;
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7FFFFFFFu;
}  // namespace

CRandom::CRandom() { Seed(platform::GetTickCount()); }

void CRandom::Seed(uint32_t nSeed) {
    uint32_t x = nSeed;
    for (int i = 0; i < N; ++i) {
        const uint32_t next = 69069u * x + 1u;
        // Joins the high halves of two successive steps into one word.
        m_dwState[i] = (x & 0xFFFF0000u) | (next >> 16);
        x = 69069u * next + 1u;
    }
    m_nIndex = N;
}

void CRandom::Regenerate() {
    for (int k = 0; k < N; ++k) {
        const uint32_t y = (m_dwState[k] & kUpper) | (m_dwState[(k + 1) % N] & kLower);
        m_dwState[k] = m_dwState[(k + M) % N] ^ (y >> 1) ^ m_dwMag01[y & 1u];
    }
    m_nIndex = 0;
}

double CRandom::NextDouble() {
    if (m_nIndex >= N) Regenerate();
    uint32_t y = m_dwState[m_nIndex++];
    y ^= y >> 11;
    // Masks before shifting: 0xFF3A58AD << 7 is the usual mask 0x9D2C5680 in 32 bits.
    y ^= (y & 0xFF3A58ADu) << 7;
    y ^= (y & 0xFFFFDF8Cu) << 15;
    y ^= y >> 18;
    return static_cast<double>(y) * (1.0 / 4294967295.0);
}
