// The load and save screens of both games: twenty slots with their caption and date,
// and a way back to the screen that opened them (the sender of the last result).
#pragma once

#include <cstdint>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/ButtonText.h"
#include "engine/graphics/GDIGraphic.h"
#include "screens/ScreenPattern.h"

class CSlotScreen : public CScreenPattern {
public:
    static constexpr int kSlots = 20;
    static constexpr int32_t kReturnId = 21;
    static constexpr int kTextBytes = 36;  // a slot's caption and date fields

    // Where slot n (1 to 20) stands.
    static int32_t SlotX(int n) { return n <= 10 ? 30 : 325; }
    static int32_t SlotY(int n) { return 36 + 41 * ((n - 1) % 10); }

    void OnRButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnRelease() override;

    CGDIGraphic m_Background;
    CButtonText2 m_Slot[kSlots];  // slot n at index n - 1
    CButtonGraphic m_Return;

protected:
    // Background, the twenty slots as the files stand and the return button, all added
    // (disabled); returns which slots hold a readable save.
    void _BuildSlots(const char* lpszExtendedBackground, const char* lpszMainBackground, int32_t (&bValid)[kSlots]);
    // Slot n shown again with the texts of a slot that holds nothing.
    void _ShowEmptySlot(int n);
    void _Back();
    // The click code of the game's buttons, and the sender when it is a slot (0 else).
    static int _ClickedSlot(const KREVENT& event);

private:
    void _AddSlot(int n, const char* lpszCaption, const char* lpszDate);
};

class CLoadScreen : public CSlotScreen {
public:
    static constexpr int32_t kExtendedId = 14, kMainId = 11;

    int OnCreate() override;
    void OnStart() override;
    void OnReceiveEvent(KREVENT event) override;

    int32_t m_bValid[kSlots] = {};

    static void Register();
};

class CSaveScreen : public CSlotScreen {
public:
    static constexpr int32_t kExtendedId = 15, kMainId = 12;
    static constexpr int32_t kSavedEffect = 2;

    int OnCreate() override;
    // Nothing: the buttons are enabled by the next frame (the group's own start would
    // drop them from the child table).
    void OnStart() override {}
    void OnFrame() override;
    void OnReceiveEvent(KREVENT event) override;

    int32_t m_bRebuilt = 0;

    static void Register();

private:
    void _Build();
};
