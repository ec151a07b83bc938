// The main game's picture gallery: a screen to choose one of three categories, then
// pages of nine thumbnails of that category; a thumbnail opens the shared viewer.
#pragma once

#include <cstdint>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "screens/ExtraScreen.h"
#include "screens/GalleryPages.h"

class CMainCgCategory : public CExtraScreen {
public:
    static constexpr int32_t kTaskId = 6;
    static constexpr int kCategories = 3;
    enum : int32_t { BTN_RETURN = 4 };

    int OnCreate() override;
    void OnStart() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRelease() override;

    CGDIGraphic m_Background;
    CButtonGraphic m_Category[kCategories];  // id n at index n - 1
    CButtonGraphic m_Return;

    static void Register();
};

class CMainCgPage : public CGalleryPages {
public:
    static constexpr int32_t kTaskId = 7;
    static constexpr int kSlots = 9;
    static constexpr int kCategories = 3;
    static constexpr int kPages = 3;  // at most; see PageCount
    // Seeing this scenario opens its picture in the gallery.
    static constexpr int kScenarioOfCg = 37;
    static constexpr int kCgOfScenario = 2740;

    enum : int32_t {
        BTN_NEXT = 10,
        BTN_RETURN = 11,
        BTN_PREV = 12,
    };

    struct ThumbnailTable {
        uint16_t wIds[kCategories][kPages][kSlots][kListLength];
    };
    static const ThumbnailTable& Thumbnails();
    // nullptr outside the table (such a slot is closed).
    static const uint16_t* ThumbnailList(int32_t nCategory, int32_t nPage, int32_t nSlot);
    // Pages of a category: 3, 3, 2; 0 for any other category.
    static int32_t PageCount(int32_t nCategory);

    CMainCgPage();
    int OnCreate() override;

    static void Register();

protected:
    int32_t _PageCount(int32_t nCategory) const override { return PageCount(nCategory); }
    bool _HasPage() const override;
    int32_t _SlotCount() const override { return kSlots; }
    const uint16_t* _List(int32_t nCategory, int32_t nPage, int32_t nSlot) const override {
        return ThumbnailList(nCategory, nPage, nSlot);
    }
    KRNumberedName _BackgroundName() const override;
    KRNumberedName _ThumbnailName(int32_t nSlot) const override;
    Place _SlotPlace(int32_t nSlot) const override;
};
