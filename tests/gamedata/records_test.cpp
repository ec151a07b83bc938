// Record layouts, defaults, the first start and new play states.
#include <cstring>

#include "engine/data/GameDataMain.h"
#include "tests/gamedata/gamedata_fixture.h"
#include "tools/writers/save_writer.h"
#include "tools/writers/system_writer.h"

namespace {

// Pins the system and play records byte by byte, both in memory and as stored. Records built by
// the writers serve as the expected values, and the engine's defaults, new play state and first
// system file must equal them. Bytes copies raw memory into a vector so that whole records compare
// at once, padding included. The main game stores packed forms of the same in-memory records, so
// its tests also pass through the Pack and Unpack functions and check fixed offsets.
std::vector<uint8_t> Bytes(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
}

class FirstStart : public PerGame {};
KR_BOTH_GAMES(FirstStart);

// The defaults written on a first start are exactly what the writer builds from the
// documented defaults, and the next start reads them back intact.
TEST_P(FirstStart, WritesTheDefaultsWhichReadBackIntact) {
    // 0 reports that no stored file was read; the call still leaves the defaults in memory and on
    // disk. The second object below gets 1 because that file now exists.
    EXPECT_EQ(m_data->LoadSystemFile(), 0);
    SYSTEMDATA expected = krw::DefaultSystemRecord();
    EXPECT_EQ(Bytes(&m_data->m_System, sizeof(SYSTEMDATA)), Bytes(&expected, sizeof(expected)));
    // The unary plus makes a temporary value, so EXPECT_EQ does not bind a reference to the field
    // inside the record.
    EXPECT_EQ(+m_data->m_SystemHeader.dwMagic, KR_SYSTEM_MAGIC);

    std::vector<uint8_t> golden;
    if (IsMain()) {
        // Only the file differs between the games: the main game's golden bytes come from the
        // packed form of the same expected record.
        MAINSYSTEMDATA packed;
        PackMainSystem(expected, packed);
        golden = krw::BuildMainSystemFile(packed);
    } else {
        golden = krw::BuildSystemFile(expected);
    }
    EXPECT_EQ(ReadBytes(SystemPath()), golden);
    EXPECT_FALSE(Exists(SystemPath() + ".bad"));  // a missing file is not damage

    CGameData next;
    EXPECT_EQ(next.LoadSystemFile(), 1);
    EXPECT_EQ(Bytes(&next.m_System, sizeof(SYSTEMDATA)), Bytes(&expected, sizeof(expected)));
}

TEST(Defaults, StoredBytesInTheirCodePages) {
    SYSTEMDATA s = krw::DefaultSystemRecord();
    auto* b = reinterpret_cast<const uint8_t*>(&s);
    // Literal bytes keep the check independent of the encoding of this source. Each expected range
    // includes the terminating zero.
    EXPECT_EQ(Bytes(b + 4, 5), (std::vector<uint8_t>{0xD0, 0xD5, 0xCA, 0xCF, 0x00}));  // 姓氏, CP936
    EXPECT_EQ(Bytes(b + 21, 5), (std::vector<uint8_t>{0xC3, 0xFB, 0xD7, 0xD6, 0x00}));  // 名字
    EXPECT_EQ(Bytes(b + 63, 14), (std::vector<uint8_t>{0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53, 0x83, 0x56, 0x83,
                                                        0x62, 0x83, 0x4E, 0x00}));  // ＭＳ ゴシック, CP932
    EXPECT_EQ(Bytes(b + 52, 8), (std::vector<uint8_t>(8, 0xFF)));
    EXPECT_EQ(Bytes(b + 60, 3), (std::vector<uint8_t>{33, 0, 5}));
    // The ranges at 39, 52, 60 and 63 adjoin (39 + 13 = 52, 52 + 8 = 60, 60 + 3 = 63), so a field
    // shifted by one byte shows up here.
    EXPECT_EQ(Bytes(b + 39, 13), (std::vector<uint8_t>{1, 1, 1, 1, 19, 19, 19, 19, 0, 1, 0, 0, 1}));
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 9868), "UNKNOWN-USER-NAME");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 9996), "UNKNOWN-USER-EMAIL");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 10124), "NO-RESIST");

    CGameData data;
    // The engine fills its defaults separately from the writer; comparing whole records carries
    // the offsets checked above over to the engine.
    data._SetDefaultSystem();
    EXPECT_EQ(Bytes(&data.m_System, sizeof(SYSTEMDATA)), Bytes(&s, sizeof(s)));
}

class NewPlay : public PerGame {};
KR_BOTH_GAMES(NewPlay);

TEST_P(NewPlay, SlotPositionsFollowTheWindowWidth) {
    m_data->Init();  // before the window exists
    EXPECT_EQ(+m_data->m_Play.m_Scene.m_wSlotX[0], 0);
    EXPECT_EQ(+m_data->m_Play.m_Scene.m_wSlotX[2], 0);
    EXPECT_EQ(+m_data->m_SaveHeader.dwMagic, KR_SAVE_MAGIC);

    m_data->SetWindowInfo(nullptr, nullptr, 640, 480);
    // Positions are worked out when the state is made, so the width must be set first. At 640 the
    // three slots land on the quarters 160, 320 and 480; at width 0 they were all 0.
    m_data->GamNewPlayState();
    PLAYDATA expected = krw::NewPlayRecord(640);
    EXPECT_EQ(Bytes(&m_data->m_Play, sizeof(PLAYDATA)), Bytes(&expected, sizeof(expected)));
    EXPECT_EQ(+m_data->m_Play.m_Scene.m_wSlotX[0], 160);
    EXPECT_EQ(+m_data->m_Play.m_Scene.m_wSlotX[1], 320);
    EXPECT_EQ(+m_data->m_Play.m_Scene.m_wSlotX[2], 480);
    EXPECT_EQ(m_data->GamGetScenarioNum(), 1);
}

TEST(Construction, ClearsFlowValuesAndKeepsTheWindowPositionUnset) {
    CGameData data;
    EXPECT_EQ(+data.m_System.m_nWindowX, -1);
    EXPECT_EQ(+data.m_System.m_nWindowY, -1);
    EXPECT_EQ(data.m_nLastSender, 0);
    EXPECT_EQ(data.m_bResume, 0);
    EXPECT_EQ(data.m_lpCgTable, nullptr);
    EXPECT_EQ(GetGameData(), GetGameData());
}

TEST(Construction, DesktopDepthComesFromTheQueryAndStaysWithoutOne) {
    CGameData data;
    CGameData::SetDesktopDepthQuery([] { return 24; });
    data.SetWindowInfo(nullptr, nullptr, 640, 480);
    EXPECT_EQ(data.m_nDesktopBpp, 24);
    // A reply of 0 counts as no answer, so the 24 from the earlier call stays.
    CGameData::SetDesktopDepthQuery([] { return 0; });  // no device context
    data.SetWindowInfo(nullptr, nullptr, 0, 0);
    EXPECT_EQ(data.m_nDesktopBpp, 24);
    // The query is static and would otherwise carry over into later tests.
    CGameData::SetDesktopDepthQuery(nullptr);
}

// The main game's bit arrays: mark n in byte n / 8 under 0x80 >> (n % 8).
TEST(MainLayout, FlagsAndMarksAreBitsMostSignificantFirst) {
    PLAYDATA play;
    // Clears padding too, since the round trip below compares every byte.
    memset(&play, 0, sizeof(play));
    play.m_byFlag[0] = 1;
    play.m_byFlag[7] = 1;
    play.m_byFlagHigh[0] = 1;    // flag 200
    play.m_byFlagHigh[399] = 1;  // flag 599
    play.m_Scene.m_wScenarioNo = 0x1234;
    play.m_Scene.m_nScrollDelay = 40;
    play.m_Scene.m_byPageLines = 3;
    MAINPLAYDATA packed;
    PackMainPlay(play, packed);
    auto* b = reinterpret_cast<const uint8_t*>(&packed);
    // Flags 0 and 7 share the first byte: 0x80 | 0x01 = 0x81.
    EXPECT_EQ(b[156], 0x81);
    EXPECT_EQ(b[1212], 0x80);
    // High flags count from 200, so flag 599 is index 399: byte 1212 + 399 / 8 = 1261, bit 0x80 >>
    // 7 = 0x01.
    EXPECT_EQ(b[1261], 0x01);
    EXPECT_EQ(b[2064], 0x34);
    EXPECT_EQ(b[2065], 0x12);
    EXPECT_EQ(b[2124], 40);
    EXPECT_EQ(b[2296], 3);
    // Left uninitialised, so the comparison also demands that unpacking fills the whole record.
    PLAYDATA back;
    UnpackMainPlay(packed, back);
    EXPECT_EQ(Bytes(&back, sizeof(back)), Bytes(&play, sizeof(play)));

    SYSTEMDATA sys = krw::DefaultSystemRecord();
    sys.m_byPersistentFlag[9] = 1;
    sys.m_byCgSeen[3999] = 1;
    sys.m_byScenarioSeen[1023] = 1;
    sys.m_nVariable[99] = -5;
    MAINSYSTEMDATA ms;
    PackMainSystem(sys, ms);
    auto* m = reinterpret_cast<const uint8_t*>(&ms);
    // Flag 9 falls in byte 9 / 8 = 1 under 0x80 >> 1 = 0x40.
    EXPECT_EQ(m[148 + 1], 0x40);
    EXPECT_EQ(m[576 + 499], 0x01);
    EXPECT_EQ(m[1076 + 127], 0x01);
    // The first 148 bytes are the same in both layouts; the bit arrays begin after them.
    EXPECT_EQ(Bytes(m, 148), Bytes(&sys, 148));
    int32_t v99;
    // Variable 99 sits at 176 + 396 = 572, the last four bytes before the picture marks at 576.
    memcpy(&v99, m + 176 + 99 * 4, 4);
    EXPECT_EQ(v99, -5);
}

}  // namespace
