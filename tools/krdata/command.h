// Command registry of krdata. A command lives in its own cmd_*.cpp file:
//
//   KRDATA_COMMAND(RunPack, "pack", "DIR OUT.arc", "pack every file of DIR") {
//       if (args.size() != 2) return krdata::Usage("pack");
//       ...
//       return 0;
//   }
//
// `args` holds the words after the command's name. Refusals go to standard error
// (krdata::Fail) with a non-zero exit.
#pragma once

#include <string>
#include <vector>

class CFileCtrlArc;

namespace krdata {

using Args = std::vector<std::string>;
using CommandFn = int (*)(const Args& args);

struct Command {
    const char* name;
    const char* usage;    // the arguments, for the help text
    const char* summary;  // one line
    CommandFn run;
};

// Adds a command; a second command of the same name is a programming error and is
// reported when krdata starts.
bool Register(const Command& command);
// Every registered command, sorted by name.
std::vector<Command> Commands();

// Prints "krdata: <message>" to standard error and returns 1.
int Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints the command's usage line to standard error and returns 2.
int Usage(const char* name);

// Binds the engine's archive reader to an archive given by a native path (its base
// name at most 8 characters, ending in ".arc"). The reader keeps the file open; the
// current directory is the same afterwards. False with a reason in *error.
bool BindArchive(const std::string& nativePath, CFileCtrlArc& reader, std::string* error);

// Text for a terminal: control bytes (C0, DEL, and the C1 range U+0080..U+009F) and
// the backslash written as \xNN and \\, so a name can neither move the cursor nor
// forge an output line.
std::string Printable(const std::string& utf8);

// Engine names (CP936 bytes) from and to the command line's UTF-8.
std::string ToEngineName(const std::string& utf8);
std::string ToDisplayName(const std::string& engineName);

}  // namespace krdata

#define KRDATA_COMMAND(ident, name, usage, summary)                                              \
    static int ident(const ::krdata::Args& args);                                                 \
    [[maybe_unused]] static const bool ident##Registered = ::krdata::Register({name, usage, summary, &ident}); \
    static int ident(const ::krdata::Args& args)
