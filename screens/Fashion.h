// The extended edition's costume viewer: a heroine chosen on one screen, then her
// figure in each costume and each variation of it on the next, cycled by four
// buttons with wrap-around and a short cross-fade. Every figure shown is marked seen.
#pragma once

#include <cstdint>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "screens/ExtraScreen.h"

class CFashionSelect : public CExtraScreen {
public:
    static constexpr int32_t kTaskId = 12;
    static constexpr int kHeroines = 5;  // 1 yuz, 2 mid, 3 suz, 4 hag, 5 fut
    static constexpr int32_t BTN_RETURN = 6;

    int OnCreate() override;
    void OnStart() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRelease() override;

    CGDIGraphic m_Background;
    CButtonGraphic m_Button[6];  // id n at index n - 1

    static void Register();
};

class CFashion : public CExtraScreen {
public:
    static constexpr int32_t kTaskId = 13;
    static constexpr int kHeroines = CFashionSelect::kHeroines;
    static constexpr int kCostumes = 5;
    static constexpr int kVariations = 22;
    // What the cross-fade after a change is.
    static constexpr int32_t kChangeEffect = 2;

    enum : int32_t {
        BTN_NEXT_COSTUME = 1,
        BTN_PREV_COSTUME = 2,
        BTN_PREV_VARIATION = 3,
        BTN_NEXT_VARIATION = 4,
        BTN_RETURN = 5,
    };

    // Costumes per heroine, variations per costume and the picture id of each variation
    // (ids from 5000 through the second picture table), padded with 0.
    struct CostumeTable {
        uint8_t byCostumes[kHeroines];
        uint8_t byVariations[kHeroines][kCostumes];
        uint16_t wIds[kHeroines][kCostumes][kVariations];
    };
    static const CostumeTable& Costumes();

    int OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRelease() override;

    // The picture id shown now (0 with no heroine).
    int32_t ShownId() const;

    CGDIGraphic m_Background;
    CGDIGraphic m_Figure;
    CButtonGraphic m_Button[5];  // id n at index n - 1
    int32_t m_nHeroine = -1;     // 0 to 4; outside that the screen stays empty
    int32_t m_nCostume = 0;
    int32_t m_nVariation = 0;
    int32_t m_bRebuild = 0;

    static void Register();

protected:
    bool _HasHeroine() const { return m_nHeroine >= 0 && m_nHeroine < kHeroines; }
    void _Rebuild();
    void _EnableAll();
};
