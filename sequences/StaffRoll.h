// The seven staff-roll endings: part one scrolls the staff picture over a background
// while the route's song plays (the moon kind draws it straight to the window, the
// red-leaves kind through the back buffer over the restored background); part two
// plays track 34 with the heroine's closing pictures, then the items and the fade.
#pragma once

#include <cstdint>

#include "sequences/Ending.h"

// What one staff roll is made of.
struct STAFFROLLDESC {
    bool bMoon;              // moon kind (else red leaves)
    int32_t nBackground;     // the background number in the extended edition
    const STEPROW* lpClosing;  // the closing picture rows, the last one with the item set-up
    int32_t nClosing;
};

class CStaffRoll : public CEnding {
public:
    enum : int { kStaff = kFirstOwnSlot };
    static constexpr int32_t kMoonX = 409, kRedX = 20;

    explicit CStaffRoll(const STAFFROLLDESC& desc);
    ~CStaffRoll() override;

    CGDIGraphic m_Staff;  // S
    struct Rect {
        int32_t left, top, right, bottom;
    };
    Rect m_rcView = {};  // the staff rows shown
    Rect m_rcWork = {};  // red leaves: the background strip under the roll
    int32_t m_nScrollCue = 0;

    // The background number: fixed in the extended edition, from the persistent
    // flags in the main game.
    int32_t BackgroundNumber() const;

    int _SetupMoon(const STEPACTION&);
    int _SetupRed(const STEPACTION&);
    int _MoonScroll(const STEPACTION&);
    int _RedScroll(const STEPACTION&);

    // Registers the seven for both games (the main game's story endings, the
    // extended edition's replays).
    static void Register();

protected:
    void _FillTable() override;
    void _ClearOwn() override;

private:
    const STAFFROLLDESC& m_Desc;
};

class CEndingHag1 : public CStaffRoll {
public:
    CEndingHag1();
};
class CEndingHag2 : public CStaffRoll {
public:
    CEndingHag2();
};
class CEndingMid2 : public CStaffRoll {
public:
    CEndingMid2();
};
class CEndingMid4 : public CStaffRoll {
public:
    CEndingMid4();
};
class CEndingSuz1 : public CStaffRoll {
public:
    CEndingSuz1();
};
class CEndingYuz3 : public CStaffRoll {
public:
    CEndingYuz3();
};
class CEndingYuz4 : public CStaffRoll {
public:
    CEndingYuz4();
};
