// The three functions the whole program uses for failures.
#pragma once

#include <functional>
#include <string>

#include "platform/codepage.h"

namespace platform {

// Trace reporter: callers pass their class and method name and a printf-style
// message at each internal failure point and go on. It does nothing.
void TraceLog(const char* where, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats at most 1023 characters and shows them in a warning box captioned with the
// window title, owned by the main window once there is one (standard error before a
// window layer is installed). Returns when the player has closed it.
void ShowWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where ShowWarning's text goes (caption, CP936 text). The window layer installs its
// message box here; nullptr restores standard error.
using WarningSink = std::function<void(const std::string& caption, const std::string& text)>;
void SetWarningSink(WarningSink sink);
// The caption of every warning (the game's window title, CP936 bytes).
void SetWarningCaption(const std::string& caption);
// A warning's text on standard error as one UTF-8 line: the program's name, then the
// text with its line breaks as spaces. Every warning box also goes here, so a refusal
// is never invisible (no display, or a box that cannot be shown).
void PrintWarningLine(const std::string& text, CodePage cp);

// With KRS_STARTUP_TRACE set, one line on standard error: the phase, the milliseconds
// since the process started and the monotonic clock in milliseconds (for finding what
// slows the start).
void StartupMark(const char* phase);

// 1 when the engine path exists and is not a directory, else 0.
int FileExists(const char* path);

}  // namespace platform
