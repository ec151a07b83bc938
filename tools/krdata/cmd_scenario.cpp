// krdata scenario build / list: compiled scenarios from and to their text listings.
// list reads through the engine's own reader, so it shows what the games will see.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/config/game_variant.h"
#include "engine/scenario/ScenarioFile.h"
#include "tools/krdata/command.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/scenario_listing.h"
#include "tools/writers/scenario_writer.h"

namespace {

// Returns false for a directory as well as for a missing file, and the error_code overload keeps a
// failed lookup from throwing. An empty file counts as read, so callers must deal with empty
// content themselves.
bool ReadWhole(const std::string& path, std::string* out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes *game only when the word is known, so the caller's default survives a refusal.
bool ParseGame(const std::string& word, krs::Game* game) {
    if (word == "ext") *game = krs::Game::Extended;
    else if (word == "main") *game = krs::Game::Main;
    else return false;
    return true;
}

int Build(const krdata::Args& args) {
    krs::Game game = krs::Game::Extended;
    // args[0] still holds the word "build", so input, output and game are args[1] to args[3]. The
    // size tests come before args[3] is touched; with three words Extended stands.
    if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && !ParseGame(args[3], &game)))
        return krdata::Usage("scenario");
    std::string listing;
    if (!ReadWhole(args[1], &listing)) return krdata::Fail("cannot read %s", args[1].c_str());
    std::vector<krw::ScenarioRecord> records;
    std::string error;
    if (!krw::AssembleScenario(listing, &records, &error)) return krdata::Fail("%s: %s", args[1].c_str(), error.c_str());
    // A listing can assemble without error and still hold no commands; it is refused here, before
    // the output path is touched.
    if (records.empty()) return krdata::Fail("%s: no commands", args[1].c_str());
    const std::vector<uint8_t> file = krw::BuildScenario(records, game);
    if (!krw::WriteBytes(args[2], file)) return krdata::Fail("cannot write %s", args[2].c_str());
    return 0;
}

int List(const krdata::Args& args) {
    std::vector<krs::Game> games = {krs::Game::Extended, krs::Game::Main};
    krs::Game chosen = krs::Game::Extended;
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && !ParseGame(args[2], &chosen)))
        return krdata::Usage("scenario");
    // A named game narrows the list to one try. Otherwise Extended is tried before Main, and the
    // first that loads the file is the one reported.
    if (args.size() == 3) games = {chosen};
    std::string bytes;
    if (!ReadWhole(args[1], &bytes)) return krdata::Fail("cannot read %s", args[1].c_str());
    // A file is readable with one game's transform only: try each in turn.
    for (krs::Game game : games) {
        // Lives for one pass of the loop, so loading, walking and disassembling the records all
        // happen with the same game selected.
        krs::ScopedGame scoped(game);
        CScenarioFile file;
        if (!file.LoadEntry(bytes.data(), bytes.size())) continue;
        std::vector<krw::ScenarioRecord> records;
        // The current record is taken before the reader advances: after a successful LoadEntry the
        // first record is already current, and a loop that called NextRecord first would drop it.
        do {
            const ScriptRecord& r = file.GetCurrentRecord();
            records.push_back({r.Opcode(), r.Jump(), r.A(), r.B(), r.C(), std::string(r.body)});
        } while (file.NextRecord());
        std::printf("# %s scenario, %zu records, %u bytes of commands\n",
                    game == krs::Game::Main ? "Selvanor" : "Selv_fun", records.size(), file.GetPlainSize());
        std::fputs(krw::DisassembleScenario(records).c_str(), stdout);
        // stdout is buffered, so a full disk may show up only at the flush; its result becomes the
        // exit code.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return krdata::Fail("%s is not a scenario either game reads (wrong magic, sizes, checksum or record chain)",
                        args[1].c_str());
}

}  // namespace

KRDATA_COMMAND(RunScenario, "scenario", "build IN.txt OUT.snr [ext|main] | list IN.snr [ext|main]",
               "compiles a scenario listing (UTF-8) for a game (ext by default), or prints one back") {
    if (args.empty()) return krdata::Usage("scenario");
    if (args[0] == "build") return Build(args);
    if (args[0] == "list") return List(args);
    return krdata::Usage("scenario");
}
