/*
 * Turns a list of assets into a playable data folder: archives, loose wave files and, through
 * BuildAll, saved profiles. BuildGameFrom does the main work in four stages: it checks places,
 * tables and shared masks, gives each picture a format, lets worker threads run one job per asset,
 * then gathers the results in list order and writes them. Workers share the asset list read-only
 * and write into their own job, so the jobs need no lock. Nothing on disk is touched until every
 * job has succeeded and the entry names have been checked, so a faulty list leaves an earlier
 * build in place.
 */
#include "tools/sample/sample_builder.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "tools/sample/sample_art.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/compress_writer.h"
#include "tools/writers/rle_writer.h"
#include "tools/writers/scenario_listing.h"
#include "tools/writers/scenario_writer.h"
#include "tools/writers/system_profile.h"
#include "tools/writers/table_writer.h"
#include "tools/writers/voice_writer.h"
#include "tools/writers/wave_writer.h"
#include "tools/writers/wipemap_writer.h"

namespace fs = std::filesystem;

namespace krsample {

namespace {

constexpr size_t kMaxEntryName = 23;  // the archive directory's name field, without the NUL
// Wipe maps are made at this size, one threshold per screen pixel.
constexpr int kScreenW = 640, kScreenH = 480;

// Changes ASCII letters only, so the result does not depend on the locale. Archive entry names
// built from asset names pass through here, which makes two names differing only in case clash
// when the outputs are gathered.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The name with a state tag before its extension: "a.cgf" + "@n" -> "a@n.cgf".
std::string Tagged(const std::string& base, const char* tag) {
    const size_t dot = base.find('.');
    return dot == std::string::npos ? base + tag : base.substr(0, dot) + tag + base.substr(dot);
}

// Cuts at the first dot; without one, find returns npos and substr keeps the whole name.
std::string Stem(const std::string& name) { return name.substr(0, name.find('.')); }

// Expects "x,y,w,h" with a positive size, as in "10,20,200,40". DrawAsset ignores the result: an
// absent option leaves the box zeroed, and w == 0 already means the default placement.
bool ParseBox(const std::string& s, Box* box) {
    return !s.empty() && std::sscanf(s.c_str(), "%d,%d,%d,%d", &box->x, &box->y, &box->w, &box->h) == 4 &&
           box->w > 0 && box->h > 0;
}

// One file the builder writes: into an archive (`archive` set) or a loose file
// (`folder` relative to the game folder).
struct Output {
    std::string archive;
    std::string folder;
    std::string name;
    std::vector<uint8_t> bytes;
};

// The work for one asset. `asset` points into the caller's list, which must outlive the job.
// `format` is settled before the threads start; RunJob then fills either `outputs` or `error`.
struct Job {
    const Asset* asset = nullptr;
    PictureFormat format = PictureFormat::Cgf1;
    std::vector<Output> outputs;
    std::string error;
};

// JPEG shifts colours near hard edges, so it is kept away from sheets, whose black or clear
// surroundings must stay exact, and from buttons that come with a hit mask ("m" in their states).
bool LosslessOnly(const Asset& a) { return a.kind == Kind::Sheet || a.Option("states").find('m') != std::string::npos; }

// The formats a picture may take when its list leaves the choice open: all lossless
// ones, run-length CGF and BMP (stored raw) only for small pictures, JPEG only for
// middling ones.
std::vector<PictureFormat> Eligible(const Asset& a, bool extended, bool alpha, const std::string& anyName) {
    // The order of this list matters, because the caller picks by index from a running counter.
    // The first two formats are unconditional, so the list is never empty and the caller's modulo
    // has a divisor. An opaque 640x480 picture (307200 pixels) in the extended edition gets Cgf1,
    // Png and Cgf3.
    std::vector<PictureFormat> f = {PictureFormat::Cgf1, PictureFormat::Png};
    if (extended) f.push_back(PictureFormat::Cgf3);
    const long area = long(a.width) * a.height;
    // Run-length packing grows with every change of colour along a row.
    if (area <= 40000) f.push_back(PictureFormat::Cgf2);
    // The suffix ".msk.bmp" takes 8 bytes, so a stem of up to 15 bytes still fits the 23-byte name
    // field.
    const bool maskFits = MaskNameOf(anyName).size() <= kMaxEntryName;
    // A mask bitmap is stored raw too, so alpha pictures go to BMP or JPEG only when small.
    const bool maskOk = !alpha || (maskFits && area <= 12000);
    // A 40x50 picture just qualifies; one of 50x50 does not.
    if (area <= 2000 && maskOk) f.push_back(PictureFormat::Bmp);
    if (area <= 90000 && !LosslessOnly(a) && maskOk) f.push_back(PictureFormat::Jpeg);
    return f;
}

// These are the kinds RunJob hands to DrawAsset. They alone get a format, so a new picture kind
// has to be added in both places.
bool IsPictureKind(Kind k) {
    return k == Kind::Picture || k == Kind::Button || k == Kind::Sheet || k == Kind::Cg || k == Kind::Day;
}

// The files a picture asset makes: name -> picture.
struct Drawn {
    // Spelled as in the asset list; RunJob lowers it when it makes the output.
    std::string name;
    krw::Picture pic;
    bool lossless = false;  // masks: CGF whatever the format cycle says
};

// Decides which files an asset yields and what they are called. ListPictures repeats these naming
// and state rules without drawing, so a change here has to be made there too.
std::vector<Drawn> DrawAsset(const Asset& a) {
    std::vector<Drawn> out;
    const bool alpha = a.Option("alpha") == "1";
    Box figure;
    ParseBox(a.Option("figure"), &figure);
    const std::string text = a.Option("text");
    switch (a.kind) {
        case Kind::Picture:
        case Kind::Cg:
        case Kind::Day: {
            // CG and day pictures are named from their number, others from the list. The name also
            // serves as colour key, and as label when no text is given.
            const std::string name = (a.kind == Kind::Picture) ? a.name : CgFileName(a);
            PictureLook look{text.empty() ? name : text, name, 0, alpha, figure, {}};
            ParseBox(a.Option("labelbox"), &look.labelBox);
            ParseBox(a.Option("plate"), &look.plate);
            out.push_back({name, DrawLabelled(a.width, a.height, look), false});
            break;
        }
        case Kind::Button: {
            // Without the option a button gets its three looks and no hit mask; "m" has to be
            // asked for.
            const std::string states = a.Option("states", "nsp");
            static const struct {
                char key;
                const char* tag;
                int state;
            } kStates[] = {{'n', "@n", 0}, {'s', "@s", 1}, {'p', "@p", 2}};
            // Walks the fixed table and not the option, so files come out in the order n, s, p
            // however the states are spelled.
            for (const auto& s : kStates) {
                if (states.find(s.key) == std::string::npos) continue;
                const std::string name = Tagged(a.name, s.tag);
                // The colour key is the untagged name, which gives all states the same colours.
                // The label does carry the tag: text "OK" in state s is drawn as "OK@s".
                PictureLook look{text.empty() ? name : text + s.tag, a.name, s.state, alpha, figure, {}};
                out.push_back({name, DrawLabelled(a.width, a.height, look), false});
            }
            if (states.find('m') != std::string::npos)
                out.push_back({Tagged(a.name, "@m"), DrawHitMask(a.width, a.height), true});
            break;
        }
        case Kind::Sheet: {
            int cw = 0, ch = 0;
            const std::string cell = a.Option("cell");
            // A missing or malformed cell size makes the whole sheet one cell, which also keeps
            // zero out of the divisions below.
            if (std::sscanf(cell.c_str(), "%dx%d", &cw, &ch) != 2 || cw <= 0 || ch <= 0) cw = a.width, ch = a.height;
            const std::string maskName = a.Option("mask");
            // A sheet that borrows its mask is drawn black outside the shapes as well, though it
            // writes no mask file itself.
            const bool masked = !maskName.empty() || !a.Option("shared").empty();
            std::vector<std::string> labels;
            if (!a.Option("walker").empty()) {
                // Integer division: a strip at the right or bottom edge too narrow for a full cell
                // gets no label.
                labels = WalkerLabels(std::atoi(a.Option("walker").c_str()), a.width / cw, a.height / ch);
            } else {
                // One character per cell in row order: "A_B" labels the first and third cells and
                // leaves the second blank.
                for (char c : text) labels.push_back(c == '_' ? std::string() : std::string(1, c));  // '_': blank
            }
            // DrawSheet fills this while the sheet entry is being built, so the mask entry can
            // only be added after it.
            krw::Picture mask;
            out.push_back({a.name, DrawSheet(a.width, a.height, cw, ch, a.name, labels, masked, alpha,
                                             maskName.empty() ? nullptr : &mask),
                           false});
            if (!maskName.empty()) out.push_back({maskName, mask, true});
            break;
        }
        // Sounds, scenarios, wipes and tables make no pictures and give an empty list.
        default:
            break;
    }
    return out;
}

// Tracks take their pitch from their number, other sounds from their name, reduced to 0..96. The
// modulo runs on the unsigned hash, so the seed cannot be negative. Two names may share a seed and
// then sound alike.
int TrackSeed(const Asset& a) { return a.kind == Kind::Track ? a.id : int(Hash(a.name) % 97); }

}  // namespace

// ---------------------------------------------------------------- formats

bool ParsePictureFormat(const std::string& word, PictureFormat* out) {
    // Words match exactly and in lower case. "auto" is missing on purpose of the lookup:
    // BuildGameFrom handles it before calling here. An unknown word leaves *out untouched.
    static const std::map<std::string, PictureFormat> kWords = {
        {"cgf1", PictureFormat::Cgf1}, {"cgf2", PictureFormat::Cgf2}, {"cgf3", PictureFormat::Cgf3},
        {"png", PictureFormat::Png},   {"bmp", PictureFormat::Bmp},   {"jpg", PictureFormat::Jpeg},
    };
    const auto it = kWords.find(word);
    if (it == kWords.end()) return false;
    *out = it->second;
    return true;
}

// Gives back the same words ParsePictureFormat accepts, so a format survives the trip through
// text. "?" is reached only by a value outside the enumeration.
const char* PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Cgf1: return "cgf1";
        case PictureFormat::Cgf2: return "cgf2";
        case PictureFormat::Cgf3: return "cgf3";
        case PictureFormat::Png: return "png";
        case PictureFormat::Bmp: return "bmp";
        case PictureFormat::Jpeg: return "jpg";
    }
    return "?";
}

std::string MaskNameOf(const std::string& pictureName) { return Stem(pictureName) + ".msk.bmp"; }

// Writes colour only; a picture with an alpha plane needs the separate mask that EncodePicture
// makes beside it.
std::vector<uint8_t> EncodeJpeg(const krw::Picture& pic, int quality) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // Creating the compressor can already report errors, so the handler is attached first.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // A null buffer of size 0 tells libjpeg to allocate the memory itself and grow it as needed.
    // It then belongs to the caller, hence the free at the end.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(pic.width);
    c.image_height = JDIMENSION(pic.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before; they also reset the
    // quantisation tables, so the quality is set after.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(pic.width) * 3);
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            const uint32_t p = pic.pixels[size_t(y) * pic.width + x];
            // Pixels are 0xRRGGBB and each cast keeps the low 8 bits: 0x123456 gives 0x12, 0x34,
            // 0x56.
            row[3 * x] = JSAMPLE(p >> 16);
            row[3 * x + 1] = JSAMPLE(p >> 8);
            row[3 * x + 2] = JSAMPLE(p);
        }
        // The library takes an array of row pointers; here it is an array of one.
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // Copied only after the finish call, which flushes the last bytes and sets the final buffer
    // and size. Destroying the compressor does not release this buffer.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

namespace {

// The sample data packs at a middle zlib level: a third of the time of the highest
// for pictures that are mostly flat colour; any level reads the same.
constexpr int kSampleLevel = 6;

// Packs each plane on its own according to `variant`: 1 is plain compression, 2 run-length
// packing, 3 an XOR delta followed by compression.
std::vector<uint8_t> FastCgf(const krw::Picture& pic, int variant) {
    std::vector<std::vector<uint8_t>> planes = krw::SplitPlanes(pic);
    for (std::vector<uint8_t>& plane : planes) {
        if (variant == 2) {
            plane = krw::RleEncode(plane.data(), plane.size());
            // Run-length planes are stored as they are, without a zlib pass on top.
            continue;
        }
        if (variant == 3) {  // XOR delta running over the whole plane
            // Starts again at 0 for each plane, so a plane can be decoded without its neighbours.
            // The bytes 5, 5, 7 become 5, 0, 2: flat runs turn into zeros, which pack well.
            uint8_t prev = 0;
            for (uint8_t& v : plane) {
                // The original value is kept before it is overwritten, because the next delta is
                // taken against it and not against the stored byte.
                const uint8_t cur = v;
                v = uint8_t(cur ^ prev);
                prev = cur;
            }
        }
        plane = krw::CompressBlock(plane.data(), plane.size(), variant == 1, kSampleLevel);
    }
    // The depth follows the alpha plane: 32 bits with it, 24 without. Width and height are cut to
    // 16 bits, so neither may exceed 65535.
    return krw::BuildCgfRaw(uint8_t(variant), pic.alpha.empty() ? 24 : 32, uint16_t(pic.width),
                            uint16_t(pic.height), planes);
}

// libpng calls this for each piece of output; the io pointer is the vector given to
// png_set_write_fn.
void PngWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
// The bytes are already in memory. It still has to be passed, since libpng would replace a null
// flush function by its stdio default, which takes the io pointer for a FILE.
void PngFlush(png_structp) {}

// RGB or RGBA, without row filters (flat pictures gain nothing from them).
std::vector<uint8_t> FastPng(const krw::Picture& pic) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this setjmp, which then takes the cleanup branch.
    // The null tests come first so that png_jmpbuf is not applied to a null pointer. RunJob reads
    // the empty result as a failed encoding.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    const bool alpha = !pic.alpha.empty();
    // The output function, header fields, filter and level all have to be set before
    // png_write_info sends the first bytes.
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(pic.width), png_uint_32(pic.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, kSampleLevel);
    png_write_info(png, info);
    // Rows are packed without padding: pixel x starts at byte 4 * x with alpha and 3 * x without.
    const int channels = alpha ? 4 : 3;
    std::vector<png_byte> row(size_t(pic.width) * channels);
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            const size_t i = size_t(y) * pic.width + x;
            const uint32_t p = pic.pixels[i];
            png_byte* o = &row[size_t(x) * channels];
            o[0] = png_byte(p >> 16);
            o[1] = png_byte(p >> 8);
            o[2] = png_byte(p);
            if (alpha) o[3] = pic.alpha[i];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

std::vector<uint8_t> EncodePicture(const krw::Picture& pic, PictureFormat format, std::vector<uint8_t>* mask) {
    // An empty mask afterwards means that no mask file is needed. CGF and PNG carry alpha inside;
    // BMP and JPEG hand it out through `mask`, and a caller passing null gets the colours alone.
    if (mask) mask->clear();
    switch (format) {
        case PictureFormat::Cgf1: return FastCgf(pic, 1);
        case PictureFormat::Cgf2: return FastCgf(pic, 2);
        case PictureFormat::Cgf3: return FastCgf(pic, 3);
        case PictureFormat::Png: return FastPng(pic);
        case PictureFormat::Bmp:
        case PictureFormat::Jpeg:
            if (mask && !pic.alpha.empty()) *mask = krw::BuildMask8(pic.width, pic.height, pic.alpha);
            return format == PictureFormat::Bmp ? krw::BuildBmp(pic) : EncodeJpeg(pic);
    }
    return {};
}

// ---------------------------------------------------------------- sound

std::vector<uint8_t> BuildToneWave(const Asset& a, int seed, bool chirp) {
    // Reads the sound options, synthesises 16-bit samples, converts them to the wanted format and
    // wraps them as a wave file. `chirp` selects an effect instead of a tune and shortens the
    // default length.
    ToneSpec spec;
    // Out-of-range options are pulled to the nearest limit and not refused: secs=60 gives 30
    // seconds, secs=0 gives 0.05.
    spec.seconds = std::clamp(a.Number("secs", chirp ? 0.4 : 2.0), 0.05, 30.0);
    spec.rate = uint32_t(std::clamp(a.Number("rate", 22050), 8000.0, 48000.0));
    spec.channels = a.Option("ch", "1") == "2" ? 2 : 1;
    spec.base = a.Number("base", 0);
    spec.seed = seed;
    const std::string fmt = a.Option("fmt", "pcm16");
    // Silence is a sample format word in the list, but a property of the tone here; below it is
    // stored as 8-bit PCM.
    spec.silent = fmt == "silent";
    std::vector<int16_t> samples = chirp ? MakeChirp(spec) : MakeTune(spec);

    // This path returns before the loop option is read, so an ADPCM file gets no loop point. The
    // size passed to the encoder grows with the channels: 512 for mono, 1024 for stereo.
    if (fmt == "ima") {
        krw::WaveSpec ws;
        ws.channels = uint16_t(spec.channels);
        ws.sampleRate = spec.rate;
        const std::vector<uint8_t> data =
            krw::EncodeImaAdpcm(samples, ws.channels, ws.sampleRate, uint16_t(512 * spec.channels), ws);
        return krw::BuildWave(ws, data);
    }
    krw::WaveSpec ws;
    ws.channels = uint16_t(spec.channels);
    ws.sampleRate = spec.rate;
    std::vector<uint8_t> data;
    if (fmt == "pcm8" || spec.silent) {
        ws.bitsPerSample = 8;
        data.resize(samples.size());
        // 8-bit wave samples are unsigned with silence at 128: 0 becomes 128, -32768 becomes 0 and
        // 32767 becomes 255.
        for (size_t i = 0; i < samples.size(); ++i) data[i] = uint8_t((samples[i] >> 8) + 128);
    } else {
        ws.bitsPerSample = 16;
        data.resize(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            // Low byte first, whatever the host's byte order. The sample -2 is 0xFFFE and gives
            // FE, FF.
            data[2 * i] = uint8_t(samples[i]);
            data[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
        }
    }
    // The value is in seconds. Zero is a real loop point, the start of the sound, so "no loop"
    // needs a negative default.
    const double loop = a.Number("loop", -1);
    if (loop < 0) return krw::BuildWave(ws, data);
    // The loop point is a file offset: find where the data starts with a note chunk
    // in place, then point the note at the frame.
    ws.note = 0;
    const std::vector<uint8_t> probe = krw::BuildWave(ws, data);
    // The first chunk follows the 12-byte RIFF header. Each chunk opens with a 4-byte name and a
    // 4-byte little-endian size.
    size_t dataStart = 12;
    while (dataStart + 8 <= probe.size() && std::string(probe.begin() + long(dataStart), probe.begin() + long(dataStart) + 4) != "data") {
        const uint32_t size = uint32_t(probe[dataStart + 4]) | uint32_t(probe[dataStart + 5]) << 8 |
                              uint32_t(probe[dataStart + 6]) << 16 | uint32_t(probe[dataStart + 7]) << 24;
        // Chunks are padded to an even length: one of 5 bytes moves the position by 8 + 5 + 1 =
        // 14.
        dataStart += 8 + size + (size & 1);
    }
    // Steps over the data chunk's own header to its first sample byte.
    dataStart += 8;
    const uint32_t frameBytes = uint32_t(spec.channels) * (ws.bitsPerSample / 8);
    // The time is cut to a whole frame before it is multiplied, so the offset cannot fall inside a
    // sample or between two channels. loop=0.5 at 22050 Hz in 16-bit mono is frame 11025, or 22050
    // bytes past dataStart.
    ws.note = uint32_t(dataStart + uint64_t(loop * spec.rate) * frameBytes);
    return krw::BuildWave(ws, data);
}

// Voices stay mono, the ToneSpec default; the channel, format and loop options that waves
// understand are not read here.
std::vector<uint8_t> BuildVoice(const Asset& a, int seed) {
    ToneSpec spec;
    spec.seconds = std::clamp(a.Number("secs", 1.0), 0.05, 30.0);
    spec.rate = uint32_t(std::clamp(a.Number("rate", 22050), 8000.0, 48000.0));
    spec.base = a.Number("base", 0);
    spec.seed = seed;
    const std::vector<int16_t> samples = MakeVoiceTone(spec);
    return krw::EncodeVoice(samples.data(), samples.size(), false, spec.rate);
}

// ---------------------------------------------------------------- lists

std::string CgFileName(const Asset& a) {
    // Day 3 is "day03.cgf" and CG 12 is "ev0012.cgf". The widths are minimums, so longer numbers
    // are written in full.
    char name[32];
    std::snprintf(name, sizeof name, a.kind == Kind::Day ? "day%02d.cgf" : "ev%04d.cgf", a.id);
    return name;
}

// Both the list of places CheckPlace accepts and the list of archive files written. Each one is
// written even when no asset goes into it.
std::vector<std::string> GameArchives(bool extended) {
    if (extended) return {"System", "Graphic", "Voice", "System2", "Graphic2", "Voice2", "Scenari2"};
    return {"System", "Graphic", "Voice", "Scenario"};
}

namespace {

std::string ScenarioArchive(bool extended) { return extended ? "Scenari2" : "Scenario"; }
std::string ScenarioTable(bool extended) { return extended ? "scenari2.tbl" : "scenario.tbl"; }

// Used for the table record and, with ".snr" added, for the archive entry. The two have to agree,
// so both take the name from here.
std::string ScenarioStem(int id) {
    char name[16];
    std::snprintf(name, sizeof name, "s%04d", id);
    return name;
}

// Looks up the listing, fills in its marks, assembles it and packs the records. Worker threads
// call this at the same time, so the shared listing is copied before it is edited.
bool CompileScenario(const Asset& a, bool extended, std::vector<uint8_t>* out, std::string* error) {
    const auto& listings = BuiltInScenarioListings();
    const auto it = listings.find(a.name);
    if (it == listings.end()) {
        *error = a.origin + ": no scenario listing " + a.name + " in tools/sample/scenarios";
        return false;
    }
    // A listing shared by several numbers: "{id}" stands for each one's number, and
    // "{KEY}" for the value of the line's option KEY=VALUE.
    std::string text = it->second;
    std::map<std::string, std::string> values = a.options;
    // Set after the options are copied, so the asset's own number wins over an option called "id".
    values["id"] = std::to_string(a.id);
    for (const auto& [key, value] : values) {
        const std::string mark = "{" + key + "}";
        // The search goes on behind the inserted value, so a value containing its own mark cannot
        // loop for ever. Keys are handled in sorted order, and a value may thus contain the mark
        // of a later key.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    std::vector<krw::ScenarioRecord> records;
    std::string why;
    if (!krw::AssembleScenario(text, &records, &why)) {
        *error = a.origin + ": " + a.name + ": " + why;
        return false;
    }
    // A listing can assemble without error and still hold nothing; that is refused here.
    if (records.empty()) {
        *error = a.origin + ": " + a.name + " has no commands";
        return false;
    }
    *out = krw::BuildScenario(records, extended ? krs::Game::Extended : krs::Game::Main);
    return true;
}

}  // namespace

// Names are lowered as RunJob does, so they match the archive entries. Mask bitmaps that go with
// BMP and JPEG pictures are not listed, since they depend on the format chosen during the build.
std::vector<PictureEntry> ListPictures(const std::vector<Asset>& assets, bool extended) {
    // The same files DrawAsset makes, without drawing them.
    std::vector<PictureEntry> out;
    for (const Asset& a : assets) {
        const bool alpha = a.Option("alpha") == "1";
        auto add = [&](const std::string& name, bool withAlpha) {
            out.push_back({a.where, Lower(name), a.width, a.height, withAlpha});
        };
        switch (a.kind) {
            case Kind::Picture: add(a.name, alpha); break;
            case Kind::Cg:
            case Kind::Day: add(CgFileName(a), alpha); break;
            case Kind::Button: {
                const std::string states = a.Option("states", "nsp");
                // The second character of each tag is its state letter. Hit masks are reported
                // without alpha even when the button has it.
                for (const char* tag : {"@n", "@s", "@p", "@m"})
                    if (states.find(tag[1]) != std::string::npos) add(Tagged(a.name, tag), alpha && tag[1] != 'm');
                break;
            }
            case Kind::Sheet:
                add(a.name, alpha);
                // Only the sheet that writes the mask lists it; one that names it with "shared"
                // adds nothing.
                if (!a.Option("mask").empty()) add(a.Option("mask"), false);
                break;
            default: break;
        }
    }
    (void)extended;
    return out;
}

// ---------------------------------------------------------------- the build

namespace {

// BuildGameFrom empties these folders before it writes, so a name added here is a folder whose old
// content is deleted.
std::vector<std::string> GameFolders(bool extended) {
    if (extended) return {"Music", "Music2", "Sound", "Sound2"};
    return {"Music", "Sound"};
}

bool CheckPlace(const Asset& a, bool extended, std::string* error) {
    // Music and effects are loose files in folders; everything else, tables included, lives in an
    // archive.
    const bool isFile = a.kind == Kind::Track || a.kind == Kind::Effect;
    const std::vector<std::string> allowed = isFile ? GameFolders(extended) : GameArchives(extended);
    if (std::find(allowed.begin(), allowed.end(), a.where) == allowed.end()) {
        *error = a.origin + ": \"" + a.where + "\" is not " + (isFile ? "a folder" : "an archive") + " of this game";
        return false;
    }
    if (a.kind == Kind::Scenario && (a.where != ScenarioArchive(extended) || a.table != ScenarioTable(extended))) {
        *error = a.origin + ": this game's scenarios go into " + ScenarioArchive(extended) + " through " +
                 ScenarioTable(extended);
        return false;
    }
    // Both sides have to agree: track 43 in Music fails, and so does track 42 in Music2.
    if (a.kind == Kind::Track && extended && (a.id >= 43) != (a.where == "Music2")) {
        *error = a.origin + ": the extended edition reads tracks 43 and up from Music2, the others from Music";
        return false;
    }
    return true;
}

// Runs on a worker thread and may change nothing but its own job. After an error the outputs made
// so far are dropped, because BuildGameFrom stops before gathering them.
void RunJob(Job& job, bool extended) {
    const Asset& a = *job.asset;
    switch (a.kind) {
        case Kind::Picture:
        case Kind::Button:
        case Kind::Sheet:
        case Kind::Cg:
        case Kind::Day:
            for (const Drawn& d : DrawAsset(a)) {
                // Masks bypass the chosen format, as a lossy one would blur their edges.
                PictureFormat f = d.lossless ? PictureFormat::Cgf1 : job.format;
                std::vector<uint8_t> mask;
                std::vector<uint8_t> bytes = EncodePicture(d.pic, f, &mask);
                if (bytes.empty()) {
                    job.error = a.origin + ": cannot encode " + d.name;
                    return;
                }
                // An empty folder marks an archive entry, an empty archive a loose file. The order
                // is the one in Output: archive, folder, name, bytes.
                job.outputs.push_back({a.where, "", Lower(d.name), std::move(bytes)});
                if (!mask.empty()) job.outputs.push_back({a.where, "", Lower(MaskNameOf(d.name)), std::move(mask)});
            }
            break;
        case Kind::Wipe: {
            char name[32];
            std::snprintf(name, sizeof name, "map_%02d.map", a.id);
            job.outputs.push_back(
                {a.where, "", name, krw::BuildWipeMap(kScreenW, kScreenH, WipePattern(a.id, kScreenW, kScreenH))});
            break;
        }
        case Kind::Track: {
            char name[32];
            std::snprintf(name, sizeof name, "track_%02d.wav", a.id);
            job.outputs.push_back({"", a.where, name, BuildToneWave(a, TrackSeed(a), false)});
            break;
        }
        case Kind::Effect:
            // The name keeps its case here, unlike the archive entries.
            job.outputs.push_back({"", a.where, a.name + ".wav", BuildToneWave(a, TrackSeed(a), true)});
            break;
        case Kind::Voice:
            job.outputs.push_back({a.where, "", Lower(a.name + ".vwf"), BuildVoice(a, TrackSeed(a))});
            break;
        case Kind::Scenario: {
            std::vector<uint8_t> bytes;
            // The message is written straight into the job, where BuildGameFrom looks for it after
            // the threads end.
            if (!CompileScenario(a, extended, &bytes, &job.error)) return;
            job.outputs.push_back({a.where, "", ScenarioStem(a.id) + ".snr", std::move(bytes)});
            break;
        }
        // Tables are assembled from the names of other assets in BuildGameFrom, which creates no
        // job for them.
        case Kind::Table:
            break;
    }
}

// Counts a file only once it is written. `stats` must not be null.
bool WriteFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes, GameStats* stats, std::string* error) {
    if (!krw::WriteBytes(path.string(), bytes)) {
        *error = "cannot write " + path.string();
        return false;
    }
    stats->files += 1;
    stats->bytes += bytes.size();
    return true;
}

}  // namespace

bool BuildGame(bool extended, const std::string& folder, GameStats* stats, std::string* error) {
    std::vector<Asset> assets;
    if (!GameAssets(extended, &assets, error)) return false;
    return BuildGameFrom(extended, assets, folder, stats, error);
}

bool BuildGameFrom(bool extended, const std::vector<Asset>& assets, const std::string& folder, GameStats* stats,
                   std::string* error) {
    // Stands in when the caller wants no figures, so the code below need not test the pointer.
    GameStats local;
    if (!stats) stats = &local;
    *stats = GameStats{};

    // Tables first: declarations, then the entries the pictures add.
    struct TableState {
        std::string archive;
        // Indexed by record number; an empty string is an unused record. Index 0 stays empty
        // because numbers start at 1.
        std::vector<std::string> names;
    };
    std::map<std::string, TableState> tables;
    // The map sorts by name, so this keeps the order of declaration for writing.
    std::vector<std::string> tableOrder;
    // A pass of its own, so that an asset may stand in the list before the table it belongs to.
    for (const Asset& a : assets) {
        if (!CheckPlace(a, extended, error)) return false;
        if (a.kind != Kind::Table) continue;
        if (tables.count(a.table)) {
            *error = a.origin + ": table " + a.table + " declared twice";
            return false;
        }
        tables[a.table].archive = a.where;
        // The count is a starting size, not a limit: a higher number makes the table grow below.
        tables[a.table].names.assign(size_t(std::atoi(a.Option("count").c_str())), "");
        tableOrder.push_back(a.table);
    }
    for (const Asset& a : assets) {
        if (a.kind != Kind::Cg && a.kind != Kind::Day && a.kind != Kind::Scenario) continue;
        const auto it = tables.find(a.table);
        if (it == tables.end()) {
            *error = a.origin + ": table " + a.table + " is not declared";
            return false;
        }
        // Numbers in cg2.tbl start again after 5000: picture 5001 is record 1.
        const int index = a.table == "cg2.tbl" ? a.id - 5000 : a.id;
        // Refuses record 0 and below, thus also picture 5000 in cg2.tbl. CG numbers from 5000 up
        // are refused in the ordinary picture tables; day.tbl and scenarios are exempt.
        if (index < 1 || (a.kind != Kind::Scenario && a.table != "cg2.tbl" && a.table != "day.tbl" && a.id >= 5000)) {
            *error = a.origin + ": id " + std::to_string(a.id) + " does not belong in " + a.table;
            return false;
        }
        std::vector<std::string>& names = it->second.names;
        // Record 12 needs 13 elements because of the unused first one.
        if (size_t(index) >= names.size()) names.resize(size_t(index) + 1);
        if (!names[size_t(index)].empty()) {
            *error = a.origin + ": id " + std::to_string(a.id) + " named twice";
            return false;
        }
        // Tables hold names without an extension, such as "ev0012" or "s0012".
        names[size_t(index)] = a.kind == Kind::Scenario ? ScenarioStem(a.id) : Stem(CgFileName(a));
    }

    // A shared mask is one another sheet of the same archive, size and cells writes.
    std::map<std::string, const Asset*> masks;
    for (const Asset& a : assets)
        if (a.kind == Kind::Sheet && !a.Option("mask").empty()) masks[a.where + "/" + Lower(a.Option("mask"))] = &a;
    for (const Asset& a : assets) {
        if (a.kind != Kind::Sheet || a.Option("shared").empty()) continue;
        const auto it = masks.find(a.where + "/" + Lower(a.Option("shared")));
        // A sheet may write a mask or borrow one, not both. The cell option is compared as text,
        // so the two sheets have to spell it alike.
        if (!a.Option("mask").empty() || it == masks.end() || it->second->width != a.width ||
            it->second->height != a.height || it->second->Option("cell") != a.Option("cell")) {
            *error = a.origin + ": shared=" + a.Option("shared") +
                     " must be the mask= of another sheet of the same archive, size and cells";
            return false;
        }
    }

    // Jobs, with the picture formats chosen in list order.
    std::vector<Job> jobs;
    // Moves on only for pictures left on "auto", so inserting one shifts the formats of those
    // after it. With three choices, a counter of 4 picks index 1.
    size_t cycle = 0;
    for (const Asset& a : assets) {
        if (a.kind == Kind::Table) continue;
        Job job;
        job.asset = &a;
        if (IsPictureKind(a.kind)) {
            const std::string fmt = a.Option("fmt", "auto");
            if (fmt == "auto") {
                // Eligible checks the length of the mask name, so it needs the name as written: a
                // button's files are two characters longer than its listed name. The other state
                // tags have the same length as "@n".
                const std::string anyName = a.kind == Kind::Button ? Tagged(a.name, "@n") : a.name.empty() ? CgFileName(a) : a.name;
                const std::vector<PictureFormat> choice = Eligible(a, extended, a.Option("alpha") == "1", anyName);
                job.format = choice[cycle++ % choice.size()];
            } else if (!ParsePictureFormat(fmt, &job.format) || (!extended && job.format == PictureFormat::Cgf3)) {
                *error = a.origin + ": format " + fmt + " is not readable by this game";
                return false;
            }
        }
        jobs.push_back(std::move(job));
    }
    // Each increment hands an index to exactly one worker. The job list must not grow from here
    // on, since the workers hold references into it.
    std::atomic<size_t> next{0};
    // hardware_concurrency may return 0 when the number is unknown; the outer max still gives one
    // worker.
    const unsigned workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (size_t i = next++; i < jobs.size(); i = next++) RunJob(jobs[i], extended);
        });
    // Waiting for every thread also makes its results visible here. Reading a job before this
    // would be a data race.
    for (std::thread& t : pool) t.join();
    // Scanned in list order, so the same faulty list reports the same error whichever thread
    // finished first.
    for (const Job& job : jobs)
        if (!job.error.empty()) {
            *error = job.error;
            return false;
        }

    // Gather the outputs per archive, in list order; refuse clashes and long names.
    std::map<std::string, krw::ArchiveWriter> archives;
    // Indexing creates an empty writer for each archive.
    for (const std::string& name : GameArchives(extended)) archives[name];
    for (const std::string& t : tableOrder) {
        std::vector<uint8_t> bytes;
        if (!krw::BuildTable(tables[t].names, bytes)) {
            *error = "a name of " + t + " is too long for its record";
            return false;
        }
        archives[tables[t].archive].Add(t, std::move(bytes));
    }
    // Archives check their own names for duplicates; loose files need this set, keyed by folder
    // and name.
    std::set<std::string> looseNames;
    for (Job& job : jobs)
        for (Output& o : job.outputs) {
            if (!o.archive.empty()) {
                krw::ArchiveWriter& w = archives[o.archive];
                // Applies to derived names too, so a mask bitmap clashing with another entry is
                // caught here.
                if (o.name.size() > kMaxEntryName || w.Contains(o.name)) {
                    *error = job.asset->origin + ": " + o.name +
                             (o.name.size() > kMaxEntryName ? " is longer than 23 bytes" : " is already in " + o.archive);
                    return false;
                }
                w.Add(o.name, std::move(o.bytes));
            } else if (!looseNames.insert(o.folder + "/" + o.name).second) {
                *error = job.asset->origin + ": " + o.folder + "/" + o.name + " is listed twice";
                return false;
            }
        }

    // Write: the owned folders are replaced, so nothing from an older list stays.
    std::error_code ec;
    const fs::path root(folder);
    fs::create_directories(root, ec);
    // The error code of the creation is not consulted; what counts is that the folder exists now.
    if (!fs::is_directory(root, ec)) {
        *error = "cannot create " + folder;
        return false;
    }
    for (const std::string& f : GameFolders(extended)) {
        fs::remove_all(root / f, ec);
        fs::create_directories(root / f, ec);
    }
    // Removes every ".arc" file directly in the folder, including ones whose names this edition
    // does not use.
    for (const fs::directory_entry& e : fs::directory_iterator(root, ec))
        if (e.is_regular_file() && e.path().extension() == ".arc") fs::remove(e.path(), ec);
    for (const std::string& name : GameArchives(extended)) {
        const krw::ArchiveWriter& w = archives[name];
        const std::vector<uint8_t> bytes = w.Build();
        if (!WriteFileBytes(root / (name + ".arc"), bytes, stats, error)) return false;
        stats->entries += w.Count();
    }
    // Archive outputs were moved into their writers above; the loose ones are what is left to
    // write.
    for (Job& job : jobs)
        for (const Output& o : job.outputs)
            if (o.archive.empty() && !WriteFileBytes(root / o.folder / o.name, o.bytes, stats, error)) return false;
    return true;
}

// The profile "complete" ends up as "complete.sav" in a folder of its edition, below the shared
// profile folder.
std::string ProfilePath(const std::string& root, bool extended, const std::string& profile) {
    return (fs::path(root) / kProfileFolder / (extended ? kExtendedFolder : kMainFolder) / (profile + ".sav")).string();
}

bool BuildProfiles(const std::string& root, std::string* error) {
    for (const bool extended : {true, false}) {
        const fs::path path = ProfilePath(root, extended, "complete");
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        // Needed by WriteFileBytes, but dropped afterwards: profiles do not count in the figures
        // of either game.
        GameStats stats;
        if (!WriteFileBytes(path, krw::BuildProfileFile(extended, krw::CompleteProfile(extended)), &stats, error))
            return false;
    }
    return true;
}

// Each step runs only if the one before succeeded, so *error holds the message of the first
// failure and the later parts are left as they were.
bool BuildAll(const std::string& root, std::string* error, GameStats* extended, GameStats* main) {
    return BuildGame(true, (fs::path(root) / kExtendedFolder).string(), extended, error) &&
           BuildGame(false, (fs::path(root) / kMainFolder).string(), main, error) && BuildProfiles(root, error);
}

}  // namespace krsample
