// The global container of a process: the named indexes over the members of its structure, as the
// "Global Container" tab builds them before they are stored. An index holds at most 16 fields whose
// sizes add up to less than 1020 bytes; an index named by nobody gets the next automatic number.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct ContainerIndexField {
    int32_t dataField = 0;
    std::string name;
    uint8_t type = 0;  // the data field's type (table 58, byte 40)
    bool bad = false;  // not a member of the chosen structure
};

struct ContainerIndex {
    int32_t id = 0;    // page-local
    std::string name;  // "GC_" and the name, or the automatic number, blank-padded to 18
    std::vector<ContainerIndexField> fields;
};

struct ContainerIndexList {
    std::vector<ContainerIndex> indexes;
    int32_t nextNumber = 0;  // the next automatic index name
    int32_t nextId = 0;
};

// Texts of the boxes the index routines answer with ("" when done).
namespace container_index_text {
inline constexpr const char* kNameRepeated = "Name repeated:\n add is canceled";
inline constexpr const char* kTooManyFields = "Can't add more fields\n An index can't contain more than 16 fields";
inline constexpr const char* kTooLarge = "Can't add more fields\n An index can't contain fields size more than 1022 byte";
inline constexpr const char* kSelectField = "You must select field to add to index";
inline constexpr const char* kSelectIndex = "You must select index to add fields in it";
}  // namespace container_index_text

// The bytes a field of the type takes in an index: 4 for Int, Float, Long and Cost, 0 for Struct
// and unknown types, 258 for the others.
int32_t ContainerFieldSize(uint8_t type);
// Adds an index named by the typed text (at most 15 characters taken, trimmed, in capitals); an
// empty text takes the next automatic number. `shown` receives what the name edit shows after
// the attempt (the automatic number, or the capitalised text when refused). "" when added
// (the new index last), else the box's text.
std::string AddContainerIndex(ContainerIndexList& list, const std::string& typed, std::string* shown);
// Adds the field to the index (its fields then sorted by name); "" when added, else the box's text.
std::string AddContainerIndexField(ContainerIndex& index, const ContainerIndexField& field);
// The automatic number raised above the stored index names that are numbers.
void NoteStoredContainerIndexName(ContainerIndexList& list, const std::string& storedName);
// The index's name as shown after "INDEX ": blanks trimmed.
std::string ContainerIndexShownName(const ContainerIndex& index);

// ---- The "Global Container" tab ("TABPATGC") of the process dialog ----

// The initial values grid's rows (200 of 272 bytes) and columns, cleared. 0, or 1 when memory runs
// out (the page is then not made).
int32_t PrepareGlobalContainerGrid(HWND host = 0);
// Registers the template, the tree pictures and the page with the object dialog host.
void RegisterGlobalContainerPage(HINSTANCE instance);
INT_PTR GlobalContainerDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The open page's indexes (tests drive the trees through them).
ContainerIndexList& GlobalContainerIndexes();
// Adds the member with the data field key to the index selected in the index tree, as a double
// click in the structure tree does; the box's text, or "".
std::string AddMemberToSelectedContainerIndex(HWND page, int32_t dataField);
