// krdata COMMAND ARGS...: the data tool's entry and its command registry.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/data/FileCtrlArc.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "tools/krdata/command.h"

namespace krdata {

namespace {

// Filled by the static initialisers that KRDATA_COMMAND creates, before main runs. Clashes are
// stored here because at that point there is no caller to report them to.
struct Registry {
    std::vector<Command> commands;
    std::vector<std::string> clashes;
};

// A function-local static is built on first use. Commands register from several source files,
// whose initialisation order is not fixed, so a plain global might not exist yet at the first
// Register.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

void PrintHelp(FILE* out) {
    std::fprintf(out, "usage: krdata COMMAND ARGS...\n");
    for (const Command& c : Commands()) std::fprintf(out, "  krdata %s %s\n      %s\n", c.name, c.usage, c.summary);
}

}  // namespace

// The first command of a name stays and later ones only leave a clash. The Command's pointers are
// stored, not the text behind them, so the strings must live as long as the program, as the
// macro's literals do.
bool Register(const Command& command) {
    Registry& r = TheRegistry();
    for (const Command& c : r.commands) {
        if (std::strcmp(c.name, command.name) == 0) {
            r.clashes.push_back(command.name);
            return false;
        }
    }
    r.commands.push_back(command);
    return true;
}

std::vector<Command> Commands() {
    std::vector<Command> sorted = TheRegistry().commands;
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    return sorted;
}

// The fixed return value lets a command refuse and exit in one statement: return Fail(...).
int Fail(const char* format, ...) {
    std::fputs("krdata: ", stderr);
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    return 1;
}

int Usage(const char* name) {
    for (const Command& c : TheRegistry().commands) {
        if (std::strcmp(c.name, name) == 0) {
            std::fprintf(stderr, "usage: krdata %s %s\n", c.name, c.usage);
            return 2;
        }
    }
    // Reached when the name is not registered; the caller still gets the usage exit code 2.
    std::fprintf(stderr, "usage: krdata %s ...\n", name);
    return 2;
}

std::string Printable(const std::string& utf8) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8.size());
    // Writes the high half of the byte, then the low half: 0x1B becomes \x1b.
    auto hex = [&](unsigned char c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    };
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            hex(c);
        } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            hex(c);  // U+0080..U+009F: C1 controls, both bytes shown
            // Advancing i here consumes the second byte of the pair: U+0085, bytes C2 85, prints
            // as \xc2\x85. A C2 followed by A0 or above is ordinary text and passes through.
            hex(static_cast<unsigned char>(utf8[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string ToEngineName(const std::string& utf8) { return platform::FromUtf8(utf8, platform::CodePage::CP936); }

std::string ToDisplayName(const std::string& engineName) {
    return platform::ToUtf8(engineName, platform::CodePage::CP936);
}

bool BindArchive(const std::string& nativePath, CFileCtrlArc& reader, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path path(nativePath);
    const std::string file = path.filename().string();
    const std::string ext = path.extension().string();
    if (platform::ToLower(ext) != ".arc") {
        *error = "not an archive name (NAME.arc): " + nativePath;
        return false;
    }
    // The length is measured after conversion to CP936, so it counts bytes, not characters: four
    // Chinese characters already take eight.
    const std::string base = ToEngineName(path.stem().string());
    if (base.empty() || base.size() > CFileCtrlArc::MAX_BASE_NAME) {
        *error = "an archive's base name has 1 to 8 characters: " + file;
        return false;
    }
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        *error = "no such archive: " + nativePath;
        return false;
    }
    // The reader binds a base name in the current directory.
    const std::string here = platform::fs::GetCurrentDirectory();
    const std::string dir = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    if (!platform::fs::SetCurrentDirectory(dir)) {
        *error = "cannot enter " + dir;
        return false;
    }
    // The result is kept rather than tested at once, so that the next line restores the working
    // directory whether or not the archive was bound. That directory belongs to the whole process,
    // and relative paths used later depend on it.
    const bool bound = reader.SetArchive(base.c_str()) != 0;
    platform::fs::SetCurrentDirectory(here);
    if (!bound) {
        *error = "not a readable archive (bad magic or damaged directory): " + nativePath;
        return false;
    }
    return true;
}

}  // namespace krdata

int main(int argc, char** argv) {
    const krdata::Registry& registry = krdata::TheRegistry();
    // All clashes are printed before the exit, and no command runs while one exists, since a name
    // would then be ambiguous.
    for (const std::string& name : registry.clashes) krdata::Fail("command \"%s\" is defined twice", name.c_str());
    if (!registry.clashes.empty()) return 1;
    if (argc < 2) {
        krdata::PrintHelp(stderr);
        return 2;
    }
    const std::string name = argv[1];
    // Tested before the registry, so a command registered as "help" could not be reached.
    // Requested help goes to stdout with exit code 0; help for a missing command goes to stderr
    // with 2.
    if (name == "help" || name == "--help" || name == "-h") {
        krdata::PrintHelp(stdout);
        return 0;
    }
    for (const krdata::Command& c : registry.commands) {
        // With no further words argv + 2 equals argv + argc, which gives the command an empty
        // list. Its return value becomes the exit code.
        if (name == c.name) return c.run(krdata::Args(argv + 2, argv + argc));
    }
    krdata::Fail("unknown command \"%s\" (krdata help lists them)", name.c_str());
    return 2;
}
