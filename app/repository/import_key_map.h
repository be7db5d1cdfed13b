// The state of an import of another organisation: the key map that pairs each source record with
// the target record it became (matched or added), the chosen source processes, the import-all
// choice and the remembered answer to the overwrite question. One import runs at a time; the state
// lives from the start of the import command to its end (ResetImportSession).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The code under which a table's keys are paired.
namespace key_map_code {
constexpr int32_t Currencies = 1;       // table 5
constexpr int32_t Calendars = 2;        // table 8
constexpr int32_t Resources = 3;        // table 3
constexpr int32_t OrgUnits = 4;         // table 2
constexpr int32_t Tasks = 5;            // table 10
constexpr int32_t PhiTypes = 6;         // table 11
constexpr int32_t Phis = 7;             // table 12
constexpr int32_t Decisions = 8;        // table 39
constexpr int32_t Choices = 9;          // table 47
constexpr int32_t Processes = 10;       // table 45
constexpr int32_t Bitmaps = 11;         // table 51
constexpr int32_t DataFields = 12;      // table 58
constexpr int32_t Employees = 14;       // table 26
constexpr int32_t Table68 = 15;
constexpr int32_t Attachments = 16;     // table 44
constexpr int32_t Procedures = 21;      // table 78
constexpr int32_t Table88 = 22;
constexpr int32_t Table92 = 23;
constexpr int32_t Table90 = 24;
constexpr int32_t Table95 = 25;
constexpr int32_t Table29 = 26;
constexpr int32_t Locations = 27;       // table 30
constexpr int32_t Table91 = 28;
// Table 6 keeps its records of each kind apart.
constexpr int32_t ClassificationsOfKind(int32_t kind) { return 50 + kind; }
}  // namespace key_map_code

struct KeyMapEntry {
    int32_t code = 0;
    int32_t oldKey = 0;
    int32_t newKey = 0;
    int32_t added = 0;   // 1 the import added the target record, 0 it matched an existing one
};

class ImportKeyMap {
public:
    // Adds the pairing unless the same four values are already in the map; true when it joined.
    bool add(int32_t code, int32_t oldKey, int32_t newKey, int32_t added);
    // 1 with the new key of the first entry of the code and old key; 0 with new key 0 when none.
    int32_t lookUp(int32_t code, int32_t oldKey, int32_t* newKey) const;
    // The added flag of the first entry of the code and old key; 0 when none.
    int32_t addedFlag(int32_t code, int32_t oldKey) const;
    // The entry at `index` (the adjusting pass walks the map while it grows).
    const KeyMapEntry& at(size_t index) const { return entries_[index]; }
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

private:
    std::vector<KeyMapEntry> entries_;
};

namespace overwrite_answer {
constexpr int32_t None = 0;
constexpr int32_t OverwriteAll = 407;
}  // namespace overwrite_answer

struct ImportSession {
    ImportKeyMap keyMap;
    std::string sourceFolder;          // ends with a separator
    std::string sourceFile;            // the source organisation file's name
    std::vector<int32_t> processes;    // the chosen source process ids
    bool importAll = false;
    int32_t rememberedAnswer = overwrite_answer::None;
    int32_t failure = 0;               // the status of the step that stopped the import, 0 none
    std::string failedStep;            // what that step did, for the message
    bool refused = false;              // a file name of the source was refused (and reported)
    // The source's tables, all read at the first need from one open of the source file (live
    // records, padding left out); a table that could not be read is empty.
    std::map<int32_t, std::vector<std::vector<uint8_t>>> sourceTables;
    bool sourceRead = false;           // sourceTables holds what the source file gave
};

ImportSession& Import();
void ResetImportSession();

// A 35-character name with "~" and the number behind its last non-blank character, the name cut
// so that the whole stays within the 35 characters.
std::string AppendNumberSuffix(const std::string& name, int32_t number);
