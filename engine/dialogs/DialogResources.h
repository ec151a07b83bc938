// The dialogs' resource tables: templates and control ids, and the two small
// bitmaps of the program (the menu's check mark and the version picture).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/image.h"

enum : uint32_t {
    KR_IDB_CHECK = 113,
    KR_IDD_VERSION = 115,
    KR_IDB_VERSION = 116,
    KR_IDD_SYSTEM_SETTING = 117,
    KR_IDD_NAME_SETTING = 118,
    KR_IDD_SOUND_SETTING = 119,
    KR_IDD_TEXT_SETTING = 120,
    KR_IDD_MENU_BAR = 121,
    KR_IDD_TEXT_SETTING_COPY = 123,
    KR_IDD_SOUND_SETTING_COPY = 124,
    KR_IDD_CONFIRM = 125,  // also the message dialog's yes/no layout
    KR_IDD_RANKING_ENTRY = 126,
    KR_IDD_MESSAGE_URL = 127,
    KR_IDD_MESSAGE_OK = 128,
};

// Control ids.
enum : int {
    KR_IDC_START_WINDOWED = 1010,
    KR_IDC_SAVE_WINDOW_POS = 1011,
    KR_IDC_EFFECT_NO_WAIT = 1012,
    KR_IDC_USE_DIRECTDRAW = 1036,
    KR_IDC_OK = 1002,
    KR_IDC_CANCEL = 1003,
    KR_IDC_DEFAULT_NAME = 1004,
    KR_IDC_BGM_ON = 1020,
    KR_IDC_SE_ON = 1021,
    KR_IDC_MALE_VOICE_ON = 1022,
    KR_IDC_FEMALE_VOICE_ON = 1023,
    KR_IDC_FAMILY_NOW = 1030,
    KR_IDC_FAMILY_NEW = 1031,
    KR_IDC_GIVEN_NOW = 1032,
    KR_IDC_GIVEN_NEW = 1033,
    KR_IDC_DIM_WINDOW = 1038,
    KR_IDC_MESSAGE = 1039,
    KR_IDC_FONT_LIST = 1040,
    KR_IDC_YES = 1040,
    KR_IDC_NO = 1041,
    KR_IDC_RANK_NAME = 1042,
    KR_IDC_RANK_MAIL = 1043,
    KR_IDC_WEB_ADDRESS = 1044,
    KR_IDC_STYLE_NORMAL = 1050,
    KR_IDC_STYLE_SHADOW = 1051,
    KR_IDC_STYLE_OUTLINE = 1052,
    KR_IDC_STYLE_SMOOTH = 1053,
    KR_IDC_STYLE_SMOOTH_SHADOW = 1054,
    KR_IDC_STYLE_SMOOTH_OUTLINE = 1055,
    KR_IDC_TEXT_SPEED = 1060,
    KR_IDC_BGM_VOLUME = 1070,
    KR_IDC_SE_VOLUME = 1071,
    KR_IDC_MALE_VOICE_VOLUME = 1072,
    KR_IDC_FEMALE_VOICE_VOLUME = 1073,
    KR_IDC_SPEED_LABEL = 1080,
    KR_IDC_VERSION_PICTURE = 1090,
};

// Registers every dialog template with the texts of the current game (again when
// the game changed). The dialogs call it themselves before they open.
void KRRegisterDialogResources();

// Bitmap 113 (the menu's check mark, 13 x 13, dark on white) or 116 (the version
// picture of the current game); nullptr for other ids.
std::shared_ptr<const platform::ui::Image> KRGetBitmapResource(uint32_t id);
