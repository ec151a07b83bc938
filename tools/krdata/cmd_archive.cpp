// krdata pack / list / extract: archives. list and extract read through the engine's
// own archive reader, so they show what the games will see.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/FileCtrlArc.h"
#include "platform/codepage.h"
#include "tools/krdata/command.h"
#include "tools/writers/archive_writer.h"

namespace fs = std::filesystem;

namespace {

// Takes the size first, reads exactly that many bytes, then peeks for the end of the file. A file
// that shrinks in between fails the read and one that grows fails the peek, so data never passes
// for a whole file when it is only part of one. An empty file succeeds with empty data.
bool ReadFile(const fs::path& path, std::vector<uint8_t>& data) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return false;
    data.resize(static_cast<size_t>(size));
    std::ifstream in(path, std::ios::binary);
    return in && in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())) &&
           in.peek() == std::char_traits<char>::eof();
}

}  // namespace

KRDATA_COMMAND(RunPack, "pack", "DIR OUT.arc", "packs every file of DIR (names lower-cased) into an archive") {
    if (args.size() != 2) return krdata::Usage("pack");
    const fs::path dir(args[0]);
    const fs::path out(args[1]);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return krdata::Fail("not a folder: %s", args[0].c_str());

    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file(ec)) continue;
        // equivalent compares the files themselves and not their spelling, so OUT is recognised
        // through another path to it. It needs both files to exist, hence the exists test first.
        if (fs::exists(out, ec) && fs::equivalent(e.path(), out, ec)) continue;  // an earlier OUT in DIR
        files.push_back(e.path());
    }
    // When the folder cannot be opened, the iterator starts at its end and the loop body never
    // runs. Without this check that would pack as an empty folder.
    if (ec) return krdata::Fail("cannot list %s: %s", args[0].c_str(), ec.message().c_str());
    // Entries go in order of their stored names, so the same folder always packs
    // to the same bytes.
    std::vector<std::pair<std::string, fs::path>> named;
    for (const fs::path& file : files) {
        const std::string utf8 = file.filename().string();
        const std::string engineName = krdata::ToEngineName(utf8);
        // Converting to the engine's encoding and back must give the same name; a character that
        // was lost on the way shows up as a difference.
        if (krdata::ToDisplayName(engineName) != utf8)
            return krdata::Fail("name has characters outside CP936: %s", utf8.c_str());
        const std::string name = platform::ToLower(engineName);
        // The limit counts bytes of the encoded name, so a Chinese character, two bytes in CP936,
        // uses up two.
        if (name.size() > CFileCtrlArc::MAX_ENTRY_NAME)
            return krdata::Fail("name longer than %zu bytes: %s", CFileCtrlArc::MAX_ENTRY_NAME, utf8.c_str());
        named.emplace_back(name, file);
    }
    // Pairs sort by name and then by path, which also fixes which of two clashing files comes
    // first.
    std::sort(named.begin(), named.end());

    krw::ArchiveWriter writer;
    unsigned long long total = 8;
    for (const auto& [name, file] : named) {
        if (writer.Contains(name))
            return krdata::Fail("two files have the name %s once lower-cased", krdata::ToDisplayName(name).c_str());
        std::vector<uint8_t> data;
        if (!ReadFile(file, data)) return krdata::Fail("cannot read %s", file.string().c_str());
        // Running size of the archive: files of 100 and 50 bytes give 8 + 32 + 100 + 32 + 50 =
        // 222. The sum is 64-bit, so it can go past the 32-bit limit and be caught before the
        // entry is added.
        total += 32 + data.size();
        if (total > 0xFFFFFFFFull) return krdata::Fail("archive would pass 4 GB");
        writer.Add(name, std::move(data));
    }
    // OUT is first touched here, after every file has been read, so an earlier failure leaves an
    // existing archive as it was.
    if (!writer.WriteFile(out.string())) return krdata::Fail("cannot write %s", args[1].c_str());
    return 0;
}

KRDATA_COMMAND(RunList, "list", "X.arc", "prints one line per entry: name and size") {
    if (args.size() != 1) return krdata::Usage("list");
    CFileCtrlArc arc;
    std::string error;
    if (!krdata::BindArchive(args[0], arc, &error)) return krdata::Fail("%s", error.c_str());
    for (uint32_t i = 0; i < arc.GetEntryCount(); ++i) {
        const ARCFILEINFO* e = arc.GetEntry(i);
        std::printf("%s %u\n", krdata::Printable(krdata::ToDisplayName(e->szName)).c_str(), e->dwSize);
    }
    // Output may still sit in the buffer; flushing here turns a failed write, such as a full disk,
    // into exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

KRDATA_COMMAND(RunExtract, "extract", "X.arc NAME OUT", "writes the entry NAME to the file OUT") {
    if (args.size() != 3) return krdata::Usage("extract");
    CFileCtrlArc arc;
    std::string error;
    if (!krdata::BindArchive(args[0], arc, &error)) return krdata::Fail("%s", error.c_str());
    const std::string name = krdata::ToEngineName(args[1]);
    if (!arc.Open(name.c_str(), CFileCtrl::MODE_READ))
        return krdata::Fail("no entry %s in %s", args[1].c_str(), args[0].c_str());
    const long size = arc.GetFileSize();
    std::vector<uint8_t> data(static_cast<size_t>(size));
    // An empty entry skips the read, because data() of an empty vector may be null, and goes on to
    // be written with no bytes.
    if (size > 0 && !arc.Read(data.data(), data.size()))
        return krdata::Fail("cannot read the entry %s", args[1].c_str());
    if (!krw::WriteBytes(args[2], data)) return krdata::Fail("cannot write %s", args[2].c_str());
    return 0;
}
