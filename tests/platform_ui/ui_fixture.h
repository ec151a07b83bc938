// A headless window whose procedure records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/headless/headless.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

namespace uitest {

using namespace platform::ui;

// Gives each test a freshly reset headless backend and, through Open, a main window whose
// procedure stores each message and answers 0. Drain and Feed take messages off the queue without
// dispatching them, so those reach seen only if the test dispatches them itself.
class HeadlessWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitUi(Backend::Headless));
        ASSERT_TRUE(IsHeadless());
        headless::Reset();
    }
    void TearDown() override { headless::Reset(); }

    void Open(Menu* menu = nullptr) {
        WindowDesc d;
        d.title = "demo";
        d.menu = menu;
        // The procedure writes to seen through this, so it may run only while the fixture exists.
        ASSERT_TRUE(CreateMainWindow(d, [this](const Message& m) {
            seen.push_back(m);
            return intptr_t(0);
        }));
    }
    // Everything queued now.
    std::vector<Message> Drain() {
        std::vector<Message> out;
        Message m;
        while (PeekMessage(m)) out.push_back(m);
        return out;
    }
    std::vector<Message> Feed(const RawEvent& ev) {
        headless::Inject(ev);
        return Drain();
    }

    std::vector<Message> seen;  // what the window procedure received
};

}  // namespace uitest
