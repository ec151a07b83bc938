// Values of the dialogs that are ours to choose.
#pragma once

namespace krs::dialogs {

// The maker's web site, shown in the message dialog that reports a sent score.
inline constexpr const char kMakerWebAddress[] = "http://www.ostrelin-soft.example/ranking/";

// The version picture's lines (ASCII, drawn with the picture's own pixel font).
inline constexpr const char kVersionLine[] = "VERSION 1.02";
inline constexpr const char kCopyrightLine[] = "(C) 2002 OSTRELIN SOFT";

}  // namespace krs::dialogs
