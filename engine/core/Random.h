// The engine's random generator: MT19937 with the 1998 reference seeding,
// drawing doubles in [0, 1] (both ends possible).
#pragma once

#include <cstdint>

class CRandom {
public:
    CRandom();  // seeded from the millisecond tick count
    virtual ~CRandom() = default;

    void Seed(uint32_t nSeed);
    double NextDouble();

    static constexpr int N = 624;
    uint32_t m_dwState[N] = {};
    int32_t m_nIndex = N + 1;  // N + 1 until the first seeding
    uint32_t m_dwMag01[2] = {0, 0x9908B0DFu};

private:
    void Regenerate();
};
