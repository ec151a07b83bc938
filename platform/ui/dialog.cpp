// The dialog runtime: templates, modal and modeless dialogs, controls and the
// player's actions on them.
#include <algorithm>
#include <cctype>
#include <map>

#include "platform/codepage.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog_impl.h"
#include "platform/ui/metrics.h"

namespace platform::ui {

namespace {

// Templates are kept in a map, so a pointer from FindDialogTemplate stays valid when others are
// registered. Registering the same id again overwrites the template in place.
std::map<uint32_t, DialogTemplate>& Templates() {
    static std::map<uint32_t, DialogTemplate> t;
    return t;
}

// Owns the dialogs. A destroyed one moves from live to graveyard and is freed only when running is
// empty, because a procedure further up the call stack may still touch its dialog.
struct Registry {
    std::vector<std::unique_ptr<Dialog>> live;
    std::vector<std::unique_ptr<Dialog>> graveyard;  // destroyed while a procedure of theirs may still run
    std::vector<Dialog*> running;                    // procedures on the call stack
    uint64_t serial = 0;
};
Registry& R() {
    static Registry r;
    return r;
}

// Looks the pointer up among the live dialogs before reading through it, so a handle whose dialog
// is gone can be tested. The public functions rely on this to answer stale or null handles with a
// plain failure value.
bool Alive(const Dialog* d) {
    if (!d) return false;
    for (auto& p : R().live)
        if (p.get() == d) return !d->dead;
    return false;
}

Control* Ctl(DialogHandle dlg, int id) { return Alive(dlg) ? dlg->Find(id) : nullptr; }
// Adds a check of the kind, so that a trackbar call on a list box, for example, fails as if the
// control did not exist.
Control* Ctl(DialogHandle dlg, int id, ControlKind kind) {
    Control* c = Ctl(dlg, id);
    return c && c->def.kind == kind ? c : nullptr;
}

// Cuts code-page bytes to at most n bytes without splitting a two-byte character.
std::string CutBytes(const std::string& s, size_t n) {
    if (s.size() <= n) return s;
    size_t i = 0;
    while (i < s.size()) {
        // A lead byte at the very end has no partner and counts as one byte. With two double-byte
        // characters and n = 3, the first brings i to 2, the second would reach 4, and the result
        // is 2 bytes.
        size_t step = IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        if (i + step > n) break;
        i += step;
    }
    return s.substr(0, i);
}

// Returns the upper-case letter after the first single ampersand, or 0 if there is none. A doubled
// ampersand is skipped as a pair: "Save && &Quit" gives 'Q'.
char AccelOf(const std::string& utf8) {
    for (size_t i = 0; i + 1 < utf8.size(); ++i) {
        if (utf8[i] == '&' && utf8[i + 1] != '&' && static_cast<unsigned char>(utf8[i + 1]) < 0x80)
            return static_cast<char>(std::toupper(static_cast<unsigned char>(utf8[i + 1])));
        if (utf8[i] == '&') ++i;
    }
    return 0;
}

// All messages to a dialog procedure go through here. A dialog that is gone or has no procedure
// answers 0, which callers cannot tell from a procedure that returned 0.
intptr_t Send(Dialog* d, MsgKind kind, uintptr_t wParam, intptr_t lParam) {
    if (!Alive(d) || !d->proc) return 0;
    Message m;
    m.kind = kind;
    m.wParam = wParam;
    m.lParam = lParam;
    R().running.push_back(d);
    DialogProc proc = d->proc;  // the procedure may destroy its dialog
    intptr_t r = proc(d, m);
    R().running.pop_back();
    // Procedures can nest, for instance when one opens a modal dialog. Only when the outermost
    // call has returned is it certain that no stack frame still uses a buried dialog.
    if (R().running.empty()) R().graveyard.clear();
    return r;
}

// Creates the dialog and puts it in the registry, but sends nothing; the callers send InitDialog
// once it is live, since Send refuses a dialog that is not.
Dialog* Build(const DialogTemplate& t, DialogProc proc, bool modal) {
    auto d = std::make_unique<Dialog>();
    d->templateId = t.id;
    d->cp = t.codePage;
    d->caption = t.caption ? FromUtf8(t.caption, t.codePage) : std::string();
    d->clientW = t.width;
    d->clientH = t.height;
    // The outer rectangle starts at (0,0) and adds the caption to the template height. A menu set
    // later does not change it.
    d->rect = {0, 0, t.width, t.height + kCaptionHeight};
    d->modal = modal;
    d->proc = std::move(proc);
    d->serial = ++R().serial;
    for (const ControlDef& def : t.controls) {
        Control c;
        c.def = def;
        if (def.text) {
            c.text = FromUtf8(def.text, t.codePage);
            // Read from the UTF-8 source text, as AccelOf tells ASCII letters from longer
            // characters by the high bit.
            c.accel = AccelOf(def.text);
        }
        c.enabled = !(def.style & kStyleDisabled);
        c.readOnly = def.style & kStyleReadOnly;
        c.limit = kDefaultEditLimit;
        // These kinds carry no text of their own, and SetItemText refuses them for the same
        // reason.
        if (def.kind == ControlKind::ListBox || def.kind == ControlKind::Trackbar) c.text.clear();
        d->controls.push_back(std::move(c));
    }
    // The registry holds the dialog by unique_ptr, so this address stays the same when the vector
    // grows or the dialog moves to the graveyard.
    Dialog* raw = d.get();
    R().live.push_back(std::move(d));
    return raw;
}

// Takes the dialog out of live at once, so Alive turns false for its handle, and leaves the
// freeing to the graveyard. With no procedure running, it is freed before this returns.
void Bury(Dialog* d) {
    auto& live = R().live;
    for (auto it = live.begin(); it != live.end(); ++it) {
        if (it->get() == d) {
            d->dead = true;
            R().graveyard.push_back(std::move(*it));
            live.erase(it);
            break;
        }
    }
    if (R().running.empty()) R().graveyard.clear();
}

}  // namespace

// Id -1 marks controls that cannot be addressed, so several may share it. For other duplicate ids
// the first in template order wins.
Control* Dialog::Find(int id) {
    for (Control& c : controls)
        if (c.def.id == id && id != -1) return &c;
    return nullptr;
}

void RegisterDialogTemplate(const DialogTemplate& tmpl) { Templates()[tmpl.id] = tmpl; }

const DialogTemplate* FindDialogTemplate(uint32_t id) {
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : &it->second;
}

int RunModalDialog(uint32_t templateId, DialogProc proc) {
    const DialogTemplate* t = FindDialogTemplate(templateId);
    // An unknown template gives -1, the same value as a missing backend or a lost main window.
    return t ? RunModalDialog(*t, std::move(proc)) : -1;
}

// Sends InitDialog, then alternates a backend turn with DrainForModal until EndDialog has set the
// ended flag. The call blocks the caller for that whole time, while the main window still gets its
// paints and a Close.
int RunModalDialog(const DialogTemplate& tmpl, DialogProc proc) {
    auto& s = detail::S();
    if (!s.backend) return -1;
    Dialog* d = Build(tmpl, std::move(proc), true);
    s.backend->Record("Dialog " + std::to_string(tmpl.id) + " open");
    s.backend->RequestRedraw();
    Send(d, MsgKind::InitDialog, 0, 0);
    // A procedure may end its dialog during InitDialog; it is then not announced to the backend as
    // opened.
    if (!d->ended) s.backend->OnDialogOpened(d);
    // At least one turn, so that input that came while the dialog was up is dropped.
    do {
        // Handling a Close in DrainForModal can destroy the main window, which would leave a
        // dialog with nothing to show it. The headless backend has no such need and may run
        // dialogs without a window.
        if (!s.headless && !s.hasWindow) {
            d->endCode = -1;
            break;
        }
        s.backend->ModalTurn();
        detail::DrainForModal();
    } while (Alive(d) && !d->ended);
    // The code is copied before Bury, which may free the dialog.
    int code = Alive(d) ? d->endCode : -1;
    s.backend->Record("Dialog " + std::to_string(tmpl.id) + " end " + std::to_string(code));
    if (Alive(d)) Bury(d);
    s.backend->RequestRedraw();
    return code;
}

DialogHandle CreateModelessDialog(uint32_t templateId, DialogProc proc) {
    const DialogTemplate* t = FindDialogTemplate(templateId);
    return t ? CreateModelessDialog(*t, std::move(proc)) : nullptr;
}

DialogHandle CreateModelessDialog(const DialogTemplate& tmpl, DialogProc proc) {
    auto& s = detail::S();
    if (!s.backend) return nullptr;
    Dialog* d = Build(tmpl, std::move(proc), false);
    s.backend->Record("Dialog " + std::to_string(tmpl.id) + " create");
    Send(d, MsgKind::InitDialog, 0, 0);
    // The procedure can destroy its own dialog during InitDialog. The backend then hears nothing
    // of it, and the caller gets null in place of a dead handle.
    if (Alive(d)) s.backend->OnDialogOpened(d);
    s.backend->RequestRedraw();
    return Alive(d) ? d : nullptr;
}

// Only marks the dialog. For a modal one, RunModalDialog sees the flag after its current turn and
// does the cleanup. A modeless one is hidden but stays alive with its contents until
// DestroyDialog, and ShowDialog can bring it back.
void EndDialog(DialogHandle dlg, int code) {
    if (!Alive(dlg)) return;
    dlg->ended = true;
    dlg->endCode = code;
    if (!dlg->modal) dlg->visible = false;
    if (auto& s = detail::S(); s.backend) s.backend->RequestRedraw();
}

bool DestroyDialog(DialogHandle dlg) {
    // Modal dialogs are refused, because RunModalDialog still holds the pointer and buries the
    // dialog itself.
    if (!Alive(dlg) || dlg->modal) return false;
    auto& s = detail::S();
    if (s.backend) {
        s.backend->Record("Dialog " + std::to_string(dlg->templateId) + " destroy");
        s.backend->RequestRedraw();
    }
    Bury(dlg);
    return true;
}

bool IsDialogAlive(DialogHandle dlg) { return Alive(dlg); }

// The innermost dialog whose procedure is running comes first, then the newest modal one. A
// modeless dialog is therefore found only while it is handling a message.
DialogHandle ActiveDialog() {
    auto& r = R();
    for (auto it = r.running.rbegin(); it != r.running.rend(); ++it)
        if (Alive(*it)) return *it;
    for (auto it = r.live.rbegin(); it != r.live.rend(); ++it)
        if ((*it)->modal && !(*it)->dead) return it->get();
    return nullptr;
}

namespace detail {

std::vector<DialogHandle> VisibleDialogs() {
    std::vector<DialogHandle> out;
    for (auto& p : R().live)
        if (p->visible && !p->dead && !p->ended) out.push_back(p.get());
    // Modeless below modal ones; creation order within each.
    std::stable_sort(out.begin(), out.end(), [](Dialog* a, Dialog* b) { return !a->modal && b->modal; });
    return out;
}

bool AnyModalOpen() {
    for (auto& p : R().live)
        if (p->modal && !p->dead && !p->ended) return true;
    return false;
}

// A null handle falls back to CP936, the code page of the main window's title.
std::string Utf8Of(DialogHandle dlg, const std::string& cp) { return ToUtf8(cp, dlg ? dlg->cp : CodePage::CP936); }

void DestroyAllDialogs() {
    for (auto& p : R().live) p->dead = true;
    R().live.clear();
    if (R().running.empty()) R().graveyard.clear();
}

}  // namespace detail

// ---- window of the dialog ----

void ShowDialog(DialogHandle dlg, bool show) {
    if (!Alive(dlg)) return;
    dlg->visible = show;
    // Clears the mark left by EndDialog, so that an ended modeless dialog can be shown again. For
    // a modal one that would undo its end and keep the loop in RunModalDialog going.
    if (show && !dlg->modal) dlg->ended = false;
    detail::S().backend->RequestRedraw();
}

bool IsDialogVisible(DialogHandle dlg) { return Alive(dlg) && dlg->visible && !dlg->ended; }
uint32_t GetDialogTemplateId(DialogHandle dlg) { return Alive(dlg) ? dlg->templateId : 0; }
CodePage GetDialogCodePage(DialogHandle dlg) { return Alive(dlg) ? dlg->cp : CodePage::CP936; }

void SetDialogCaption(DialogHandle dlg, const std::string& cpText) {
    if (Alive(dlg)) dlg->caption = cpText;
}

std::string GetDialogCaption(DialogHandle dlg) { return Alive(dlg) ? dlg->caption : std::string(); }

Rect GetDialogRect(DialogHandle dlg) { return Alive(dlg) ? dlg->rect : Rect{}; }

void MoveDialog(DialogHandle dlg, int x, int y) {
    if (!Alive(dlg)) return;
    int w = dlg->rect.Width(), h = dlg->rect.Height();
    dlg->rect = {x, y, x + w, y + h};
}

// Changes only the outer rectangle from its top left corner. clientW and clientH keep the template
// size.
void SetDialogSize(DialogHandle dlg, int outerWidth, int outerHeight) {
    if (!Alive(dlg) || outerWidth < 0 || outerHeight < 0) return;
    dlg->rect.right = dlg->rect.left + outerWidth;
    dlg->rect.bottom = dlg->rect.top + outerHeight;
}

void SetDialogMenu(DialogHandle dlg, Menu* menu) {
    if (!Alive(dlg)) return;
    dlg->menu = menu;
    detail::S().backend->RequestRedraw();
}

Menu* GetDialogMenu(DialogHandle dlg) { return Alive(dlg) ? dlg->menu : nullptr; }

// ---- controls ----

bool HasControl(DialogHandle dlg, int id) { return Ctl(dlg, id) != nullptr; }

// Edit text is cut to the control's limit at a character boundary. The procedure gets no message
// for a change made by the program; only the functions in input send one.
bool SetItemText(DialogHandle dlg, int id, const std::string& cpText) {
    Control* c = Ctl(dlg, id);
    if (!c || c->def.kind == ControlKind::ListBox || c->def.kind == ControlKind::Trackbar) return false;
    c->text = c->def.kind == ControlKind::Edit ? CutBytes(cpText, c->limit) : cpText;
    return true;
}

std::string GetItemText(DialogHandle dlg, int id, size_t maxBytes) {
    Control* c = Ctl(dlg, id);
    return c ? CutBytes(c->text, maxBytes) : std::string();
}

size_t GetItemTextLength(DialogHandle dlg, int id) {
    Control* c = Ctl(dlg, id);
    return c ? c->text.size() : 0;
}

bool EnableItem(DialogHandle dlg, int id, bool enable) {
    Control* c = Ctl(dlg, id);
    if (!c) return false;
    c->enabled = enable;
    return true;
}

bool IsItemEnabled(DialogHandle dlg, int id) {
    Control* c = Ctl(dlg, id);
    return c && c->enabled;
}

// Sets this one button only. Checking a radio button here leaves its neighbours checked;
// CheckRadioButton and a click clear them.
bool CheckButton(DialogHandle dlg, int id, bool checked) {
    Control* c = Ctl(dlg, id);
    if (!c || (c->def.kind != ControlKind::CheckBox && c->def.kind != ControlKind::RadioButton)) return false;
    c->checked = checked;
    return true;
}

bool IsButtonChecked(DialogHandle dlg, int id) {
    Control* c = Ctl(dlg, id);
    return c && c->checked;
}

// Goes by the id range and ignores group styles. With first 10, last 12 and id 15, buttons 10 to
// 12 are all cleared and the result is false.
bool CheckRadioButton(DialogHandle dlg, int first, int last, int id) {
    if (!Alive(dlg)) return false;
    bool found = false;
    for (Control& c : dlg->controls) {
        if (c.def.kind != ControlKind::RadioButton || c.def.id < first || c.def.id > last) continue;
        c.checked = c.def.id == id;
        found |= c.checked;
    }
    return found;
}

bool TrackbarSetRange(DialogHandle dlg, int id, int min, int max) {
    Control* c = Ctl(dlg, id, ControlKind::Trackbar);
    // std::clamp requires min not to exceed max, so a reversed range must not be stored. A
    // position outside the new range is pulled in: 50 becomes 30 for a range of 0 to 30.
    if (!c || min > max) return false;
    c->min = min;
    c->max = max;
    c->pos = std::clamp(c->pos, min, max);
    return true;
}

bool TrackbarSetPos(DialogHandle dlg, int id, int pos) {
    Control* c = Ctl(dlg, id, ControlKind::Trackbar);
    if (!c) return false;
    c->pos = std::clamp(pos, c->min, c->max);
    return true;
}

// -1 stands for no such trackbar, so it is ambiguous if the range includes negative values.
int TrackbarGetPos(DialogHandle dlg, int id) {
    Control* c = Ctl(dlg, id, ControlKind::Trackbar);
    return c ? c->pos : -1;
}

int ListAddString(DialogHandle dlg, int id, const std::string& cpText) {
    Control* c = Ctl(dlg, id, ControlKind::ListBox);
    if (!c) return -1;
    c->items.push_back(cpText);
    return int(c->items.size()) - 1;
}

int ListFindStringExact(DialogHandle dlg, int id, int start, const std::string& cpText) {
    Control* c = Ctl(dlg, id, ControlKind::ListBox);
    if (!c || c->items.empty()) return -1;
    int n = int(c->items.size());
    // The search starts after start and wraps round, trying start itself last. With 5 items and
    // start 3 the order is 4, 0, 1, 2, 3; a start outside the list begins at 0.
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    std::string want = ToLower(cpText);
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        if (ToLower(c->items[size_t(i)]) == want) return i;
    }
    return -1;
}

bool ListSetCurSel(DialogHandle dlg, int id, int index) {
    Control* c = Ctl(dlg, id, ControlKind::ListBox);
    if (!c) return false;
    // An index out of range clears the selection in each case, but only -1 counts as a request to
    // do so and returns true.
    if (index < 0 || index >= int(c->items.size())) {
        c->sel = -1;
        return index == -1;
    }
    c->sel = index;
    return true;
}

int ListGetCurSel(DialogHandle dlg, int id) {
    Control* c = Ctl(dlg, id, ControlKind::ListBox);
    return c ? c->sel : -1;
}

int ListGetCount(DialogHandle dlg, int id) {
    Control* c = Ctl(dlg, id, ControlKind::ListBox);
    return c ? int(c->items.size()) : -1;
}

// An empty result can mean a bad index or an empty item; ListGetTextLength tells them apart with
// -1 and 0.
std::string ListGetText(DialogHandle dlg, int id, int index) {
    Control* c = Ctl(dlg, id, ControlKind::ListBox);
    if (!c || index < 0 || index >= int(c->items.size())) return {};
    return c->items[size_t(index)];
}

int ListGetTextLength(DialogHandle dlg, int id, int index) {
    Control* c = Ctl(dlg, id, ControlKind::ListBox);
    if (!c || index < 0 || index >= int(c->items.size())) return -1;
    return int(c->items[size_t(index)].size());
}

bool ListReset(DialogHandle dlg, int id) {
    Control* c = Ctl(dlg, id, ControlKind::ListBox);
    if (!c) return false;
    c->items.clear();
    c->sel = -1;
    return true;
}

// Zero restores the default limit. Text already in the control is not shortened; the new limit
// applies from the next SetItemText or TypeText.
bool EditLimitText(DialogHandle dlg, int id, size_t maxBytes) {
    Control* c = Ctl(dlg, id, ControlKind::Edit);
    if (!c) return false;
    c->limit = maxBytes == 0 ? size_t(kDefaultEditLimit) : maxBytes;
    return true;
}

bool EditSetReadOnly(DialogHandle dlg, int id, bool readOnly) {
    Control* c = Ctl(dlg, id, ControlKind::Edit);
    if (!c) return false;
    c->readOnly = readOnly;
    return true;
}

bool SetPictureImage(DialogHandle dlg, int id, std::shared_ptr<const Image> image) {
    Control* c = Ctl(dlg, id, ControlKind::Picture);
    if (!c) return false;
    c->image = std::move(image);
    detail::S().backend->RequestRedraw();
    return true;
}

bool SetItemFocus(DialogHandle dlg, int id) {
    if (!Ctl(dlg, id)) return false;
    dlg->focusId = id;
    return true;
}

// ---- the player's actions ----

namespace input {

// Acts like a click by the player: a disabled control refuses it, and the new check state and
// focus are in place before the procedure hears of it, so it can read them back while handling the
// command.
bool ClickButton(DialogHandle dlg, int id) {
    Control* c = Ctl(dlg, id);
    if (!c || !c->enabled) return false;
    switch (c->def.kind) {
        case ControlKind::PushButton: break;
        case ControlKind::CheckBox: c->checked = !c->checked; break;
        case ControlKind::RadioButton: {
            // The group runs from the last group start at or before the button to the next one.
            auto& cs = dlg->controls;
            size_t at = size_t(c - cs.data());
            size_t begin = at;
            // Take radio buttons R1 (group start), R2, R3 (group start), R4. A click on R4 walks
            // back to R3 and stops, and the loop below then covers R3 and R4, leaving R1 and R2
            // alone. A control of another kind also bounds the group.
            while (begin > 0 && !(cs[begin].def.style & kStyleGroup) && cs[begin - 1].def.kind == ControlKind::RadioButton)
                --begin;
            for (size_t i = begin; i < cs.size() && cs[i].def.kind == ControlKind::RadioButton; ++i) {
                if (i > begin && (cs[i].def.style & kStyleGroup)) break;
                cs[i].checked = i == at;
            }
            break;
        }
        default: return false;
    }
    dlg->focusId = id;
    Send(dlg, MsgKind::Command, MakeWParam(uint32_t(id), kNotifyClicked), 0);
    return true;
}

bool MoveTrackbar(DialogHandle dlg, int id, int pos) {
    Control* c = Ctl(dlg, id, ControlKind::Trackbar);
    if (!c || !c->enabled) return false;
    // The procedure is sent the clamped position in wParam and the control id in lParam, not the
    // value that was asked for.
    c->pos = std::clamp(pos, c->min, c->max);
    Send(dlg, MsgKind::HScroll, uintptr_t(c->pos), id);
    return true;
}

bool SelectListItem(DialogHandle dlg, int id, int index) {
    Control* c = Ctl(dlg, id, ControlKind::ListBox);
    if (!c || !c->enabled || index < 0 || index >= int(c->items.size())) return false;
    c->sel = index;
    // Sent even when the item was already selected.
    Send(dlg, MsgKind::Command, MakeWParam(uint32_t(id), kNotifySelChange), 0);
    return true;
}

bool TypeText(DialogHandle dlg, int id, const std::string& utf8) {
    Control* c = Ctl(dlg, id, ControlKind::Edit);
    if (!c || !c->enabled || c->readOnly) return false;
    // Replaces the whole content instead of adding to it. The limit counts bytes in the dialog's
    // code page, so the text is converted before it is cut.
    c->text = CutBytes(FromUtf8(utf8, dlg->cp), c->limit);
    Send(dlg, MsgKind::Command, MakeWParam(uint32_t(id), kNotifyEditChange), 0);
    return true;
}

// Maps Return to the default button, Escape to the cancel button, and letters and digits to an
// accelerator. Where several controls fit, the first in template order is taken, even if it is
// disabled and ClickButton then refuses it.
void PressKey(DialogHandle dlg, uint32_t vkey) {
    if (!Alive(dlg)) return;
    auto pick = [&](auto pred) -> Control* {
        for (Control& c : dlg->controls)
            if (pred(c)) return &c;
        return nullptr;
    };
    Control* target = nullptr;
    if (vkey == kVkReturn) {
        target = pick([](Control& c) { return c.def.kind == ControlKind::PushButton && (c.def.style & kStyleDefault); });
    } else if (vkey == kVkEscape) {
        target = pick([](Control& c) { return c.def.kind == ControlKind::PushButton && (c.def.style & kStyleCancel); });
        // Without a cancel button, Escape asks the procedure to close the dialog, just as CloseBox
        // does.
        if (!target) Send(dlg, MsgKind::Close, 0, 0);
    } else if ((vkey >= 'A' && vkey <= 'Z') || (vkey >= '0' && vkey <= '9')) {
        target = pick([&](Control& c) {
            return c.accel == char(vkey) && (c.def.kind == ControlKind::PushButton || c.def.kind == ControlKind::CheckBox ||
                                             c.def.kind == ControlKind::RadioButton);
        });
    }
    if (target) ClickButton(dlg, target->def.id);
    // The click or Close above may have destroyed the dialog, and then no key release follows.
    // Otherwise the release is sent even if the key matched no control.
    if (Alive(dlg)) Send(dlg, MsgKind::KeyUp, vkey, 1 | kKeyPrevDown | kKeyReleased);
}

void ReleaseMouse(DialogHandle dlg, bool left, int x, int y) {
    Send(dlg, left ? MsgKind::LButtonUp : MsgKind::RButtonUp, left ? 0 : 0, MakePointParam(x, y));
}

// Nothing closes by itself here. The procedure has to answer with EndDialog or DestroyDialog,
// otherwise the dialog stays open.
void CloseBox(DialogHandle dlg) { Send(dlg, MsgKind::Close, 0, 0); }

void ChooseMenuItem(DialogHandle dlg, uint32_t commandId) {
    Send(dlg, MsgKind::Command, MakeWParam(commandId, 0), 0);
}

bool BeginMove(DialogHandle dlg) {
    if (!Alive(dlg)) return false;
    // A procedure that returns something other than 0 has taken over the command, and the move
    // must not start. A dialog without a procedure allows it, since Send then returns 0.
    return Send(dlg, MsgKind::SysCommand, uintptr_t(SysCmd::Move), 0) == 0;
}

}  // namespace input

}  // namespace platform::ui
