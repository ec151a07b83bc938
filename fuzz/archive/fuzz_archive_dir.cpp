// The input is an archive file: bind it, then open, seek in and read every entry.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/FileCtrlArc.h"
#include "fuzz/common/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzcommon::EnterScratchDir("krs-fuzz-arc")) return 0;
    // SetArchive below is given the name without ".arc". The stream is closed before that call, so
    // the buffered bytes are on disk when the archive is opened.
    FILE* fp = std::fopen("fuzz.arc", "wb");
    if (!fp) return 0;
    if (size) std::fwrite(data, 1, size, fp);
    std::fclose(fp);

    CFileCtrlArc arc;
    if (!arc.SetArchive("fuzz")) return 0;
    std::vector<uint8_t> buffer;
    // The cap bounds the work one input can cause, however many entries its directory claims.
    const uint32_t count = arc.GetEntryCount() < 64 ? arc.GetEntryCount() : 64;
    for (uint32_t i = 0; i < count; ++i) {
        const ARCFILEINFO* e = arc.GetEntry(i);
        if (!arc.Open(e->szName, CFileCtrl::MODE_READ)) continue;
        const long n = arc.GetFileSize();
        if (n < 0 || static_cast<uint64_t>(n) > size) __builtin_trap();  // checked against the file
        buffer.resize(static_cast<size_t>(n));
        // An empty entry is not read, so a zero result from Read counts as a failure only when
        // there were bytes to fetch.
        if (n > 0 && !arc.Read(buffer.data(), buffer.size())) __builtin_trap();  // inside the file
        // Results are ignored, since running the seeks is the point. An entry of 10 bytes gives
        // the offsets 5, -3 and 15.
        arc.Seek(n / 2, 0);
        arc.Seek(-3, 1);
        arc.Seek(n + 5, 2);
        char name[32];
        arc.GetFileName(name);
    }
    return 0;
}
