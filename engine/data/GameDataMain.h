// The main game's file payloads: the same settings as the extended edition's system
// record, but flags and seen marks stored as bits (mark n in byte n / 8 under the
// mask 0x80 >> (n % 8)) and a scene block with alignment gaps. In memory both games
// use SYSTEMDATA / PLAYDATA; these are converted to and from when files are used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/data/GameData.h"

#pragma pack(push, 1)

struct MAINSYSTEMDATA {
    uint8_t bySettings[148];  // bytes 0..147 of SYSTEMDATA, field for field
    uint8_t byPersistentFlag[25];
    uint8_t byReserved0[3];
    int32_t nVariable[100];
    uint8_t byCgSeen[500];
    uint8_t byScenarioSeen[128];
};
static_assert(sizeof(MAINSYSTEMDATA) == 1204);
static_assert(offsetof(MAINSYSTEMDATA, byPersistentFlag) == 148 && offsetof(MAINSYSTEMDATA, byReserved0) == 173);
static_assert(offsetof(MAINSYSTEMDATA, nVariable) == 176 && offsetof(MAINSYSTEMDATA, byCgSeen) == 576);
static_assert(offsetof(MAINSYSTEMDATA, byScenarioSeen) == 1076);
static_assert(offsetof(SYSTEMDATA, m_byPersistentFlag) == sizeof(MAINSYSTEMDATA::bySettings));

struct MAINPLAYDATA {
    uint8_t byReserved0[156];
    uint8_t byFlag[25];  // game flags 0..199
    uint8_t byReserved1[1031];
    uint8_t byFlagHigh[50];  // game flags 200..599
    uint8_t byReserved2[2];
    int32_t nPlayVariable[200];  // variables 100..299
    uint16_t wScenarioNo;
    uint8_t byReserved3[2];
    uint32_t dwCommandIndex;
    uint16_t wChainScenario;
    uint16_t wNextScenario;
    uint16_t wEndingNo;
    uint8_t byBgm;
    uint8_t bySubBgm;
    uint8_t bySlotOrder[3];
    uint8_t byReserved4;
    int16_t nSlotX[3];
    uint16_t wCharaId[3];
    uint16_t wBgId;
    uint8_t byReserved5[2];
    int32_t rcBgView[4];
    uint16_t wDayId;
    uint8_t byReserved6[2];
    int32_t nScrollStep;
    int32_t nScrollDelay;
    char szTitle[36];
    char szDate[36];
    char szSeLoop[24];
    char szSe2Loop[24];
    uint8_t byReserved7[48];
    uint8_t byPageLines;
    PAGELINE PageLine[KR_PAGE_LINES];
};
static_assert(sizeof(MAINPLAYDATA) == 8672);
static_assert(offsetof(MAINPLAYDATA, byFlag) == 156 && offsetof(MAINPLAYDATA, byReserved1) == 181);
static_assert(offsetof(MAINPLAYDATA, byFlagHigh) == 1212 && offsetof(MAINPLAYDATA, byReserved2) == 1262);
static_assert(offsetof(MAINPLAYDATA, nPlayVariable) == 1264 && offsetof(MAINPLAYDATA, wScenarioNo) == 2064);
static_assert(offsetof(MAINPLAYDATA, dwCommandIndex) == 2068 && offsetof(MAINPLAYDATA, wChainScenario) == 2072);
static_assert(offsetof(MAINPLAYDATA, wNextScenario) == 2074 && offsetof(MAINPLAYDATA, wEndingNo) == 2076);
static_assert(offsetof(MAINPLAYDATA, byBgm) == 2078 && offsetof(MAINPLAYDATA, bySubBgm) == 2079);
static_assert(offsetof(MAINPLAYDATA, bySlotOrder) == 2080 && offsetof(MAINPLAYDATA, byReserved4) == 2083);
static_assert(offsetof(MAINPLAYDATA, nSlotX) == 2084 && offsetof(MAINPLAYDATA, wCharaId) == 2090);
static_assert(offsetof(MAINPLAYDATA, wBgId) == 2096 && offsetof(MAINPLAYDATA, rcBgView) == 2100);
static_assert(offsetof(MAINPLAYDATA, wDayId) == 2116 && offsetof(MAINPLAYDATA, nScrollStep) == 2120);
static_assert(offsetof(MAINPLAYDATA, nScrollDelay) == 2124 && offsetof(MAINPLAYDATA, szTitle) == 2128);
static_assert(offsetof(MAINPLAYDATA, szDate) == 2164 && offsetof(MAINPLAYDATA, szSeLoop) == 2200);
static_assert(offsetof(MAINPLAYDATA, szSe2Loop) == 2224 && offsetof(MAINPLAYDATA, byReserved7) == 2248);
static_assert(offsetof(MAINPLAYDATA, byPageLines) == 2296 && offsetof(MAINPLAYDATA, PageLine) == 2297);

#pragma pack(pop)

// Bit arrays of the main game's files.
inline bool KRGetBit(const uint8_t* bits, int n) { return (bits[n / 8] & (0x80 >> (n % 8))) != 0; }
inline void KRPutBit(uint8_t* bits, int n, bool on) {
    if (on)
        bits[n / 8] = static_cast<uint8_t>(bits[n / 8] | (0x80 >> (n % 8)));
    else
        bits[n / 8] = static_cast<uint8_t>(bits[n / 8] & ~(0x80 >> (n % 8)));
}

// Conversions between the in-memory records and the main game's payloads.
void PackMainSystem(const SYSTEMDATA& from, MAINSYSTEMDATA& to);
void UnpackMainSystem(const MAINSYSTEMDATA& from, SYSTEMDATA& to);
void PackMainPlay(const PLAYDATA& from, MAINPLAYDATA& to);
void UnpackMainPlay(const MAINPLAYDATA& from, PLAYDATA& to);
