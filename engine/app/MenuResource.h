// The programs' menus, declared as resource tables: menu 112 (the one both games
// load; the main game's texts differ) and menu 122 (with the name command).
#pragma once

#include <cstdint>

enum : uint32_t {
    IDM_TITLE = 40002,
    IDM_QUIT = 40003,
    IDM_SAVE = 40004,
    IDM_LOAD = 40005,
    IDM_WINDOW = 40006,
    IDM_FULLSCREEN = 40007,
    IDM_SKIP = 40008,
    IDM_SYSTEM_SETTING = 40009,
    IDM_NAME_SETTING = 40010,
    IDM_TEXT_SETTING = 40011,
    IDM_SOUND_SETTING = 40012,
    IDM_FAST_TEXT = 40013,
    IDM_FAST_SCREEN = 40014,
    IDM_VERSION = 40015,
};

inline constexpr uint32_t KR_IDR_MENU_NAME = 122;

// Registers menus 112 and 122 with the texts of the current game.
void KRRegisterMenuResources();
