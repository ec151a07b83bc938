// Fixed sizes of our window decorations, shared by both backends so that the
// headless one reports what the real one draws.
#pragma once

namespace platform::ui {

constexpr int kCaptionHeight = 24;   // a window caption (reported; the window manager draws its own)
constexpr int kMenuStripHeight = 22; // the ImGui menu strip: 16-pixel font + 3 pixels above and below
constexpr int kUiFontPixels = 16;    // ImGui text size
constexpr int kDefaultEditLimit = 32767;
// Desktop the headless backend reports unless a test sets another.
constexpr int kHeadlessScreenWidth = 1280;
constexpr int kHeadlessScreenHeight = 1024;
constexpr int kHeadlessTaskbarHeight = 40;

}  // namespace platform::ui
