/*
 * Reads, checks and writes the rows of a data mapping, each pairing a source field path with a
 * target path and an optional initial value. Loading picks one mapping record, unpacks its path
 * lines into grid rows and then attaches the texts by each row's last path elements.
 * ValidateMappingRow sets a row's invalid mark from the stored field and member records;
 * ValidateDataMappingRows reports that mark together with faults between rows. Storing runs
 * neither check, adds all path records anew and deletes the former ones last. Loading and storing
 * hold table locks throughout, and their FindRecords calls run under them.
 */
#include "app/objectpages/phi/data_mapping_rows.h"

#include "app/objectpages/mapping_paths.h"

#include "app/objectpages/text_records.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

constexpr int32_t kDataMappingTable = 70;
constexpr int32_t kMappingPathTable = 71;
constexpr int32_t kMappingTextTable = 108;
constexpr int32_t kMappingFieldTable = 58;
// The highest offset read from a field record here, so a record longer than this also covers the
// type byte at 40 and the dimension at 113 to 116.
constexpr size_t kMappingFieldKindOffset = 121;
constexpr size_t kMappingFieldTypeOffset = 40;
constexpr size_t kFieldDimension = 113;
constexpr int32_t kMappingMemberTable = 59;
constexpr int32_t kMemberByStructure = 1;
constexpr size_t kMemberField = 8, kMemberDimension = 57;
constexpr size_t kMappingRecordBytes = 75;
constexpr size_t kMappingPathBytes = 79;
// Index numbers of the lookups, each belonging to its own table; index 0 finds a record by its own
// key, which stands at offset 0.
constexpr int32_t kMappingBySource = 2;
constexpr int32_t kMappingByTarget = 3;
constexpr int32_t kPathByMapping = 1;
// Offsets of the mapping record.
constexpr size_t kMapSource = 8, kMapTarget = 12, kMapNoRows = 60, kMapMode = 61, kMapGlobal = 62;
// Offsets of a path record.
constexpr size_t kPathMapping = 4, kPathRow = 8, kPathSide = 12, kPathPosition = 13, kPathField = 17,
                 kPathIndex = 57, kPathText = 61;

// Compares keys and indexes but not names, so a whole field (index -1) and one of its elements
// count as different targets. Two empty paths are equal, which is why the caller skips rows
// without a target first.
bool PathsEqual(const std::vector<MappingPathElement>& a, const std::vector<MappingPathElement>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].field != b[i].field || a[i].index != b[i].index) return false;
    }
    return true;
}

// Unlike UsedMappingRows this also counts a lone initial value, so a row holding nothing else is
// still noticed behind the used rows.
bool RowHasContent(const MappingGridRow& row) {
    return !row.source.empty() || !row.target.empty() || !row.initialValue.empty();
}

// The key and index of a path's last element; {0, -1} for no path.
std::pair<int32_t, int32_t> LastOfPath(const std::vector<MappingPathElement>& path) {
    // The pair for an empty path is only a filler; FindInitialValues tests for an empty path
    // separately before it trusts a match.
    return path.empty() ? std::make_pair(0, -1) : std::make_pair(path.back().field, path.back().index);
}

// The rows' initial values from the path records of every mapping between the two objects.
void FindInitialValues(const DataMappingImage& mapping, std::vector<MappingGridRow>& rows) {
    // Called while LoadDataMapping holds its locks on the mapping, path and text tables. It needs
    // the rows with their paths already filled, since a text is recognised by the row number and
    // the last path element.
    std::vector<std::vector<uint8_t>> candidates;
    int32_t target = mapping.targetObject;
    if (FindRecords(kDataMappingTable, kMappingByTarget, &target, candidates) != repo_status::Ok) return;
    std::vector<std::vector<uint8_t>> paths;
    for (const auto& m : candidates) {
        // The lookup goes by target alone, so mappings that start from another source object are
        // dropped here. Mode and target kind are not compared.
        if (bytes::load_i32(m.data(), kMapSource) != mapping.sourceObject) continue;
        int32_t id = bytes::load_i32(m.data(), 0);
        std::vector<std::vector<uint8_t>> part;
        if (FindRecords(kMappingPathTable, kPathByMapping, &id, part) == repo_status::Ok)
            paths.insert(paths.end(), part.begin(), part.end());
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        MappingGridRow& row = rows[r];
        const auto lastSource = LastOfPath(row.source), lastTarget = LastOfPath(row.target);
        for (const auto& p : paths) {
            const int32_t text = bytes::load_i32(p.data(), kPathText);
            // The row number in a path record is the grid index that StoreDataMapping wrote,
            // counted from 0, so it compares directly with r.
            if (text == 0 || bytes::load_i32(p.data(), kPathRow) != static_cast<int32_t>(r)) continue;
            const auto element = std::make_pair(bytes::load_i32(p.data(), kPathField), bytes::load_i32(p.data(), kPathIndex));
            // The side byte is 0 for source and 1 for target. A match on either side is enough, so
            // a row with only one path still finds its text.
            const bool onTarget = p[kPathSide] == 1 && !row.target.empty() && element == lastTarget;
            const bool onSource = p[kPathSide] == 0 && !row.source.empty() && element == lastSource;
            if (!onTarget && !onSource) continue;
            // The text id is taken only when the text could be read. The first matching path
            // record ends the search for this row either way.
            if (ReadTextRecord(text, row.initialValue) == 0) row.textId = text;
            break;
        }
    }
}

// A data field record (table 58); empty when the key names none.
std::vector<uint8_t> MappingFieldRecord(int32_t field) {
    std::vector<std::vector<uint8_t>> found;
    // The length test lets callers read the type, dimension and kind without checks of their own;
    // a shorter record is treated like one that was not found.
    if (field == 0 || !FindRecordsLocked(kMappingFieldTable, 0, field, found) || found.empty() ||
        found.front().size() <= kMappingFieldKindOffset)
        return {};
    return found.front();
}

// The member record (table 59) of `field` in the structure `parent`; empty when it is no member.
std::vector<uint8_t> MappingMemberRecord(int32_t parent, int32_t field) {
    std::vector<std::vector<uint8_t>> found;
    if (parent == 0 || !FindRecordsLocked(kMappingMemberTable, kMemberByStructure, parent, found)) return {};
    for (auto& m : found) {
        // A member needs at least 61 bytes, so that the four-byte dimension at 57 can be read. The
        // record is moved out because the list it came from ends with this call.
        if (m.size() >= kMemberDimension + 4 && bytes::load_i32(m.data(), kMemberField) == field) return std::move(m);
    }
    return {};
}

// The array dimension of `field` within `parent`: the member's own, or the field's when it is a
// system field, stands at the top level (parent 0) or is no member.
int32_t MappingDimension(int32_t parent, int32_t field) {
    const std::vector<uint8_t> record = MappingFieldRecord(field);
    if (record.empty()) return 0;
    // The same field can have different dimensions in different structures, so for kind 0 the
    // member record goes before the field's own dimension.
    if (parent != 0 && record[kMappingFieldKindOffset] == 0) {
        const std::vector<uint8_t> member = MappingMemberRecord(parent, field);
        if (!member.empty()) return bytes::load_i32(member.data(), kMemberDimension);
    }
    return bytes::load_i32(record.data(), kFieldDimension);
}

// A path breaks the structure rules: its first element is neither a system field nor a member of
// the side's structure, an element is no member of the one before it, or an index is out of range.
bool MappingPathBroken(const std::vector<MappingPathElement>& path, int32_t structure) {
    // The parent moves down the path with each element: the first is looked up in the side's
    // structure, the second in the first element's field, and so on. An empty path has nothing to
    // break and passes.
    int32_t parent = structure;
    for (size_t i = 0; i < path.size(); ++i) {
        const std::vector<uint8_t> record = MappingFieldRecord(path[i].field);
        if (record.empty()) return true;
        const bool systemField = record[kMappingFieldKindOffset] != 0;
        const bool member = !MappingMemberRecord(parent, path[i].field).empty();
        // Only the first element may be a system field instead of a member; from the second on,
        // membership is required whatever the kind.
        if (i == 0 ? !systemField && !member : !member) return true;
        // Index -1 takes the whole field and is not checked. With dimension 5 the indexes 0 to 4
        // pass and 5 fails; with dimension 0 no explicit index passes.
        if (path[i].index != -1 && (path[i].index < 0 || path[i].index >= MappingDimension(parent, path[i].field)))
            return true;
        parent = path[i].field;
    }
    return false;
}

// The array dimension a side moves: its last element's when taken whole, else 0.
int32_t MappingSideDimension(const std::vector<MappingPathElement>& path, int32_t structure) {
    // A single element such as index 3 of an array counts as 0, the same as a field with dimension
    // 0, so the two can be mapped to each other.
    if (path.empty() || path.back().index != -1) return 0;
    // The last element's parent is the element before it, or the side's structure when the path
    // has just one element.
    const int32_t parent = path.size() > 1 ? path[path.size() - 2].field : structure;
    return MappingDimension(parent, path.back().field);
}

}  // namespace

std::string JoinPathNames(const std::vector<MappingPathElement>& path) {
    std::string text;
    for (const MappingPathElement& element : path) {
        if (!text.empty()) text += '.';
        text += element.name;
    }
    return text;
}

void StripPathRoot(std::vector<MappingPathElement>& path) {
    // A path of one element is left alone, so stripping never empties a path and never turns a
    // used row into an unused one.
    if (path.size() < 2) return;
    std::vector<std::vector<uint8_t>> found;
    // When the root's record can't be read its kind is unknown, and the path stays unchanged.
    if (!FindRecordsLocked(kMappingFieldTable, 0, path.front().field, found) || found.empty() ||
        found.front().size() <= kMappingFieldKindOffset)
        return;
    const uint8_t kind = found.front()[kMappingFieldKindOffset];
    if (kind == 0 || kind == 2) path.erase(path.begin());
}

// Stops at the first gap. With paths in rows 0 and 1, only an initial value in row 2 and a path in
// row 3, the result is 2.
int32_t UsedMappingRows(const std::vector<MappingGridRow>& rows) {
    int32_t n = 0;
    while (n < static_cast<int32_t>(rows.size()) && (!rows[n].source.empty() || !rows[n].target.empty())) ++n;
    return n;
}

int32_t ValidateDataMappingRows(const std::vector<MappingGridRow>& rows, int32_t columns) {
    const int32_t used = UsedMappingRows(rows);
    // Anything filled from the first gap on is refused, because StoreDataMapping writes just the
    // used rows and would drop the rest.
    for (size_t i = static_cast<size_t>(used); i < rows.size(); ++i) {
        if (RowHasContent(rows[i])) return 117;
    }
    for (int32_t i = 0; i < used; ++i) {
        const MappingGridRow& row = rows[i];
        const bool hasValue = !row.initialValue.empty();
        // Relies on the mark left by LoadDataMapping or ValidateMappingRow; the paths are not
        // looked up again here.
        if (row.invalid) return 1189;
        if (row.source.empty() && !hasValue) return 1195;
        if (row.target.empty() && !hasValue) return 1195;
        if (columns == 4 && !row.source.empty() && hasValue && !row.target.empty()) return 1190;
        // A row without a target has nothing that could clash with a later row.
        if (row.target.empty()) continue;
        // Looks only at later rows, so each pair is compared once. If rows 0 and 2 share a target,
        // a source in row 0 and just a value in row 2 pass, while a source in both gives 60.
        for (int32_t j = i + 1; j < used; ++j) {
            const MappingGridRow& later = rows[j];
            if (!PathsEqual(row.target, later.target)) continue;
            const bool bothSources = !row.source.empty() && !later.source.empty();
            const bool bothValues = hasValue && !later.initialValue.empty();
            if (bothSources || bothValues) return 60;
        }
    }
    return 0;
}

int32_t LoadDataMapping(DataMappingImage& mapping, std::vector<MappingGridRow>& rows) {
    rows.clear();
    // The locks live until the function returns, so they also cover the lookups that
    // FindInitialValues makes at the end.
    RepoTableLock bySource(kDataMappingTable, kMappingBySource), byTarget(kDataMappingTable, kMappingByTarget);
    RepoTableLock paths(kMappingPathTable, kPathByMapping), texts(kMappingTextTable, 0);
    std::vector<std::vector<uint8_t>> found;
    int32_t source = mapping.sourceObject;
    if (bySource.failed() || paths.failed()) return repo_status::NotLoaded;
    if (FindRecords(kDataMappingTable, kMappingBySource, &source, found) != repo_status::Ok) found.clear();
    const std::vector<uint8_t>* chosen = nullptr;
    // There is no break, so a later match replaces an earlier one. The pointer refers into found,
    // which must not change while chosen is in use.
    for (const auto& m : found) {
        if (bytes::load_i32(m.data(), kMapTarget) == mapping.targetObject && m[kMapMode] == mapping.mode &&
            m[kMapGlobal] == mapping.globalTarget)
            chosen = &m;
    }
    if (!chosen) {
        mapping.id = 0;
        mapping.noRows = 1;
        return 0;
    }
    mapping.id = bytes::load_i32(chosen->data(), 0);
    mapping.noRows = (*chosen)[kMapNoRows];
    // The lines in line order, one grid row each, a line invalid when either path is not a chain of
    // structure members.
    HGLOBAL lines = 0;
    int32_t count = 0;
    BuildMappingPaths(mapping.id, &lines, &count);
    if (const auto* p = lines ? static_cast<const uint8_t*>(GlobalLock(lines)) : nullptr) {
        namespace mps = mapping_path_side;
        // Lines beyond the grid's 200 rows are not read, though count keeps its full value for the
        // release below.
        for (int32_t line = 0; line < count && line < kMappingGridRows; ++line) {
            MappingGridRow& row = rows.emplace_back();
            for (int32_t side = 0; side < 2; ++side) {
                const uint8_t* at = p + static_cast<size_t>(line) * mps::kRecordBytes + static_cast<size_t>(side) * mps::kSideBytes;
                // One bad side marks the whole row; the elements are still unpacked, so the row
                // keeps its paths.
                if (bytes::load_i32(at, mps::kValid) == 0) row.invalid = true;
                const int32_t fields = bytes::load_i32(at, mps::kCount);
                // Pairs and names are separate memory blocks whose handles are stored in the line
                // as 32-bit values. A side without fields has neither locked.
                const auto* pairs = fields > 0 ? static_cast<const uint8_t*>(GlobalLock(bytes::load_u32(at, mps::kPairs))) : nullptr;
                const auto* names = fields > 0 ? static_cast<const char*>(GlobalLock(bytes::load_u32(at, mps::kNames))) : nullptr;
                for (int32_t f = 0; pairs && names && f < fields; ++f) {
                    MappingPathElement element;
                    // Each pair takes 8 bytes, the field key and then the index, so the pair for f
                    // = 2 has its key at 16 and its index at 20.
                    element.field = bytes::load_i32(pairs, static_cast<size_t>(f) * 8);
                    element.index = bytes::load_i32(pairs, static_cast<size_t>(f) * 8 + 4);
                    const char* name = names + static_cast<size_t>(f) * mps::kNameBytes;
                    // The length is bounded by the slot size, so a name that fills its slot
                    // without a terminating zero does not run into the next one.
                    element.name.assign(name, strnlen(name, mps::kNameBytes));
                    (side == 0 ? row.source : row.target).push_back(std::move(element));
                }
                if (pairs) GlobalUnlock(bytes::load_u32(at, mps::kPairs));
                if (names) GlobalUnlock(bytes::load_u32(at, mps::kNames));
            }
        }
        GlobalUnlock(lines);
    }
    // Takes the full count rather than the number of rows read, and comes after every lock on the
    // blocks has been undone.
    FreeMappingPaths(lines, count);
    // Must follow the unpacking, since the texts are matched against the finished paths.
    FindInitialValues(mapping, rows);
    return 0;
}

int32_t StoreDataMapping(DataMappingImage& mapping, std::vector<MappingGridRow>& rows) {
    RepoTableLock mapByKey(kDataMappingTable, 0), mapBySource(kDataMappingTable, kMappingBySource),
        mapByTarget(kDataMappingTable, kMappingByTarget);
    RepoTableLock pathByKey(kMappingPathTable, 0), pathByMapping(kMappingPathTable, kPathByMapping);
    RepoTableLock textByKey(kMappingTextTable, 0);
    const int32_t used = UsedMappingRows(rows);
    mapping.noRows = used == 0 ? 1 : 0;

    std::vector<std::vector<uint8_t>> former;
    // The old path records are collected before any new one is added under the same mapping id.
    // Read later, the list would hold the new records too, and the clean-up would delete them.
    if (mapping.id != 0) {
        int32_t id = mapping.id;
        if (FindRecords(kMappingPathTable, kPathByMapping, &id, former) != repo_status::Ok) former.clear();
    }
    std::vector<uint8_t> record(kMappingRecordBytes, 0);
    const bool adding = mapping.id == 0;
    // A mapping with id 0 gets a new key and is added; otherwise its record is overwritten under
    // the key it has.
    const int32_t id = adding ? NextRepoKey(kDataMappingTable) : mapping.id;
    if (id == 0) return repo_status::NotLoaded;
    bytes::store_i32(record.data(), 0, id);
    bytes::store_i32(record.data(), kMapSource, mapping.sourceObject);
    bytes::store_i32(record.data(), kMapTarget, mapping.targetObject);
    record[kMapNoRows] = mapping.noRows;
    record[kMapMode] = mapping.mode;
    record[kMapGlobal] = mapping.globalTarget;
    int32_t status = WriteRepoRecord(adding ? repo_write::Add : repo_write::Update, kDataMappingTable, record.data());
    if (status != repo_status::Ok) return status;
    // The image takes the id only after the record was written, so a failed add leaves it at 0 and
    // the next attempt adds again.
    mapping.id = id;

    std::vector<std::vector<uint8_t>> written;
    for (int32_t r = 0; r < used && status == repo_status::Ok; ++r) {
        MappingGridRow& row = rows[r];
        for (uint8_t side = 0; side < 2 && status == repo_status::Ok; ++side) {
            const auto& path = side == 0 ? row.source : row.target;
            for (size_t position = 0; position < path.size(); ++position) {
                std::vector<uint8_t> p(kMappingPathBytes, 0);
                const int32_t key = NextRepoKey(kMappingPathTable);
                if (key == 0) {
                    status = repo_status::NotLoaded;
                    break;
                }
                bytes::store_i32(p.data(), 0, key);
                bytes::store_i32(p.data(), kPathMapping, id);
                // Row and position are stored explicitly, because path records carry no other
                // order; the row number is also what FindInitialValues matches on.
                bytes::store_i32(p.data(), kPathRow, r);
                p[kPathSide] = side;
                bytes::store_i32(p.data(), kPathPosition, static_cast<int32_t>(position));
                bytes::store_i32(p.data(), kPathField, path[position].field);
                bytes::store_i32(p.data(), kPathIndex, path[position].index);
                if (path[position].field == path.back().field) {
                    // The row's present text id is handed in and replaced by the result, so when
                    // the target path is written it starts from the id that the source path
                    // obtained.
                    row.textId = StoreTextRecord(row.initialValue.c_str(), row.textId);
                    bytes::store_i32(p.data(), kPathText, row.textId);
                }
                status = WriteRepoRecord(repo_write::Add, kMappingPathTable, p.data());
                if (status != repo_status::Ok) break;
                // Only records that were really added enter this list, so undoing a failed run
                // deletes exactly those.
                written.push_back(std::move(p));
            }
        }
    }
    // The former rows go only once the new ones are all written; after a failure the new ones go.
    const auto& dropped = status == repo_status::Ok ? former : written;
    for (const auto& p : dropped) {
        const int32_t dropStatus = WriteRepoRecord(repo_write::Delete, kMappingPathTable, p.data());
        // Keeps the first failure and goes on deleting, so one record that can't be removed does
        // not stop the others.
        if (status == repo_status::Ok && dropStatus != repo_status::Ok) status = dropStatus;
    }
    // After a failure the former texts stay, since former path records may still refer to them.
    if (status != repo_status::Ok) return status;
    // A former initial value that no row keeps goes with its rows.
    for (const auto& p : former) {
        const int32_t text = bytes::load_i32(p.data(), kPathText);
        // Texts are compared by id, not by content. If a former record named text 12 and a used
        // row still holds id 12, the text stays.
        const bool kept = std::any_of(rows.begin(), rows.begin() + used, [text](const MappingGridRow& row) { return row.textId == text; });
        if (text != 0 && !kept) DeleteTextRecord(text);
    }
    return status;
}

bool ValidateMappingRow(MappingGridRow& row, const MappingRowContext& context) {
    // Sets the mark and returns true in one step, so that the mark and the return value agree on
    // every exit.
    const auto invalid = [&row]() {
        row.invalid = true;
        return true;
    };
    // Cleared first, so a row that has been corrected loses its old mark, including one set while
    // loading.
    row.invalid = false;
    const int32_t lastTarget = row.target.empty() ? 0 : row.target.back().field;
    if (lastTarget == context.targetStructure) return invalid();
    const std::vector<uint8_t> sourceField = row.source.empty() ? std::vector<uint8_t>{} : MappingFieldRecord(row.source.back().field);
    const std::vector<uint8_t> targetField = row.target.empty() ? std::vector<uint8_t>{} : MappingFieldRecord(lastTarget);
    // The type bytes must agree when both paths are given. A target whose record is not found
    // skips this test but fails in MappingPathBroken below.
    if (!row.source.empty() && !targetField.empty() &&
        (sourceField.empty() || sourceField[kMappingFieldTypeOffset] != targetField[kMappingFieldTypeOffset]))
        return invalid();
    if (!row.source.empty() && row.source.back().field == context.sourceStructure) return invalid();
    if (MappingPathBroken(row.source, context.sourceStructure) || MappingPathBroken(row.target, context.targetStructure))
        return invalid();
    // An array taken whole needs a partner of the same dimension. A target of dimension 10 fails
    // against a source of dimension 5, and also against an empty source, which counts as 0.
    if (!row.target.empty() && MappingSideDimension(row.source, context.sourceStructure) !=
                                   MappingSideDimension(row.target, context.targetStructure))
        return invalid();
    // With 3 columns both paths are required; with 4, one side may be empty here, and
    // ValidateDataMappingRows then asks for an initial value in its place.
    if (context.columns == 3 && (row.source.empty() || row.target.empty())) return invalid();
    if (context.globalTarget && !context.processHasGlobalContainer) return invalid();
    // For two fields of type 4 an equal type byte is not enough; both must come down to the same
    // field key. A source of kind 5 under source structure 30 matches a target whose last field is
    // 30.
    if (!sourceField.empty() && !targetField.empty() && sourceField[kMappingFieldTypeOffset] == 4 &&
        targetField[kMappingFieldTypeOffset] == 4) {
        // A field of kind 5 stands for its side's structure.
        const int32_t from = sourceField[kMappingFieldKindOffset] == 5 ? context.sourceStructure : row.source.back().field;
        const int32_t to = targetField[kMappingFieldKindOffset] == 5 ? context.targetStructure : lastTarget;
        if (from != to) return invalid();
    }
    return false;
}
