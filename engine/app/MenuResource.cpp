/*
 * Builds the rows of two menus and registers them as CP936 resources. One row list serves both:
 * the edition picks four captions, and a flag adds the name command. Popup and End rows bracket
 * the items of a pop-up, so the order of the rows is the structure of the menu.
 */
#include "engine/app/MenuResource.h"

#include <vector>

#include "engine/config/game_variant.h"
#include "platform/ui/menu.h"

namespace {

using platform::ui::MenuEntry;
using platform::ui::MenuItemDef;

struct MenuTexts {
    const char* load;
    const char* window;
    const char* sound;
    const char* fastText;
};

std::vector<MenuItemDef> BuildMenu(const MenuTexts& t, bool withName) {
    // Counting a pop-up as one entry, the top level runs: exit 0, save 1, load 2, screen 3, skip
    // 4, settings 5. KR_MENU_POS_SCREEN and KR_MENU_POS_SETTINGS rely on this, so a new top-level
    // row ahead of them shifts both.
    std::vector<MenuItemDef> rows = {
        {MenuEntry::Popup, 0, "退出"},
        {MenuEntry::Item, IDM_TITLE, "  返回标题"},
        {MenuEntry::Item, IDM_QUIT, "  退出游戏"},
        {MenuEntry::End, 0, nullptr},
        {MenuEntry::Item, IDM_SAVE, "保存(F2)"},
        {MenuEntry::Item, IDM_LOAD, t.load},
        {MenuEntry::Popup, 0, "画面(F4)"},
        {MenuEntry::Item, IDM_WINDOW, t.window},
        {MenuEntry::Item, IDM_FULLSCREEN, "  全屏"},
        {MenuEntry::End, 0, nullptr},
        // The resource follows this caption with a zero-width space, which CP936 cannot hold.
        {MenuEntry::Item, IDM_SKIP, "跳过已读文本(F6)"},
        {MenuEntry::Popup, 0, "设置"},
        {MenuEntry::Item, IDM_SYSTEM_SETTING, "  系统设置"},
    };
    // The settings pop-up is still open here, so this row lands inside it and moves no top-level
    // position.
    if (withName) rows.push_back({MenuEntry::Item, IDM_NAME_SETTING, "  姓名设置"});
    const MenuItemDef rest[] = {
        {MenuEntry::Item, IDM_TEXT_SETTING, "  文字设置"},
        {MenuEntry::Item, IDM_SOUND_SETTING, t.sound},
        {MenuEntry::Separator, 0, nullptr},
        {MenuEntry::Item, IDM_FAST_TEXT, t.fastText},
        {MenuEntry::Item, IDM_FAST_SCREEN, "  画面快速显示"},
        {MenuEntry::End, 0, nullptr},
        {MenuEntry::Item, IDM_VERSION, "版本信息(F1)"},
    };
    rows.insert(rows.end(), std::begin(rest), std::end(rest));
    return rows;
}

}  // namespace

void KRRegisterMenuResources() {
    static const MenuTexts extended{"载入(F3)", "  窗口模式", "  音效设置", "  已读文本快速显示"};
    static const MenuTexts main{"读取(F3)", "  窗口", "  音频设置", "  已读文章快速显示"};
    const MenuTexts& texts = krs::IsExtendedEdition() ? extended : main;
    platform::ui::Menu::RegisterResource(112, BuildMenu(texts, false), platform::CodePage::CP936);
    platform::ui::Menu::RegisterResource(KR_IDR_MENU_NAME, BuildMenu(texts, true), platform::CodePage::CP936);
}
