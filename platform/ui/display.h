// Full screen and back. Full screen is the desktop in full screen with the
// 640x480 client area scaled to it and letterboxed, so "switching the display to
// 640x480" works on any display. The two ways the screen manager changes the mode
// can each be made to fail for tests.
#pragma once

namespace platform::ui {

// The two ways of changing the display mode: the display-settings call and the
// set-mode call of the graphics driver.
enum class DisplayPath { ChangeSettings, SetMode };

// Switches the display so that the client area fills it (logical width x height).
// false: the display was left as it was.
bool ChangeDisplayMode(DisplayPath path, int width, int height, int bitsPerPixel);
// Back to the desktop's own mode (window mode). false: nothing changed.
bool RestoreDisplayMode(DisplayPath path);
// true while a change made with ChangeDisplayMode is in force.
bool IsDisplayChanged();

// Restyles the window: windowed (caption and menu strip) at the outer position
// (x, y), or frameless at (0, 0) with no menu strip. Nothing when already so.
void SetWindowStyle(bool windowed, int x, int y);
bool IsWindowStyleWindowed();

// Test hook: the next `count` calls through `path` fail (-1: every call until reset;
// 0 resets). Calls through the other path are unaffected.
void InjectDisplayFailures(DisplayPath path, int count);
// How many calls went through a path since start-up or the last reset (tests).
int DisplayCallCount(DisplayPath path);
void ResetDisplayCallCounts();

}  // namespace platform::ui
