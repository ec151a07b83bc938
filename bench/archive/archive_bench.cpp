// Reading and uncompressing a 1 MB block: through the archive reader and the codec
// (CRC check included) against stdio and zlib's uncompress on the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/data/CompressCodec.h"
#include "engine/data/FileCtrlArc.h"
#include "platform/files.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/compress_writer.h"

namespace {

constexpr size_t kPlainSize = 1 << 20;
constexpr char kEntry[] = "bg01.cgf";

// A picture plane: smooth gradients with some noise, as the pictures are.
std::vector<uint8_t> PicturePlane() {
    // The fixed seed yields the same plane on each run, so the block keeps its compressed size and
    // timings stay comparable.
    std::mt19937 rng(42);
    std::vector<uint8_t> v(kPlainSize);
    for (size_t i = 0; i < v.size(); ++i) {
        const size_t x = i % 1024, y = i / 1024;
        // About one byte in eight gets noise of 0 to 15, and the sum wraps at 256: without noise,
        // x = 1023 and y = 1023 give 255 + 127 = 382, stored as 126.
        v[i] = static_cast<uint8_t>((x / 4 + y / 8 + (rng() % 8 == 0 ? rng() % 16 : 0)) & 0xFF);
    }
    return v;
}

struct Fixture {
    std::string dir;
    std::vector<uint8_t> block;
    uint32_t entryOffset = 0;
    CFileCtrlArc arc;
    FILE* plain = nullptr;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "krs-bench-arc-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so dir is taken from pattern after
        // the call.
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        block = krw::CompressBlock(PicturePlane());
        krw::ArchiveWriter writer;
        for (int i = 0; i < 40; ++i) writer.Add("other" + std::to_string(i) + ".cgf", std::vector<uint8_t>(100, 1));
        writer.Add(kEntry, block);
        if (!writer.WriteFile(dir + "/graphic.arc")) std::abort();
        // Where the block's bytes start: 8 bytes, 32 for each of the 41 entries and 4000 for the
        // fillers, so 8 + 1312 + 4000 = 5320. The fillers must stay ahead of kEntry, and their
        // number and size must agree with this sum.
        entryOffset = static_cast<uint32_t>(8 + 32 * writer.Count() + 40 * 100);
        const std::string here = platform::fs::GetCurrentDirectory();
        // The archive is bound by a bare name, so the current directory is switched around the
        // call and put back afterwards.
        platform::fs::SetCurrentDirectory(dir);
        if (!arc.SetArchive("Graphic")) std::abort();
        platform::fs::SetCurrentDirectory(here);
        plain = std::fopen((dir + "/graphic.arc").c_str(), "rb");
        if (!plain) std::abort();
    }
    ~Fixture() {
        std::fclose(plain);
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        std::filesystem::remove_all(dir, ec);
    }
};

// Built on the first call, which each benchmark makes before its loop, so the setup is not timed.
Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void ArchiveBlockOurs(benchmark::State& state) {
    Fixture& f = TheFixture();
    CCompressCodec codec;
    std::vector<uint8_t> packed(f.block.size()), out(kPlainSize);
    for (auto _ : state) {
        // Opening by name is part of each iteration, so the entry lookup is timed along with the
        // read.
        if (!f.arc.Open(kEntry, CFileCtrl::MODE_READ)) state.SkipWithError("open");
        const long n = f.arc.GetFileSize();
        if (!f.arc.Read(packed.data(), static_cast<size_t>(n))) state.SkipWithError("read");
        if (codec.Uncompress(packed.data(), n, out.data(), static_cast<long>(out.size())) != long(kPlainSize))
            state.SkipWithError("uncompress");
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the plain bytes, not the packed ones, so both sides report throughput for the same 1
    // MB.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPlainSize));
}

void ArchiveBlockRef(benchmark::State& state) {
    Fixture& f = TheFixture();
    std::vector<uint8_t> packed(f.block.size()), out(kPlainSize);
    for (auto _ : state) {
        std::fseek(f.plain, long(f.entryOffset), SEEK_SET);
        if (std::fread(packed.data(), 1, packed.size(), f.plain) != packed.size()) state.SkipWithError("read");
        // outLen carries the capacity in and the produced length out, so it must be set again
        // before each call.
        uLongf outLen = out.size();
        // The zlib stream starts four bytes into the block; this side skips those bytes without
        // looking at them.
        if (uncompress(out.data(), &outLen, packed.data() + 4, uLong(packed.size() - 4)) != Z_OK)
            state.SkipWithError("uncompress");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPlainSize));
}

void UncompressOurs(benchmark::State& state) {
    Fixture& f = TheFixture();
    CCompressCodec codec;
    std::vector<uint8_t> out(kPlainSize);
    for (auto _ : state) {
        if (codec.Uncompress(f.block.data(), long(f.block.size()), out.data(), long(out.size())) != long(kPlainSize))
            state.SkipWithError("uncompress");
        benchmark::DoNotOptimize(out.data());
    }
}

void UncompressRef(benchmark::State& state) {
    Fixture& f = TheFixture();
    std::vector<uint8_t> out(kPlainSize);
    for (auto _ : state) {
        uLongf outLen = out.size();
        if (uncompress(out.data(), &outLen, f.block.data() + 4, uLong(f.block.size() - 4)) != Z_OK)
            state.SkipWithError("uncompress");
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

// CompareReporter splits the name at its last slash to pair the two sides and prints the time as
// nanoseconds, so the unit must stay as it is.
BENCHMARK(ArchiveBlockOurs)->Name("archive_block_1mb/ours")->Unit(benchmark::kNanosecond);
BENCHMARK(ArchiveBlockRef)->Name("archive_block_1mb/ref")->Unit(benchmark::kNanosecond);
BENCHMARK(UncompressOurs)->Name("uncompress_1mb/ours")->Unit(benchmark::kNanosecond);
BENCHMARK(UncompressRef)->Name("uncompress_1mb/ref")->Unit(benchmark::kNanosecond);
