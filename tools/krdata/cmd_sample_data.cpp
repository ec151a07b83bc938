// krdata table / labelpic / labelbutton / wipepattern / samplelist: the pieces of the
// sample data, by hand.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/krdata/command.h"
#include "tools/sample/sample_art.h"
#include "tools/sample/sample_builder.h"
#include "tools/sample/sample_list.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/table_writer.h"
#include "tools/writers/wipemap_writer.h"

namespace {

// Both numbers must convert and lie in 1 to 8192: "640x480" gives 640 and 480, "640" converts only
// one and fails. w and h may have been changed even when the result is false, so callers must not
// use them then.
bool ParseSize(const std::string& s, int* w, int* h) {
    return std::sscanf(s.c_str(), "%dx%d", w, h) == 2 && *w > 0 && *h > 0 && *w <= 8192 && *h <= 8192;
}

// Reports the failure itself, so callers just return 1 and print nothing more.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (krw::WriteBytes(path, bytes)) return true;
    krdata::Fail("cannot write %s", path.c_str());
    return false;
}

// The picture's file and, for BMP and JPEG with alpha, its mask beside it.
int WritePicture(const krw::Picture& pic, krsample::PictureFormat format, const std::string& out) {
    // Stays empty when the picture needs no separate mask; that is the only sign WritePicture goes
    // by below.
    std::vector<uint8_t> mask;
    const std::vector<uint8_t> bytes = krsample::EncodePicture(pic, format, &mask);
    if (bytes.empty()) return krdata::Fail("cannot encode %s", out.c_str());
    if (!Write(out, bytes)) return 1;
    if (!mask.empty()) {
        // Splits off the folder so that only the file name goes through MaskNameOf: "art/face.bmp"
        // gives "art/" and "face.bmp". Without a slash the folder is empty and the whole of out is
        // the name.
        const size_t slash = out.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "" : out.substr(0, slash + 1);
        const std::string name = krsample::MaskNameOf(out.substr(dir.size()));
        // The picture is already on disk by now, so a failure here leaves it there without its
        // mask.
        if (!Write(dir + name, mask)) return 1;
        std::printf("%s\n", (dir + name).c_str());
    }
    std::printf("%s\n", out.c_str());
    return 0;
}

}  // namespace

KRDATA_COMMAND(RunTable, "table", "OUT.tbl LIST",
               "builds a table from LIST: lines \"N NAME\" (record N holds NAME; the rest are holes)") {
    if (args.size() != 2) return krdata::Usage("table");
    std::ifstream in(args[1]);
    if (!in) return krdata::Fail("cannot read %s", args[1].c_str());
    // The {} is a default-made iterator, which marks the end of the stream, so this takes in the
    // whole file.
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> names;
    std::string error;
    if (!krw::ParseTableList(text, &names, &error)) return krdata::Fail("%s:%s", args[1].c_str(), error.c_str());
    // Must come before BuildTable: the 19-byte limit then applies to the engine's encoding of a
    // name and not to the UTF-8 of the list.
    for (std::string& name : names) name = krdata::ToEngineName(name);
    if (names.empty()) return krdata::Fail("%s names no record", args[1].c_str());
    std::vector<uint8_t> table;
    if (!krw::BuildTable(names, table)) return krdata::Fail("a name is longer than 19 bytes");
    if (!Write(args[0], table)) return 1;
    std::printf("%s: %zu records\n", args[0].c_str(), names.size());
    return 0;
}

KRDATA_COMMAND(RunLabelPic, "labelpic", "NAME WxH FORMAT OUT [alpha]",
               "draws a picture with NAME written on it; FORMAT cgf1|cgf2|cgf3|png|bmp|jpg") {
    // The fifth argument is either left out or exactly "alpha"; any other word gets the usage
    // text.
    if (args.size() != 4 && !(args.size() == 5 && args[4] == "alpha")) return krdata::Usage("labelpic");
    int w = 0, h = 0;
    krsample::PictureFormat format;
    if (!ParseSize(args[1], &w, &h)) return krdata::Fail("bad size %s (WxH)", args[1].c_str());
    if (!krsample::ParsePictureFormat(args[2], &format)) return krdata::Fail("unknown format %s", args[2].c_str());
    krsample::PictureLook look{args[0], args[0], 0, args.size() == 5, {}};
    return WritePicture(krsample::DrawLabelled(w, h, look), format, args[3]);
}

KRDATA_COMMAND(RunLabelButton, "labelbutton", "BASE WxH FORMAT DIR",
               "writes the @n, @s and @p pictures of an image button named BASE (e.g. ok.cgf) into DIR") {
    if (args.size() != 4) return krdata::Usage("labelbutton");
    int w = 0, h = 0;
    krsample::PictureFormat format;
    if (!ParseSize(args[1], &w, &h)) return krdata::Fail("bad size %s (WxH)", args[1].c_str());
    if (!krsample::ParsePictureFormat(args[2], &format)) return krdata::Fail("unknown format %s", args[2].c_str());
    const size_t dot = args[0].find('.');
    if (dot == std::string::npos || dot == 0) return krdata::Fail("a button's base name has an extension: %s", args[0].c_str());
    const char* tags[] = {"@n", "@s", "@p"};
    for (int state = 0; state < 3; ++state) {
        const std::string name = args[0].substr(0, dot) + tags[state] + args[0].substr(dot);
        // The second field keeps the untagged base for all three states, while the first differs
        // with the tag. The position in tags is also the state number, so their order matters.
        krsample::PictureLook look{name, args[0], state, false, {}};
        // The first failure ends the command; pictures already written for earlier states stay in
        // DIR.
        if (int rc = WritePicture(krsample::DrawLabelled(w, h, look), format, args[3] + "/" + name)) return rc;
    }
    return 0;
}

KRDATA_COMMAND(RunWipePattern, "wipepattern", "N OUT.map [WxH]",
               "writes the sample data's wipe map number N (each number its own pattern; 640x480 unless given)") {
    if (args.size() != 2 && args.size() != 3) return krdata::Usage("wipepattern");
    const int n = std::atoi(args[0].c_str());
    int w = 640, h = 480;
    // atoi gives 0 for text that is no number, so such input is refused here as well.
    if (n < 1 || n > 99) return krdata::Fail("map numbers run from 1 to 99");
    // Tighter than ParseSize, which lets 8192 through. Sizes up to 4096 also fit the uint16_t
    // casts below, so the map's header arguments and the pattern are built from the same w and h.
    if (args.size() == 3 && (!ParseSize(args[2], &w, &h) || w > 4096 || h > 4096))
        return krdata::Fail("bad size %s", args[2].c_str());
    if (!Write(args[1], krw::BuildWipeMap(uint16_t(w), uint16_t(h), krsample::WipePattern(n, w, h)))) return 1;
    std::printf("%s\n", args[1].c_str());
    return 0;
}

KRDATA_COMMAND(RunSampleList, "samplelist", "ext|main",
               "prints every picture file of the sample data of a game: archive, name, size, alpha") {
    if (args.size() != 1 || (args[0] != "ext" && args[0] != "main")) return krdata::Usage("samplelist");
    // Only "ext" and "main" get past the check above, so false means the main game.
    const bool extended = args[0] == "ext";
    std::vector<krsample::Asset> assets;
    std::string error;
    if (!krsample::GameAssets(extended, &assets, &error)) return krdata::Fail("%s", error.c_str());
    // The same flag must go to both calls, so that the list is made for the game whose assets were
    // loaded.
    for (const krsample::PictureEntry& e : krsample::ListPictures(assets, extended))
        std::printf("%-8s %-24s %4dx%-4d%s\n", e.archive.c_str(), e.name.c_str(), e.width, e.height,
                    e.alpha ? " alpha" : "");
    return 0;
}
