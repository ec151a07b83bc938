// The sample-data builder: writes a complete game folder for each program from the
// asset lists, with the same bytes on every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/sample_list.h"
#include "tools/writers/cgf_writer.h"

namespace krsample {

enum class PictureFormat { Cgf1, Cgf2, Cgf3, Png, Bmp, Jpeg };

// "cgf1", "png", ... -> format; false for an unknown word.
bool ParsePictureFormat(const std::string& word, PictureFormat* out);
const char* PictureFormatName(PictureFormat format);

// The picture file in a format. Alpha goes into the file (32-bit CGF, RGBA PNG) or,
// for BMP and JPEG, into *mask as an 8-bit mask bitmap (empty when there is no alpha).
std::vector<uint8_t> EncodePicture(const krw::Picture& pic, PictureFormat format, std::vector<uint8_t>* mask);
std::vector<uint8_t> EncodeJpeg(const krw::Picture& pic, int quality = 90);
// The mask name the picture loader looks for beside a PNG, BMP or JPEG picture.
std::string MaskNameOf(const std::string& pictureName);

// WAVE files and voices of the sound options of an asset (secs, rate, ch, fmt, loop,
// base); the seed picks the notes.
std::vector<uint8_t> BuildToneWave(const Asset& asset, int seed, bool chirp);
std::vector<uint8_t> BuildVoice(const Asset& asset, int seed);

struct GameStats {
    size_t files = 0;        // archives and loose files written
    size_t entries = 0;      // archive entries
    uint64_t bytes = 0;
};

// The folder names of the two programs under the output folder.
inline constexpr const char* kExtendedFolder = "Selv_fun";
inline constexpr const char* kMainFolder = "Selvanor";

// Progress profiles live beside the game folders: root/profiles/<game>/<name>.sav,
// each a system file of that game ("complete": every ending seen, the unlock flags
// set, every picture seen, every scenario read).
inline constexpr const char* kProfileFolder = "profiles";
std::string ProfilePath(const std::string& root, bool extended, const std::string& profile);
bool BuildProfiles(const std::string& root, std::string* error);

// Writes one game's folder (created when missing). Files the builder owns (archives,
// the music and sound folders) are replaced; the save folder is left alone.
bool BuildGame(bool extended, const std::string& folder, GameStats* stats, std::string* error);
// The same from a list of assets (ParseList); nothing is written when the list is refused.
bool BuildGameFrom(bool extended, const std::vector<Asset>& assets, const std::string& folder, GameStats* stats,
                   std::string* error);
// Both games under `root`: root/Selv_fun and root/Selvanor, and the profiles.
bool BuildAll(const std::string& root, std::string* error, GameStats* extended = nullptr, GameStats* main = nullptr);

// The archives and folders each game has, in start-up order.
std::vector<std::string> GameArchives(bool extended);

// Everything the lists say about one picture file: its name in its archive, the
// picture drawn for it, and whether it has an alpha plane. Buttons give one entry per
// state file; sheets with masks give the mask too. Used by the tests.
struct PictureEntry {
    std::string archive;
    std::string name;  // as the engine asks for it (lower case)
    int width = 0, height = 0;
    bool alpha = false;
};
std::vector<PictureEntry> ListPictures(const std::vector<Asset>& assets, bool extended);

// The file name of a picture named by id in a table ("ev%04d.cgf", "day%02d.cgf").
std::string CgFileName(const Asset& asset);

}  // namespace krsample
