// krdata sysfile / sysinfo: progress files. sysfile writes a system file through the
// writers; sysinfo reads a system file or a save slot through the engine's own
// decoder, so it shows what the games will see, and never changes the file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/GameData.h"
#include "engine/data/GameDataMain.h"
#include "platform/files.h"
#include "tools/krdata/command.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/system_profile.h"
#include "tools/writers/system_writer.h"

namespace {

// Far above the largest record file a writer makes.
constexpr size_t kMaxProgressFile = 1 << 20;

// The default case reads errno, so this has to be called straight after the failed read, before
// another library call can change it. EFBIG gets its own wording because the reader is given a
// size limit.
const char* Why(platform::fs::OpenStatus status) {
    switch (status) {
        case platform::fs::OpenStatus::Missing: return "no such file";
        case platform::fs::OpenStatus::NotRegular: return "not a regular file";
        case platform::fs::OpenStatus::Denied: return "permission denied";
        default: return errno == EFBIG ? "far too large for a progress file" : std::strerror(errno);
    }
}

}  // namespace

KRDATA_COMMAND(RunSysfile, "sysfile", "ext|main OUT [endings=LIST] [pflags=LIST] [cg=all|LIST] [read=all|LIST] [key=value...]",
               "writes a system file: the defaults changed by the words (LIST: 1-5,7 or all or none; "
               "the keys are those sysinfo prints)") {
    // Two words are required, which also makes args.begin() + 2 below a valid iterator; with
    // exactly two the range is empty and the defaults are written unchanged.
    if (args.size() < 2) return krdata::Usage("sysfile");
    bool extended = false;
    if (!krw::ParseGameWord(args[0], &extended)) return krdata::Fail("not a game: %s (ext or main)", args[0].c_str());
    SYSTEMDATA record = krw::DefaultSystemRecord();
    std::string error;
    // The words edit the default record in place, and the file is written only after all of them
    // were accepted. A bad word therefore leaves an existing OUT as it was.
    if (!krw::ApplyProfileWords(extended, krdata::Args(args.begin() + 2, args.end()), record, &error))
        return krdata::Fail("%s", error.c_str());
    if (!krw::WriteBytes(args[1], krw::BuildProfileFile(extended, record)))
        return krdata::Fail("cannot write %s: %s", args[1].c_str(), std::strerror(errno));
    return 0;
}

KRDATA_COMMAND(RunSysinfo, "sysinfo", "FILE",
               "prints what a system file or save slot holds, one key=value a line (either game)") {
    if (args.size() != 1) return krdata::Usage("sysinfo");
    std::vector<uint8_t> file;
    // The limit is 1 << 20 bytes, or 1,048,576, so a wrong path to some huge file is not loaded
    // whole.
    const platform::fs::OpenStatus status = platform::fs::ReadNativeRegularFile(args[0], file, kMaxProgressFile);
    if (status != platform::fs::OpenStatus::Ok) return krdata::Fail("cannot read %s: %s", args[0].c_str(), Why(status));

    // The magic tells the kind, the record's size the game: only one size decodes intact.
    std::vector<std::string> lines;
    const auto sys = std::make_unique<SYSTEMDATA>();
    const auto play = std::make_unique<PLAYDATA>();
    const auto mainPlay = std::make_unique<MAINPLAYDATA>();
    MAINSYSTEMDATA mainSys;
    // Each magic is tried with the extended record first and the main one second. A branch that
    // decodes fills lines, so lines still empty after the chain means that nothing matched.
    if (KRDecodeRecordFile(file.data(), file.size(), KR_SYSTEM_MAGIC, sys.get(), sizeof *sys, nullptr)) {
        lines = krw::DescribeSystem(true, *sys);
    } else if (KRDecodeRecordFile(file.data(), file.size(), KR_SYSTEM_MAGIC, &mainSys, sizeof mainSys, nullptr)) {
        *sys = krw::DefaultSystemRecord();  // what the main game keeps beside its file
        // The defaults have to be in place before unpacking: fields the main record does not carry
        // keep them, and DescribeSystem then works on one record type for both games.
        UnpackMainSystem(mainSys, *sys);
        lines = krw::DescribeSystem(false, *sys);
    } else if (KRDecodeRecordFile(file.data(), file.size(), KR_SAVE_MAGIC, play.get(), sizeof *play, nullptr)) {
        lines = krw::DescribePlay(true, *play);
    } else if (KRDecodeRecordFile(file.data(), file.size(), KR_SAVE_MAGIC, mainPlay.get(), sizeof *mainPlay, nullptr)) {
        // The main slot is converted to PLAYDATA too, so DescribePlay needs only its flag to tell
        // the games apart.
        UnpackMainPlay(*mainPlay, *play);
        lines = krw::DescribePlay(false, *play);
    }
    if (lines.empty()) {
        // The size test guards memcmp against files under four bytes. The magic alone separates a
        // damaged progress file from a file of another kind.
        const bool known = file.size() >= 4 && (std::memcmp(file.data(), "SYS\x1A", 4) == 0 ||
                                                std::memcmp(file.data(), "SAV\x1A", 4) == 0);
        return krdata::Fail("%s: %s", args[0].c_str(),
                            known ? "damaged (its block does not unpack to a record of either game, or its CRC is wrong)"
                                  : "not a system file or save slot (no SYS or SAV magic)");
    }
    // Escaping works on the whole line, so a newline inside a value prints as \x0a and cannot
    // start a second key=value line.
    for (const std::string& line : lines) std::printf("%s\n", krdata::Printable(line).c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
