// The view catalogue as the views read it: single-record reads of the view tables (views 33, view
// fields 34, field catalogue 31, joins 32, code lists 37), the comparable texts of typed field
// values and their widths, and the case-insensitive comparison every comparable text goes through.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace view_catalogue {
constexpr int32_t kViewBytes = 261;
constexpr int32_t kViewFieldBytes = 51;
constexpr int32_t kCatalogueFieldBytes = 52;
constexpr int32_t kJoinBytes = 20;
constexpr int32_t kCodeBytes = 32;
constexpr int32_t kCodeTextBytes = 27;
constexpr int32_t kJoinEntries = 15;
constexpr int32_t kJoinEntryBytes = 11;
constexpr int32_t kSortKeyBytes = 5;
}  // namespace view_catalogue

// "%03d" of a number: the number texts that key the catalogue.
std::string ThreeDigitText(int32_t number);

// The key of the catalogue's text indexes: each text's first three characters (up to its first zero)
// in a 4-byte slot, zero-filled, the slots laid end to end.
std::vector<char> ViewTextKey(std::initializer_list<std::string_view> parts);

// Single-record reads; 0, or the repository status (23 when nothing matched).
int32_t ReadViewDefinition(const char* viewNumber, uint8_t* out);
int32_t ReadViewField(const char* viewNumber, const char* fieldCode, uint8_t* out);
int32_t ReadCatalogueField(const char* tableNumber, const char* fieldCode, uint8_t* out);
int32_t ReadJoinRecord(const char* joinCode, uint8_t* out);
// The code-list key (three characters) of a view field of a coded kind: its join position picks the
// table of the view definition, that table's catalogue entry names the list; empty for none ("000")
// or when a record is missing.
std::string ViewFieldCodeListKey(const uint8_t* view, const uint8_t* field);
// Stores a whole view definition over the one with its number (update 202); the status.
int32_t StoreViewDefinition(const uint8_t* definition);

// Every record of a view table whose index field `field` equals `key` (of `keyBytes` bytes), in the
// order of the search; the status (0 with no record found is 23).
int32_t FindViewTableRecords(int32_t table, int32_t field, const void* key, int32_t keyBytes,
                             std::vector<std::vector<uint8_t>>& out);

// The code text (27 bytes and a zero) of a code in a code list; empty when either is missing.
void LookUpCodeText(const char* listKey, uint8_t code, char* out);

// The comparable text of a stored value of the field kind and length, zero-terminated, never
// longer than SortableTextWidth - 1 characters; empty for kinds without one.
void FormatSortableValue(int32_t kind, int32_t length, const void* value, char* out);
int32_t SortableTextWidth(int32_t kind, int32_t length);

// Case-insensitive comparison of code-page texts of at most `width` bytes (-1: up to the zero) by
// the program's own collation, whatever the machine's locale: <0, 0 or >0.
int32_t CompareComparableTexts(const char* a, const char* b, int32_t width = -1);
