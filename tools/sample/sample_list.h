// The declarative asset list of the sample data (tools/sample/assets/*.txt; the
// format is described at the top of common.txt). Parsing expands every range, so each
// Asset is one file or one table entry.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace krsample {

enum class Kind { Picture, Button, Sheet, Cg, Day, Table, Wipe, Track, Effect, Voice, Scenario };

struct Asset {
    Kind kind = Kind::Picture;
    std::string where;   // archive base name, or the folder of tracks and effects
    std::string name;    // file or entry name ("" for tables' declarations: see table); Scenario: the listing
    std::string table;   // Cg, Day, Table: the table's file name
    int id = 0;          // Cg, Day, Wipe, Track, Scenario: the number
    int width = 0, height = 0;
    std::map<std::string, std::string> options;
    std::string origin;  // "file:line", for messages

    std::string Option(const std::string& key, const std::string& fallback = "") const;
    double Number(const std::string& key, double fallback) const;
};

// Parses one list; false with "file:line: reason" in *error.
bool ParseList(const std::string& text, const std::string& fileName, std::vector<Asset>* out, std::string* error);

// The lists of a game, as built into the builder: common.txt, then extended.txt
// (extended edition) or main.txt (main game).
bool GameAssets(bool extended, std::vector<Asset>* out, std::string* error);

// The built-in list texts, by file name.
const std::map<std::string, std::string>& BuiltInLists();
// The built-in scenario listings (tools/sample/scenarios), by file name.
const std::map<std::string, std::string>& BuiltInScenarioListings();

}  // namespace krsample
