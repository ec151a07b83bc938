/*
 * Makes a starting play state and wraps play records of either game as save files through
 * BuildRecordFile, which receives the struct's raw memory.
 */
#include "tools/writers/save_writer.h"

#include <cstdio>
#include <cstring>

#include "tools/writers/system_writer.h"

namespace krw {

PLAYDATA NewPlayRecord(int width) {
    PLAYDATA p;
    // Clears padding too, as the record is later written byte for byte.
    memset(&p, 0, sizeof(p));
    p.m_Scene.m_wScenarioNo = 1;
    p.m_Scene.m_bySlotOrder[1] = 2;
    p.m_Scene.m_bySlotOrder[2] = 1;
    // Slots sit at a quarter, half and three quarters: 160, 320 and 480 for width 640.
    p.m_Scene.m_wSlotX[0] = static_cast<uint16_t>(width >> 2);
    p.m_Scene.m_wSlotX[1] = static_cast<uint16_t>(width >> 1);
    p.m_Scene.m_wSlotX[2] = static_cast<uint16_t>((width >> 2) + (width >> 1));
    p.m_Scene.m_nScrollStep = 10;
    p.m_Scene.m_nScrollDelay = 40;
    return p;
}

std::vector<uint8_t> BuildSaveFile(const PLAYDATA& record) {
    return BuildRecordFile(KR_SAVE_MAGIC, &record, sizeof(record));
}

std::vector<uint8_t> BuildMainSaveFile(const MAINPLAYDATA& record) {
    return BuildRecordFile(KR_SAVE_MAGIC, &record, sizeof(record));
}

std::string SlotFileName(long n) {
    // Three digits is a minimum: 7 gives save_007.sav, 1000 gives save_1000.sav.
    char name[32];
    snprintf(name, sizeof(name), "save_%03ld.sav", n);
    return name;
}

}  // namespace krw
