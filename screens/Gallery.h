// The extended edition's picture gallery: three pages of thumbnails, one per group
// of pictures, each shown only once a picture of its group has been seen. A
// thumbnail hands its seen pictures to the viewer through the game data's view list.
#pragma once

#include <cstdint>

#include "screens/GalleryPages.h"

class CCgChara : public CGalleryPages {
public:
    static constexpr int32_t kTaskId = 7;
    static constexpr int kSlots = 23;  // thumbnail ids 1 to 23
    static constexpr int kPages = 3;
    static constexpr int kCategories = 1;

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

    CCgChara();
    int OnCreate() override;

    // Registers the gallery with the task factory (extended edition).
    static void Register();

protected:
    int32_t _PageCount(int32_t nCategory) const override;
    bool _HasPage() const override;
    void _ReportNoPage() const override;
    int32_t _SlotCount() const override { return SlotCount(m_nPage); }
    const uint16_t* _List(int32_t nCategory, int32_t nPage, int32_t nSlot) const override {
        return ThumbnailList(nCategory, nPage, nSlot);
    }
    KRNumberedName _BackgroundName() const override;
    KRNumberedName _ThumbnailName(int32_t nSlot) const override;
    Place _SlotPlace(int32_t nSlot) const override;
    int32_t _ShownId(int32_t nListed) const override;
};
