// The page screen both games' galleries share: a page background, thumbnails of the
// groups of pictures that have a seen picture, and next / return / previous buttons.
// A thumbnail writes the seen pictures of its group into the game data's view list
// and posts (1, slot); paging rebuilds the page from the seen marks of that moment
// and fades it in; a right click posts (0, 4). The page left is stored in the game
// data when the screen is released, so the viewer's end comes back to it.
//
// A game's gallery derives from it and says what its pages hold: how many pages a
// category has, the thumbnails of a page with their picture lists, names and places.
#pragma once

#include <cstdint>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "screens/ExtraScreen.h"

class CGalleryPages : public CExtraScreen {
public:
    static constexpr int kMaxSlots = 23;   // thumbnail ids 1 to kMaxSlots at most
    static constexpr int kListLength = 10;  // picture ids per thumbnail, 0 after the last

    struct Place {
        int32_t x, y;
    };
    // The three page buttons of a game: ids, base names, places.
    struct PageButtons {
        int32_t nNextId, nReturnId, nPrevId;
        const char* lpszNext;
        const char* lpszReturn;
        const char* lpszPrev;
        Place next, ret, prev;
    };

    void OnStart() override;
    void OnFrame() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRelease() override;

    // Whether a thumbnail of the current category has a seen picture.
    bool IsOpen(int32_t nPage, int32_t nSlot) const;

    CGDIGraphic m_Background;
    CButtonGraphic m_Thumbnail[kMaxSlots];  // id n at index n - 1
    int32_t m_bOpen[kMaxSlots] = {};
    CButtonGraphic m_Next;
    CButtonGraphic m_Return;
    CButtonGraphic m_Prev;
    int32_t m_nCategory = 0;
    int32_t m_nPage = 0;
    int32_t m_bRebuild = 0;

protected:
    explicit CGalleryPages(const PageButtons& buttons) : m_Buttons(buttons) {}

    // What a game's pages hold.
    // Pages of a category; 0 when the category has none (paging then keeps the page).
    virtual int32_t _PageCount(int32_t nCategory) const = 0;
    // Whether the current category and page have a page to draw; when not, only the
    // page buttons are there.
    virtual bool _HasPage() const = 0;
    virtual void _ReportNoPage() const {}
    virtual int32_t _SlotCount() const = 0;  // on the current page
    // A thumbnail's picture ids, 0 after the last; nullptr for a closed slot.
    virtual const uint16_t* _List(int32_t nCategory, int32_t nPage, int32_t nSlot) const = 0;
    virtual KRNumberedName _BackgroundName() const = 0;
    virtual KRNumberedName _ThumbnailName(int32_t nSlot) const = 0;
    virtual Place _SlotPlace(int32_t nSlot) const = 0;
    // The picture the viewer shows for a listed id that has been seen.
    virtual int32_t _ShownId(int32_t nListed) const { return nListed; }

    // Creation after the game's own preparation: builds the page and fades it in.
    void _CreatePages();
    void _RebuildScreen();
    void _ResetButtons();
    void _OpenThumbnail(int32_t nSlot);
    void _TurnPage(int32_t nStep);

private:
    PageButtons m_Buttons;
};
