// The extended edition's picture gallery: three pages of thumbnails, one per group
// of pictures, each shown only once a picture of its group has been seen. A
// thumbnail hands its seen pictures to the viewer through the game data's view list.
#pragma once

#include <cstdint>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "screens/ExtraScreen.h"

class CCgChara : public CExtraScreen {
public:
    static constexpr int32_t kTaskId = 7;
    static constexpr int kSlots = 23;  // thumbnail ids 1 to 23
    static constexpr int kPages = 3;
    static constexpr int kCategories = 1;
    static constexpr int kListLength = 10;  // picture ids per thumbnail, 0 after the last

    enum : int32_t {
        BTN_NEXT = 24,
        BTN_RETURN = 25,
        BTN_PREV = 26,
    };

    // Picture ids by [category - 1][page - 1][slot - 1].
    struct ThumbnailTable {
        uint16_t wIds[kCategories][kPages][kSlots][kListLength];
    };
    static const ThumbnailTable& Thumbnails();
    // The picture list of a thumbnail; nullptr outside the table (such a slot is closed).
    static const uint16_t* ThumbnailList(int32_t nCategory, int32_t nPage, int32_t nSlot);
    // How many thumbnails page p has (0 outside 1 to 3).
    static int SlotCount(int32_t nPage);

    int OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRelease() override;

    // Whether a thumbnail of the current category has a seen picture.
    bool IsOpen(int32_t nPage, int32_t nSlot) const;

    CGDIGraphic m_Background;
    CButtonGraphic m_Thumbnail[kSlots];  // id n at index n - 1
    int32_t m_bOpen[kSlots] = {};
    CButtonGraphic m_Next;
    CButtonGraphic m_Return;
    CButtonGraphic m_Prev;
    int32_t m_nCategory = 0;
    int32_t m_nPage = 0;
    int32_t m_bRebuild = 0;

    // Registers the gallery with the task factory (extended edition).
    static void Register();

protected:
    void _RebuildScreen();
    void _ResetButtons();
    void _OpenThumbnail(int32_t nSlot);
    void _TurnPage(int32_t nStep);
};
