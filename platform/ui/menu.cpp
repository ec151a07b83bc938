// The menu model.
#include "platform/ui/menu.h"

#include <map>

#include "platform/ui/backend.h"

namespace platform::ui {

namespace {
// Keeps menus as a tree in which a Menu owns its items and a pop-up item owns its child Menu.
// FromTable builds the tree from flat rows, and LoadResource does so afresh from the registered
// rows on every call, so callers do not share a menu. Changes by id or position first locate the
// item through Find or FindOwner and then set its flags. They do not redraw anything; DrawMenuBar
// asks for that separately.
struct MenuResource {
    std::vector<MenuItemDef> rows;
    CodePage cp;
};
std::map<uint32_t, MenuResource>& Resources() {
    static std::map<uint32_t, MenuResource> r;
    return r;
}
// The radio flag has no bit of its own: a radio-marked item reads as kMenuChecked. A greyed and
// checked item gives 0x1 | 0x8 = 0x9.
uint32_t StateOf(const Menu::Item& it) {
    uint32_t st = 0;
    if (it.grayed) st |= kMenuGrayed;
    if (it.checked) st |= kMenuChecked;
    if (it.kind == MenuEntry::Popup) st |= kMenuPopup;
    if (it.kind == MenuEntry::Separator) st |= kMenuSeparator;
    return st;
}
}  // namespace

Menu::Menu(CodePage cp) : m_cp(cp) {}

std::unique_ptr<Menu> Menu::FromTable(std::span<const MenuItemDef> rows, CodePage cp) {
    auto root = std::make_unique<Menu>(cp);
    // The top of the stack is the menu that receives the next row. For Popup, Item, End the depth
    // goes 1, 2, 2, 1, and the item lands in the pop-up. The pointers stay good while item lists
    // grow, since each child Menu is a separate heap object.
    std::vector<Menu*> stack{root.get()};
    for (const MenuItemDef& row : rows) {
        const std::string text = row.text ? FromUtf8(row.text, cp) : std::string();
        switch (row.kind) {
            case MenuEntry::Item: stack.back()->AppendItem(row.id, text); break;
            case MenuEntry::Separator: stack.back()->AppendSeparator(); break;
            case MenuEntry::Popup: stack.push_back(&stack.back()->AppendPopup(text)); break;
            case MenuEntry::End:
                // An End row with only the root left has no Popup to close. The check after the
                // loop catches the opposite case, a Popup without its End.
                if (stack.size() == 1) return nullptr;
                stack.pop_back();
                break;
        }
    }
    if (stack.size() != 1) return nullptr;
    return root;
}

// Copies the rows but not the characters their text pointers refer to, so those strings must stay
// alive as long as the menu may be loaded. Registering an id again replaces its rows.
void Menu::RegisterResource(uint32_t resourceId, std::span<const MenuItemDef> rows, CodePage cp) {
    Resources()[resourceId] = MenuResource{std::vector<MenuItemDef>(rows.begin(), rows.end()), cp};
}

std::unique_ptr<Menu> Menu::LoadResource(uint32_t resourceId) {
    auto it = Resources().find(resourceId);
    if (it == Resources().end()) return nullptr;
    return FromTable(it->second.rows, it->second.cp);
}

void Menu::AppendItem(uint32_t id, const std::string& cpText) {
    Item it;
    it.kind = MenuEntry::Item;
    it.id = id;
    it.text = cpText;
    m_items.push_back(std::move(it));
}

// The returned reference survives later appends to this menu, because the child is held by
// pointer; it ends with the parent item.
Menu& Menu::AppendPopup(const std::string& cpText) {
    Item it;
    it.kind = MenuEntry::Popup;
    it.id = 0xFFFFFFFFu;
    it.text = cpText;
    it.popup = std::make_unique<Menu>(m_cp);
    m_items.push_back(std::move(it));
    return *m_items.back().popup;
}

void Menu::AppendSeparator() {
    Item it;
    it.kind = MenuEntry::Separator;
    m_items.push_back(std::move(it));
}

Menu* Menu::SubMenu(size_t pos) {
    return pos < m_items.size() ? m_items[pos].popup.get() : nullptr;
}

// By command the search goes depth first in item order, so the first of two equal ids wins, and
// pop-ups themselves never match. By position any entry can be returned, separators included. The
// pointer goes stale once an item is appended to the same menu.
Menu::Item* Menu::Find(uint32_t item, MenuBy by) {
    if (by == MenuBy::Position) return item < m_items.size() ? &m_items[item] : nullptr;
    for (Item& it : m_items) {
        if (it.kind == MenuEntry::Item && it.id == item) return &it;
        if (it.popup)
            if (Item* found = it.popup->Find(item, by)) return found;
    }
    return nullptr;
}

const Menu::Item* Menu::FindItem(uint32_t item, MenuBy by) const { return const_cast<Menu*>(this)->Find(item, by); }

Menu* Menu::FindOwner(uint32_t id) {
    for (Item& it : m_items) {
        if (it.kind == MenuEntry::Item && it.id == id) return this;
        if (it.popup)
            if (Menu* m = it.popup->FindOwner(id)) return m;
    }
    return nullptr;
}

uint32_t Menu::EnableItem(uint32_t item, MenuBy by, bool enable) {
    Item* it = Find(item, by);
    if (!it) return kMenuNotFound;
    uint32_t prev = StateOf(*it) & kMenuGrayed;
    it->grayed = !enable;
    return prev;
}

uint32_t Menu::CheckItem(uint32_t item, MenuBy by, bool check) {
    Item* it = Find(item, by);
    if (!it) return kMenuNotFound;
    uint32_t prev = StateOf(*it) & kMenuChecked;
    it->checked = check;
    // A plain check replaces an earlier radio mark.
    it->radio = false;
    return prev;
}

bool Menu::CheckRadioItem(uint32_t first, uint32_t last, uint32_t check, MenuBy by) {
    // By command the group lives in the one menu that directly holds `check`; equal ids in other
    // menus keep their marks. With first 10, last 13 and check 12, items 10, 11 and 13 are
    // cleared, 12 is marked and 14 is left alone.
    Menu* owner = by == MenuBy::Position ? this : FindOwner(check);
    if (!owner) return false;
    bool found = false;
    for (size_t pos = 0; pos < owner->m_items.size(); ++pos) {
        Item& it = owner->m_items[pos];
        uint32_t key = by == MenuBy::Position ? uint32_t(pos) : it.id;
        if (it.kind == MenuEntry::Separator || key < first || key > last) continue;
        // Pop-ups take part in a group only when it is given by position.
        if (by == MenuBy::Command && it.kind != MenuEntry::Item) continue;
        if (key == check) {
            it.checked = true;
            it.radio = true;
            found = true;
        } else {
            it.checked = false;
        }
    }
    return found;
}

uint32_t Menu::GetState(uint32_t item, MenuBy by) const {
    const Item* it = FindItem(item, by);
    return it ? StateOf(*it) : kMenuNotFound;
}

bool Menu::SetItemCheckImage(uint32_t item, MenuBy by, std::shared_ptr<const Image> image) {
    Item* it = Find(item, by);
    if (!it) return false;
    it->checkImage = std::move(image);
    return true;
}

void Menu::CollectTextUtf8(std::string& out) const {
    for (const Item& it : m_items) {
        out += ToUtf8(it.text, m_cp);
        if (it.popup) it.popup->CollectTextUtf8(out);
    }
}

void DrawMenuBar() {
    auto& s = detail::S();
    if (!s.backend) return;
    s.backend->Record("DrawMenuBar");
    s.backend->RequestRedraw();
}

bool IsMenuOpen() {
    auto& s = detail::S();
    return s.backend && s.backend->MenuOpen();
}

}  // namespace platform::ui
