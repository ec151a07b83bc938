// The menu model: a bar of items and pop-ups, each item with a command id,
// greyed, checked or radio-marked, declared from a resource table. The SDL
// backend draws it with ImGui as the strip above the game in window mode and as
// the bar of the menu-bar dialog in full screen; choosing an item posts its command.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/ui/image.h"

namespace platform::ui {

enum class MenuBy { Command, Position };

// Bits of GetState. 0 means enabled and unchecked.
enum MenuState : uint32_t {
    kMenuGrayed = 0x1,
    kMenuChecked = 0x8,
    kMenuPopup = 0x10,
    kMenuSeparator = 0x800,
};
constexpr uint32_t kMenuNotFound = 0xFFFFFFFFu;

// One row of a menu resource table. A Popup row opens a pop-up whose rows follow
// up to the matching End row. Texts are UTF-8 in the source; the menu holds them in
// the table's code page.
enum class MenuEntry { Item, Popup, Separator, End };
struct MenuItemDef {
    MenuEntry kind;
    uint32_t id;       // Item only
    const char* text;  // Item and Popup
};

class Menu {
public:
    struct Item {
        MenuEntry kind = MenuEntry::Item;   // Item, Popup or Separator
        uint32_t id = 0;
        std::string text;                   // code-page bytes
        bool grayed = false;
        bool checked = false;
        bool radio = false;                 // the check is a radio mark
        std::shared_ptr<const Image> checkImage;  // drawn for the checked state when set
        std::unique_ptr<Menu> popup;
    };

    explicit Menu(CodePage cp = CodePage::CP936);
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // Builds a menu from a table; nullptr when the Popup and End rows do not pair.
    static std::unique_ptr<Menu> FromTable(std::span<const MenuItemDef> rows, CodePage cp);
    // Menus by resource id, for the program's resource tables.
    static void RegisterResource(uint32_t resourceId, std::span<const MenuItemDef> rows, CodePage cp);
    static std::unique_ptr<Menu> LoadResource(uint32_t resourceId);  // nullptr when unknown

    void AppendItem(uint32_t id, const std::string& cpText);
    Menu& AppendPopup(const std::string& cpText);
    void AppendSeparator();

    size_t Count() const { return m_items.size(); }
    const Item* ItemAt(size_t pos) const { return pos < m_items.size() ? &m_items[pos] : nullptr; }
    Menu* SubMenu(size_t pos);
    CodePage GetCodePage() const { return m_cp; }

    // By command the search covers the pop-ups too; by position only this menu.
    // Each returns the previous state bits (as GetState), or kMenuNotFound.
    uint32_t EnableItem(uint32_t item, MenuBy by, bool enable);
    uint32_t CheckItem(uint32_t item, MenuBy by, bool check);
    // Radio-marks `check` and clears the marks of the other items from first to last
    // (ids or positions in one menu). false when `check` is not found.
    bool CheckRadioItem(uint32_t first, uint32_t last, uint32_t check, MenuBy by);
    uint32_t GetState(uint32_t item, MenuBy by) const;
    // The picture drawn for the item's checked state (nullptr: the default mark).
    bool SetItemCheckImage(uint32_t item, MenuBy by, std::shared_ptr<const Image> image);
    const Item* FindItem(uint32_t item, MenuBy by) const;

    // Every caption of the menu and its pop-ups, UTF-8 (for the font atlas).
    void CollectTextUtf8(std::string& out) const;

private:
    Item* Find(uint32_t item, MenuBy by);
    Menu* FindOwner(uint32_t id);

    CodePage m_cp;
    std::vector<Item> m_items;
};

// Asks for the menu strip to be redrawn after the model changed.
void DrawMenuBar();
// true while a pop-up of the strip or of the menu-bar dialog is open.
bool IsMenuOpen();

}  // namespace platform::ui
