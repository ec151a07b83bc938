// The headless backend: a memory framebuffer, scripted input and answers, and a
// record of every call.
#include "platform/ui/headless/headless.h"

#include <atomic>
#include <csignal>
#include <deque>
#include <map>

#include "platform/clock.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog_impl.h"
#include "platform/ui/metrics.h"

namespace platform::ui::headless {

namespace {

// Stands in for a real display so that tests can drive the window layer. Queued raw events go
// through detail::Translate in Pump as if a user had made them, while calls from the layer are
// noted as text and answered from queued scripts. These records live in one Script object behind
// G(), outside the backend, so a test can fill it before the backend is made and read it after the
// backend is gone. Signals set the flag below, which the next Pump turns into a close request.
std::atomic<bool> g_signalled{false};
// A signal may strike between any two instructions, so the handler touches nothing but the atomic
// flag; pushing onto the input deque here could corrupt it.
extern "C" void OnSignal(int) { g_signalled = true; }

struct Script {
    std::vector<std::string> calls;
    std::vector<MsgBoxDesc> boxes;
    std::deque<int> answers;
    std::function<void(const MsgBoxDesc&)> boxHook;
    std::map<uint32_t, std::deque<DialogScript>> dialogs;
    std::deque<RawEvent> input;
    int beeps = 0;
    Point pointer{0, 0};  // window pixels
    Size screen{kHeadlessScreenWidth, kHeadlessScreenHeight};
    Rect work{0, 0, kHeadlessScreenWidth, kHeadlessScreenHeight - kHeadlessTaskbarHeight};
};
Script& G() {
    static Script g;
    return g;
}

std::string Str(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

class HeadlessBackend : public detail::BackendImpl {
public:
    bool Start() override {
        std::signal(SIGTERM, OnSignal);
        std::signal(SIGINT, OnSignal);
        return true;
    }
    bool CreateWindow(const WindowDesc& desc, Point pos, Size outer) override {
        m_pos = pos;
        m_outer = outer;
        m_windowed = true;
        m_full = false;
        Record("CreateWindow " + std::to_string(desc.clientWidth) + "x" + std::to_string(desc.clientHeight) + " at " +
               Str(pos));
        return true;
    }
    void DestroyWindow() override { Record("DestroyWindow"); }
    void Show() override { Record("ShowWindow"); }
    void SetTitle(const std::string&) override { Record("SetTitle"); }
    void SetIcon(const uint32_t*, int, int) override { Record("SetIcon"); }
    void Move(Point p) override {
        m_pos = p;
        Record("MoveWindow " + Str(p));
    }
    void Resize(Size s) override { m_outer = s; }
    Rect WindowRect() override {
        // Full screen counts here once the window style has changed too; until then the old
        // position and size are reported, as in the SDL backend. WindowPixels switches on m_full
        // alone.
        if (m_full && !detail::S().windowed) return {0, 0, G().screen.width, G().screen.height};
        return {m_pos.x, m_pos.y, m_pos.x + m_outer.width, m_pos.y + m_outer.height};
    }
    Size WindowPixels() override {
        auto& s = detail::S();
        if (m_full) return G().screen;
        return {s.clientW, s.clientH + detail::StripHeight()};
    }
    void Minimize(bool m) override { Record(m ? "Minimize" : "Restore"); }
    void Pump() override {
        // exchange clears the flag as it reads it, so several signals before one Pump give one
        // CloseRequest, placed behind the input already queued.
        if (g_signalled.exchange(false)) G().input.push_back(RawEvent::Of(RawEvent::CloseRequest));
        while (!G().input.empty()) {
            RawEvent ev = G().input.front();
            G().input.pop_front();
            // Key and focus events leave x and y at 0, so taking them from every event would throw
            // the pointer to 0,0. Set before Translate, so code asking for the pointer meanwhile
            // sees this event's place.
            if (ev.type == RawEvent::MouseMotion || ev.type == RawEvent::MouseDown || ev.type == RawEvent::MouseUp ||
                ev.type == RawEvent::Wheel)
                G().pointer = {ev.x, ev.y};
            detail::Translate(ev);
        }
    }
    // Time passes on the clock in force (a test's fake clock moves by the wait).
    void Wait(uint32_t ms) override {
        // Returns at once when input or a signal is waiting, so the next Pump handles it without
        // the clock moving.
        if (G().input.empty() && !g_signalled) platform::Sleep(ms);
    }
    void Present(const Rect& rc) override {
        Record("Present " + Str({rc.left, rc.top}) + " " + std::to_string(rc.Width()) + "x" + std::to_string(rc.Height()));
    }
    void WarpPointer(Point p) override { G().pointer = p; }
    Point PointerWindowPos() override { return G().pointer; }
    Size ScreenSize() override { return G().screen; }
    Rect WorkArea() override { return G().work; }
    int BitsPerPixel() override { return 32; }
    bool SetFullScreen(bool on) override {
        m_full = on;
        return true;
    }
    void SetWindowed(bool w) override { m_windowed = w; }
    void ModalTurn() override { Pump(); }
    void OnDialogOpened(DialogHandle dlg) override {
        auto& scripts = G().dialogs[dlg->templateId];
        if (!scripts.empty()) {
            // Taken off the queue before it runs: a script that opens the same template again gets
            // the next script, not itself.
            DialogScript script = std::move(scripts.front());
            scripts.pop_front();
            script(dlg);
        }
        if (dlg->modal && IsDialogAlive(dlg) && !dlg->ended) {
            // Also reached by a modal dialog with no script. Its procedure may ignore the close,
            // and the -1 then keeps the modal loop from waiting for a player who is not there.
            input::CloseBox(dlg);
            if (IsDialogAlive(dlg) && !dlg->ended) EndDialog(dlg, -1);
        }
    }
    int ShowMessageBox(const MsgBoxDesc& d) override {
        const char* owner = d.owner.kind == MsgBoxOwner::None ? "none" : d.owner.kind == MsgBoxOwner::MainWindow ? "window" : "dialog";
        Record(std::string("MessageBox owner=") + owner + " " + ToUtf8(d.text, d.codePage));
        G().boxes.push_back(d);
        // The hook runs before the answer is chosen, so it can queue the answer for this very box,
        // and it finds the box last in MessageBoxes().
        if (G().boxHook) G().boxHook(d);
        int answer = d.buttons == MsgBoxButtons::Ok ? kIdOk : kIdNo;
        if (!G().answers.empty()) {
            answer = G().answers.front();
            G().answers.pop_front();
        }
        return answer;
    }
    void Beep() override {
        ++G().beeps;
        Record("Beep");
    }
    bool MenuOpen() override { return false; }
    void RequestRedraw() override {}
    void Record(const std::string& line) override { G().calls.push_back(line); }

private:
    Point m_pos;
    Size m_outer;
    bool m_windowed = true;
    bool m_full = false;
};

}  // namespace

void Reset() {
    auto& s = detail::S();
    detail::DestroyAllDialogs();
    if (s.hasWindow) {
        s.hasWindow = false;
        s.proc = nullptr;
    }
    s.queue.clear();
    s.paintPending = false;
    s.menu = nullptr;
    s.windowed = true;
    s.displayChanged = false;
    s.active = false;
    s.minimized = false;
    s.visible = false;
    s.expectWarp = false;
    s.heldButtons = 0;
    s.ctrlDown = s.shiftDown = false;
    s.testBpp = 0;
    s.failures[0] = s.failures[1] = 0;
    s.calls[0] = s.calls[1] = 0;
    s.title.clear();
    // Done last, so that lines recorded while the dialogs were destroyed go too. The object is
    // assigned in place: a reference got from Calls() stays valid and now shows an empty list.
    G() = Script{};
}

void Inject(const RawEvent& ev) { G().input.push_back(ev); }
void SetPointerWindowPos(int x, int y) { G().pointer = {x, y}; }
void SetScreen(int width, int height, Rect workArea) {
    G().screen = {width, height};
    G().work = workArea;
}
const std::vector<std::string>& Calls() { return G().calls; }
void ClearCalls() { G().calls.clear(); }
// "MoveWindow 1" also matches the line "MoveWindow 10,20", so give the whole line when the numbers
// matter.
bool Called(const std::string& prefix) {
    for (const auto& c : G().calls)
        if (c.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}
const std::vector<MsgBoxDesc>& MessageBoxes() { return G().boxes; }
void QueueMessageBoxAnswer(int answer) { G().answers.push_back(answer); }
void OnMessageBox(std::function<void(const MsgBoxDesc&)> hook) { G().boxHook = std::move(hook); }
void ScriptDialog(uint32_t templateId, DialogScript script) { G().dialogs[templateId].push_back(std::move(script)); }
int BeepCount() { return G().beeps; }

}  // namespace platform::ui::headless

namespace platform::ui::detail {
std::unique_ptr<BackendImpl> MakeHeadlessBackend() { return std::make_unique<headless::HeadlessBackend>(); }
}  // namespace platform::ui::detail
