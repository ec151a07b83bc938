// Conversions between the in-memory records and the main game's file payloads.
#include "engine/data/GameDataMain.h"

#include <cstring>

namespace {

// Byte marks (0 or 1) to bits and back; `count` marks.
void PackBits(const uint8_t* bytes, uint8_t* bits, int count) {
    // Rounding up covers a last byte that is only partly used. Its spare bits would otherwise keep
    // old contents, since the loop touches only the first `count` bits.
    memset(bits, 0, static_cast<size_t>((count + 7) / 8));
    for (int n = 0; n < count; ++n) KRPutBit(bits, n, bytes[n] != 0);
}

void UnpackBits(const uint8_t* bits, uint8_t* bytes, int count) {
    for (int n = 0; n < count; ++n) bytes[n] = KRGetBit(bits, n) ? 1 : 0;
}

}  // namespace

// Clearing the whole payload first gives the reserved bytes a fixed value of 0. The settings are
// one raw copy from the start of SYSTEMDATA, which works only while those 148 bytes have the same
// layout in both structures.
void PackMainSystem(const SYSTEMDATA& from, MAINSYSTEMDATA& to) {
    memset(&to, 0, sizeof(to));
    memcpy(to.bySettings, &from, sizeof(to.bySettings));
    PackBits(from.m_byPersistentFlag, to.byPersistentFlag, 200);
    memcpy(to.nVariable, from.m_nVariable, sizeof(to.nVariable));
    PackBits(from.m_byCgSeen, to.byCgSeen, 4000);
    PackBits(from.m_byScenarioSeen, to.byScenarioSeen, 1024);
}

// Fields of `to` that have no counterpart in the payload keep their values, because this function,
// unlike UnpackMainPlay, does not clear the record first.
void UnpackMainSystem(const MAINSYSTEMDATA& from, SYSTEMDATA& to) {
    memcpy(&to, from.bySettings, sizeof(from.bySettings));
    UnpackBits(from.byPersistentFlag, to.m_byPersistentFlag, 200);
    memcpy(to.m_nVariable, from.nVariable, sizeof(to.m_nVariable));
    UnpackBits(from.byCgSeen, to.m_byCgSeen, 4000);
    UnpackBits(from.byScenarioSeen, to.m_byScenarioSeen, 1024);
    // The file holds only 1024 scenario marks, so the rest of the larger in-memory array is
    // cleared here. Marks left there from before the load would otherwise survive it.
    memset(to.m_byScenarioSeen + 1024, 0, sizeof(to.m_byScenarioSeen) - 1024);
}

void PackMainPlay(const PLAYDATA& from, MAINPLAYDATA& to) {
    memset(&to, 0, sizeof(to));
    PackBits(from.m_byFlag, to.byFlag, 200);
    PackBits(from.m_byFlagHigh, to.byFlagHigh, 400);
    memcpy(to.nPlayVariable, from.m_nPlayVariable, sizeof(to.nPlayVariable));
    const SCENEBLOCK& s = from.m_Scene;
    to.wScenarioNo = s.m_wScenarioNo;
    to.dwCommandIndex = s.m_dwCommandIndex;
    to.wChainScenario = s.m_wChainScenario;
    to.wNextScenario = s.m_wNextScenario;
    to.wEndingNo = s.m_wEndingNo;
    to.byBgm = s.m_byBgm;
    to.bySubBgm = s.m_bySubBgm;
    memcpy(to.bySlotOrder, s.m_bySlotOrder, sizeof(to.bySlotOrder));
    for (int i = 0; i < 3; ++i) {
        // The casts keep the 16-bit pattern and change only its sign: 0xFFF6 in memory is -10 in
        // the file, and UnpackMainPlay turns it back into 0xFFF6.
        to.nSlotX[i] = static_cast<int16_t>(s.m_wSlotX[i]);
        to.wCharaId[i] = s.m_wCharaId[i];
    }
    to.wBgId = s.m_wBgId;
    memcpy(to.rcBgView, s.m_rcBgView, sizeof(to.rcBgView));
    to.wDayId = s.m_wDayId;
    to.nScrollStep = static_cast<int32_t>(s.m_nScrollStep);
    to.nScrollDelay = static_cast<int32_t>(s.m_nScrollDelay);
    memcpy(to.szTitle, s.m_szTitle, sizeof(to.szTitle));
    memcpy(to.szDate, s.m_szDate, sizeof(to.szDate));
    memcpy(to.szSeLoop, s.m_szSeLoop, sizeof(to.szSeLoop));
    memcpy(to.szSe2Loop, s.m_szSe2Loop, sizeof(to.szSe2Loop));
    to.byPageLines = s.m_byPageLines;
    memcpy(to.PageLine, s.m_PageLine, sizeof(to.PageLine));
}

// A new field must be added both here and in PackMainPlay, or it is lost in a save and load.
// Anything the payload lacks ends up 0 because of the memset.
void UnpackMainPlay(const MAINPLAYDATA& from, PLAYDATA& to) {
    memset(&to, 0, sizeof(to));
    UnpackBits(from.byFlag, to.m_byFlag, 200);
    UnpackBits(from.byFlagHigh, to.m_byFlagHigh, 400);
    memcpy(to.m_nPlayVariable, from.nPlayVariable, sizeof(to.m_nPlayVariable));
    SCENEBLOCK& s = to.m_Scene;
    s.m_wScenarioNo = from.wScenarioNo;
    s.m_dwCommandIndex = from.dwCommandIndex;
    s.m_wChainScenario = from.wChainScenario;
    s.m_wNextScenario = from.wNextScenario;
    s.m_wEndingNo = from.wEndingNo;
    s.m_byBgm = from.byBgm;
    s.m_bySubBgm = from.bySubBgm;
    memcpy(s.m_bySlotOrder, from.bySlotOrder, sizeof(s.m_bySlotOrder));
    for (int i = 0; i < 3; ++i) {
        s.m_wSlotX[i] = static_cast<uint16_t>(from.nSlotX[i]);
        s.m_wCharaId[i] = from.wCharaId[i];
    }
    s.m_wBgId = from.wBgId;
    memcpy(s.m_rcBgView, from.rcBgView, sizeof(s.m_rcBgView));
    s.m_wDayId = from.wDayId;
    s.m_nScrollStep = static_cast<uint32_t>(from.nScrollStep);
    s.m_nScrollDelay = static_cast<uint32_t>(from.nScrollDelay);
    memcpy(s.m_szTitle, from.szTitle, sizeof(s.m_szTitle));
    memcpy(s.m_szDate, from.szDate, sizeof(s.m_szDate));
    memcpy(s.m_szSeLoop, from.szSeLoop, sizeof(s.m_szSeLoop));
    memcpy(s.m_szSe2Loop, from.szSe2Loop, sizeof(s.m_szSe2Loop));
    s.m_byPageLines = from.byPageLines;
    memcpy(s.m_PageLine, from.PageLine, sizeof(s.m_PageLine));
}
