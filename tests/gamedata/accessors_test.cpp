// The Gam accessor rules, as tables.
#include <climits>

#include "platform/codepage.h"
#include "tests/gamedata/gamedata_fixture.h"

namespace {

// The play state is made last because it starts from the persistent flags in the system record,
// which must already hold its defaults.
class Accessors : public PerGame {
protected:
    void SetUp() override {
        PerGame::SetUp();
        m_data->_SetDefaultSystem();
        m_data->SetWindowInfo(nullptr, nullptr, 640, 480);
        m_data->GamNewPlayState();
    }
};
KR_BOTH_GAMES(Accessors);

// Variables 0 to 99 belong to the system record and survive a new play; 100 to 299 belong to the
// play and return to 0. Outside those ranges a write is ignored and a read gives INT32_MIN, so a
// caller can't tell that result from a stored INT32_MIN.
TEST_P(Accessors, VariableRanges) {
    struct Case {
        int n;
        bool stored;
        bool persistent;
    } cases[] = {{0, true, true}, {99, true, true}, {100, true, false}, {299, true, false},
                 {300, false, false}, {-1, false, false}, {100000, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        m_data->GamSetVariable(c.n, -123456);
        EXPECT_EQ(m_data->GamGetVariable(c.n), c.stored ? -123456 : INT32_MIN);
        m_data->GamNewPlayState();
        EXPECT_EQ(m_data->GamGetVariable(c.n), c.persistent ? -123456 : (c.stored ? 0 : INT32_MIN));
    }
    EXPECT_EQ(static_cast<uint32_t>(m_data->GamGetVariable(300)), 0x80000000u);
}

// Valid flags run from 0 to 599. Beyond them a set is ignored and a read gives 0, the same answer
// as for a clear flag.
TEST_P(Accessors, FlagRanges) {
    for (int n : {0, 7, 199, 200, 350, 599}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(m_data->GamIsGameFlag(n), 0);
        m_data->GamSetGameFlag(n);
        EXPECT_EQ(m_data->GamIsGameFlag(n), 1);
        // Checks that a neighbour was not touched. Flag 599 looks down instead, since 600 would
        // read 0 in any case.
        EXPECT_EQ(m_data->GamIsGameFlag(n == 599 ? 598 : n + 1), 0);
        m_data->GamResetGameFlag(n);
        EXPECT_EQ(m_data->GamIsGameFlag(n), 0);
    }
    for (int n : {600, 601, -1, 1 << 20}) {
        SCOPED_TRACE(n);
        m_data->GamSetGameFlag(n);
        EXPECT_EQ(m_data->GamIsGameFlag(n), 0);
    }
    EXPECT_EQ(+m_data->m_Play.m_byFlagHigh[150], 0);  // the setters stayed inside their arrays
}

// Merging can only add flags. Flag 2 is cleared in the play but stays set in the persistent flags,
// and so comes back with the next new play.
TEST_P(Accessors, MergeIsAnOrIntoThePersistentFlags) {
    m_data->m_System.m_byPersistentFlag[2] = 1;
    m_data->GamNewPlayState();
    m_data->GamResetGameFlag(2);
    m_data->GamSetGameFlag(199);
    m_data->GamSetGameFlag(200);  // play-only flags never reach the persistent ones
    m_data->GamMergeFlags();
    EXPECT_EQ(m_data->GamIsPersistentFlag(2), 1);
    EXPECT_EQ(m_data->GamIsPersistentFlag(199), 1);
    EXPECT_EQ(m_data->GamIsPersistentFlag(200), 0);
    m_data->GamNewPlayState();
    EXPECT_EQ(m_data->GamIsGameFlag(2), 1);
    EXPECT_EQ(m_data->GamIsGameFlag(199), 1);
    EXPECT_EQ(m_data->GamIsGameFlag(200), 0);
}

// The query wraps its number at 32, so 32 reads bit 0 and 33 reads bit 1, while 0 itself is
// answered with 0. Setting 0, 1 and 31 gives 0x80000003.
TEST_P(Accessors, EndingBits) {
    EXPECT_EQ(m_data->GamIsEndingSeen(0), 0);
    m_data->GamSetEndingSeen(0);  // sets bit 0, which ending 0 never reports
    EXPECT_EQ(m_data->GamIsEndingSeen(0), 0);
    EXPECT_EQ(m_data->GamIsEndingSeen(32), 1);
    m_data->GamSetEndingSeen(1);
    EXPECT_EQ(m_data->GamIsEndingSeen(33), 1);
    EXPECT_EQ(m_data->GamIsEndingSeen(2), 0);
    m_data->GamSetEndingSeen(31);
    EXPECT_EQ(+m_data->m_System.m_dwEndingBits, 0x80000003u);
}

// A score must beat an entry to be placed above it, so a tie goes below its equals: a third 800
// takes rank 4 and pushes out the 100. A score that only equals the last entry is not stored and
// returns 0, which is also why 0 never enters an empty table. Ranks count from 1, and reading
// outside 1 to 5 gives -1.
TEST_P(Accessors, HighScoreOrder) {
    struct Case {
        std::vector<int32_t> before;
        int32_t score;
        int rank;
        std::vector<int32_t> after;
    } cases[] = {
        {{900, 800, 800, 500, 100}, 800, 4, {900, 800, 800, 800, 500}},
        {{900, 800, 800, 500, 100}, 1000, 1, {1000, 900, 800, 800, 500}},
        {{900, 800, 800, 500, 100}, 100, 0, {900, 800, 800, 500, 100}},
        {{900, 800, 800, 500, 100}, 101, 5, {900, 800, 800, 500, 101}},
        {{0, 0, 0, 0, 0}, 0, 0, {0, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 0}, 3, 1, {3, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        for (int i = 0; i < 5; ++i) m_data->m_System.m_nHighScore[i] = c.before[i];
        EXPECT_EQ(m_data->GamAddHighScore(c.score), c.rank);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(m_data->GamGetHighScore(i + 1), c.after[i]);
    }
    EXPECT_EQ(m_data->GamGetHighScore(0), -1);
    EXPECT_EQ(m_data->GamGetHighScore(6), -1);
}

// Code 0 means stored, 1 empty or null, 2 longer than 16 bytes, 3 a character that is not a valid
// two-byte one, and 4 a stray byte such as a trailing \xB0. Nine characters make 18 bytes and
// therefore get 2.
TEST_P(Accessors, NameSetterCodes) {
    auto gbk = [](const char* utf8) { return platform::FromUtf8(utf8, platform::CodePage::CP936); };
    struct Case {
        std::string text;
        int code;
    } cases[] = {
        {gbk("姓氏"), 0},
        {gbk("名字"), 0},
        {gbk("张伟"), 0},
        {gbk("欧阳娜娜晓明晨曦"), 0},     // eight two-byte characters: 16 bytes
        {gbk("欧阳娜娜晓明晨曦子"), 2},   // nine
        {"", 1},
        {gbk("张 伟"), 3},               // a one-byte space
        {"AB", 3},
        {gbk("张") + "\xB0", 4},          // a lone byte of the half-width range
        {gbk("张") + "\xA0\x20", 4},
        {"\x80\x80", 3},                  // not a two-byte character of CP936
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.text, platform::CodePage::CP936));
        // Sixteen bytes and the terminator. A refused name must leave the whole field as it was.
        char before[17];
        memcpy(before, m_data->m_System.m_szGivenName, sizeof(before));
        EXPECT_EQ(m_data->GamSetFamilyName(c.text.c_str()), c.code);
        EXPECT_EQ(m_data->GamSetGivenName(c.text.c_str()), c.code);
        if (c.code == 0) {
            EXPECT_EQ(std::string(m_data->m_System.m_szFamilyName), c.text);
            EXPECT_EQ(std::string(m_data->m_System.m_szGivenName), c.text);
        } else {
            EXPECT_EQ(memcmp(before, m_data->m_System.m_szGivenName, sizeof(before)), 0);
        }
    }
    EXPECT_EQ(m_data->GamSetFamilyName(nullptr), 1);
}

// An item is new when its flag is set in the play but not in the persistent flags. Flag 4 is set
// in both and is left out at first; clearing its persistent flag makes it count, which gives ten.
TEST_P(Accessors, ListNewItems) {
    m_data->m_System.m_byPersistentFlag[4] = 1;
    m_data->GamNewPlayState();
    m_data->GamSetGameFlag(10);
    m_data->GamSetGameFlag(11);  // not an item
    // A stale entry, to show that the unused part of the list is zeroed on each call.
    m_data->m_wNewItems[5] = 99;
    EXPECT_EQ(m_data->GamListNewItems(), 1);
    EXPECT_EQ(m_data->m_wNewItems[0], 10);
    EXPECT_EQ(m_data->m_wNewItems[1], 0);
    EXPECT_EQ(m_data->m_wNewItems[5], 0);

    for (int n = 1; n <= 10; ++n) m_data->GamSetGameFlag(n);
    m_data->m_System.m_byPersistentFlag[4] = 0;
    EXPECT_EQ(m_data->GamListNewItems(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(m_data->m_wNewItems[i], i + 1);
}

// Text longer than the field is cut to leave room for the terminator, so 200 characters become 79
// in a field of 80. Null gives an empty string.
TEST(CopyField, BoundedAndTerminated) {
    char field[80];
    std::string longFace(200, 'f');
    KRCopyField(field, longFace.c_str());
    EXPECT_EQ(strlen(field), 79u);
    KRCopyField(field, nullptr);
    EXPECT_STREQ(field, "");
}

}  // namespace
