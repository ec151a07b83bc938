// The main game's item viewer: thumbnails of the items the player holds (item n is
// held when persistent flag n is set); pointing at one shows its picture and its
// comment in the panel below, at once and without a fade.
#pragma once

#include <cstdint>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "screens/ExtraScreen.h"

class CItemViewer : public CExtraScreen {
public:
    static constexpr int32_t kTaskId = 5;
    static constexpr int kItems = 10;
    enum : int32_t { BTN_RETURN = 11 };

    struct Rect {
        int32_t left, top, right, bottom;
    };
    // Where the item's picture and its comment go, what a leave draws back, and the
    // area presented after a change.
    static constexpr Rect kItemArea = {32, 296, 176, 408};
    static constexpr Rect kCommentArea = {184, 296, 568, 408};
    static constexpr Rect kRestore = {32, 296, 568, 408};
    static constexpr Rect kPanel = {32, 96, 608, 408};

    int OnCreate() override;
    void OnStart() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRelease() override;

    CGDIGraphic m_Background;
    CButtonGraphic m_Thumbnail[kItems];  // id n at index n - 1
    CButtonGraphic m_Return;
    CGDIGraphic m_Item[kItems];
    CGDIGraphic m_Comment[kItems];
    int32_t m_bHeld[kItems] = {};
    int32_t m_nShown = 0;

    static void Register();

protected:
    // Made opaque once over the part of the background it is drawn on.
    void _Flatten(CGDIGraphic& picture, const Rect& area);
    void _Show(int32_t nItem);
    void _Restore();
};
