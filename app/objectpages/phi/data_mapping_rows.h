// The data mappings that the data mapping pages edit: one mapping (table 70) per source object,
// target object, mode and target kind, and per grid row the source and target field paths (table
// 71) with an optional initial value (a text record of table 108). The page keeps its rows in the
// form below; these routines check them, read them from the open process and write them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One element of a field path: a data field (table 58) and its array index, -1 for the whole field.
struct MappingPathElement {
    int32_t field = 0;
    int32_t index = -1;
    std::string name;  // the field's name, with "[n]" when an index is given
};

struct MappingGridRow {
    std::vector<MappingPathElement> source;
    std::vector<MappingPathElement> target;
    std::string initialValue;  // at most 254 characters
    int32_t textId = 0;        // the text record of the initial value, 0 none
    bool invalid = false;      // shown as "x"
};

// The mapping a page shows: the working image of its table-70 record.
struct DataMappingImage {
    int32_t id = 0;  // 0 while not stored
    int32_t sourceObject = 0;
    int32_t targetObject = 0;
    uint8_t noRows = 1;
    uint8_t mode = 0;          // 0 Loop, 1 Default
    uint8_t globalTarget = 0;  // 1 when the target is the process's global container
};

constexpr int32_t kMappingGridRows = 200;

// The display text of a path: its element names joined with ".".
std::string JoinPathNames(const std::vector<MappingPathElement>& path);
// A path of more than one element whose first element is a container structure (a data field of
// table 58 with kind byte 0 or 2) loses that first element, as the field tree hands the structure
// itself back as the root of every picked path.
void StripPathRoot(std::vector<MappingPathElement>& path);

// The number of rows in use: the index of the first row with neither a source nor a target path.
int32_t UsedMappingRows(const std::vector<MappingGridRow>& rows);
// The page check over the grid with 3 or 4 columns: 0, or the catalogue number of the first fault
// (117 a filled row after an empty one, 1189 a row marked invalid, 1190 with 4 columns a source, an
// initial value and a target together, 1195 a side without path or initial value, 60 two rows with
// the same target path and both a source or both an initial value).
int32_t ValidateDataMappingRows(const std::vector<MappingGridRow>& rows, int32_t columns);

// Reads the mapping from `mapping.sourceObject` to `mapping.targetObject` with the image's mode and
// target kind (the last of several wins) with its rows and their initial values into the image and
// `rows`. Without a stored mapping the image gets id 0 and no-rows flag 1 and `rows` is empty.
// 0, or the status of a failed read.
int32_t LoadDataMapping(DataMappingImage& mapping, std::vector<MappingGridRow>& rows);
// Writes the mapping and the used rows: the record is updated or added (its id then set in the
// image), with the no-rows flag 1 when no row is used; the rows' path records are added and only
// then the former ones deleted, so that a failed write leaves the stored rows as they were. The
// initial values go into text records whose ids the rows take. 0 or the first failing status.
int32_t StoreDataMapping(DataMappingImage& mapping, std::vector<MappingGridRow>& rows);

// What a row is checked against: the structures of the two sides, the grid's column count and
// whether the target is the process's global container (and whether the process has one).
struct MappingRowContext {
    int32_t sourceStructure = 0;
    int32_t targetStructure = 0;
    int32_t columns = 4;
    bool globalTarget = false;
    bool processHasGlobalContainer = true;
};
// Checks one row's paths against the two structures (data fields of table 58, their members in
// table 59, array dimensions, types) and sets its invalid mark; true when the row is invalid.
bool ValidateMappingRow(MappingGridRow& row, const MappingRowContext& context);
