// Criteria sets of a view: loading them with the view's fields, the grid's cell commits and operand
// syntax, validation, and saving them back to table 38.
#include "app/tables/criteria_sets.h"

#include "app/base/code_list.h"
#include "app/base/code_page_text.h"
#include "app/base/typed_value_text.h"
#include "app/base/value_parsing.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_catalogue.h"
#include "platform/win32/bytes.h"
#include "shared/records/view_records.h"

#include <algorithm>
#include <cstring>

namespace {

namespace cs = records::criteria_set_record;
namespace vf = records::view_field_table;
namespace vd = records::view_definition;
namespace ft = records::font_table;

constexpr char kHeaderItem[] = "HHH";
constexpr int32_t kWithin = 6;

// Does the set number belong to the context's family?
bool InFamily(const CriteriaContext& c, const std::string& number) {
    // The numbers are compared as text, which matches their numeric order only while they have
    // three digits. NextFreeCriteriaNumber hands out 1 to 499 and 501 to 999, so it does not give
    // out 500, the one number both tests accept. The view's own set is kept out of the filters, so
    // loading and saving them leaves it alone.
    if (!c.filters) return number >= "500";
    return number <= "500" && number != c.ownSet;
}

// The answer is a position in c.fields, so it holds only once LoadCriteriaContext has sorted that
// list. -1 stands for a code the view does not have.
int32_t FieldIndexByCode(const CriteriaContext& c, const std::string& code) {
    for (size_t i = 0; i < c.fields.size(); ++i)
        if (c.fields[i].code == code) return static_cast<int32_t>(i);
    return -1;
}

int32_t FieldIndexByName(const CriteriaContext& c, const std::string& name) {
    for (size_t i = 0; i < c.fields.size(); ++i)
        if (c.fields[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// The code list of a coded view field, sorted by code text.
void ReadFieldCodes(const uint8_t* view, const uint8_t* field, CriteriaField& out) {
    out.codes = ReadCodeList(ViewFieldCodeListKey(view, field));
    // In a code entry the code byte is at 4 and its text starts at 5; OperandDisplayText relies on
    // the same layout.
    std::stable_sort(out.codes.begin(), out.codes.end(), [](const auto& a, const auto& b) {
        return CompareComparableTexts(reinterpret_cast<const char*>(a.data() + 5), reinterpret_cast<const char*>(b.data() + 5),
                                      view_catalogue::kCodeTextBytes) < 0;
    });
}

void ReadItemOperands(const CriteriaContext& c, const uint8_t* r, CriteriaOperands& o) {
    // The two operands lie one after the other: kind at 17 with its area from 18, then kind at 54
    // with its area from 55, up to the connector at 91. ItemRecord writes the same offsets.
    for (int k = 0; k < 2; ++k) {
        const size_t kindAt = k == 0 ? 17 : 54;
        o.kind[k] = r[kindAt];
        std::memcpy(o.area[k].data(), r + kindAt + 1, criteria::kOperandBytes);
        // Kind 1 refers to another field. The record names it by its four-character code, while
        // the rows work with positions, so the code is looked up here; the other kinds get -1.
        o.field[k] = o.kind[k] == 1 ? FieldIndexByCode(c, bytes::load_text(r, kindAt + 1, 4)) : -1;
    }
}

std::vector<uint8_t> HeaderRecord(const CriteriaContext& c, const CriteriaSetEntry& set) {
    // A header has the same size and the same first twelve bytes as an item record. Only "HHH"
    // where an item has its number tells them apart.
    std::vector<uint8_t> h(criteria::kRecordBytes, 0);
    bytes::store_text(h.data(), 0, 4, c.view);
    bytes::store_text(h.data(), 4, 4, set.number);
    bytes::store_text(h.data(), 8, 4, kHeaderItem);
    bytes::store_text(h.data(), 12, 36, set.name);
    bytes::store_i32(h.data(), 48, static_cast<int32_t>(set.items.size()));
    bytes::store_i32(h.data(), 52, c.filters ? 0 : set.styleId);
    return h;
}

std::vector<uint8_t> ItemRecord(const CriteriaContext& c, const CriteriaSetEntry& set, size_t index) {
    const CriteriaItem& item = set.items[index];
    std::vector<uint8_t> r(criteria::kRecordBytes, 0);
    bytes::store_text(r.data(), 0, 4, c.view);
    bytes::store_text(r.data(), 4, 4, set.number);
    // Items are numbered from 1 in list order, and this number is what LoadCriteriaContext sorts
    // by to restore the order.
    bytes::store_text(r.data(), 8, 4, ThreeDigitText(static_cast<int32_t>(index) + 1));
    if (item.field >= 0) bytes::store_text(r.data(), 12, 4, c.fields[static_cast<size_t>(item.field)].code);
    // The record takes the operator's code, not its list position. The max keeps an unset operator
    // (-1) from indexing in front of the list.
    r[16] = CriteriaOperators()[static_cast<size_t>(std::max(item.op, 0))].code;
    for (int k = 0; k < 2; ++k) {
        const size_t kindAt = k == 0 ? 17 : 54;
        r[kindAt] = item.operands.kind[k];
        std::memcpy(r.data() + kindAt + 1, item.operands.area[k].data(), criteria::kOperandBytes);
    }
    // A connector joins an item to the one after it, so the last item is stored with 0 whatever it
    // holds in memory.
    r[91] = index + 1 == set.items.size() ? 0 : item.connector;
    return r;
}

// The family's records of the view now in table 38.
std::vector<std::vector<uint8_t>> FamilyRecords(const CriteriaContext& c) {
    // Loading and saving both select through this function, so the records SaveCriteriaSets
    // replaces are chosen by the same rule as those that were loaded.
    std::vector<std::vector<uint8_t>> all, kept;
    const std::vector<char> key = ViewTextKey({c.view});
    FindViewTableRecords(cs::table.number, cs::view_number_index, key.data(), 4, all);
    for (auto& r : all)
        if (InFamily(c, bytes::load_text(r.data(), 4, 4))) kept.push_back(std::move(r));
    return kept;
}

// A value operand's stored form for the field: coded fields their code byte, typed fields their
// stored form, texts as typed.
bool ConvertValue(const CriteriaField& field, const std::string& text, std::array<uint8_t, criteria::kOperandBytes>& area) {
    // The parser gets a writable copy because it hands a coded value back in buffer[0]. At most
    // 127 characters are copied, so the last zero byte stays as the terminator.
    char buffer[128] = {};
    std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
    // Clearing first leaves zeros behind a short value, and an all-zero area when the conversion
    // fails.
    area.fill(0);
    if (field.kind == 99) {
        std::vector<uint8_t> list;
        // The parser takes the code entries as one continuous run with a count, so the separate
        // entries are joined first.
        for (const auto& code : field.codes) list.insert(list.end(), code.begin(), code.end());
        if (ParseValueByType(99, buffer, list.data(), static_cast<int32_t>(field.codes.size())) != 0) return false;
        area[0] = static_cast<uint8_t>(buffer[0]);
        return true;
    }
    // A stored size of 0 marks a kind without a typed form; its text goes into the area unchanged.
    if (StoredValueSize(field.kind) == 0) {
        bytes::store_text(area.data(), 0, criteria::kOperandBytes, text);
        return true;
    }
    uint8_t stored[64] = {};
    if (ParseValueByType(field.kind, buffer, stored, 0) != 0) return false;
    std::memcpy(area.data(), stored, static_cast<size_t>(std::min(StoredValueSize(field.kind), criteria::kOperandBytes)));
    return true;
}

// The first of the delimiters from `from` (a character boundary) that stands as a character of its
// own: the trail byte of a double-byte character may have a delimiter's value. npos when none.
size_t FindDelimiter(const std::string& text, const char* delimiters, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        // The trail byte is skipped together with its lead byte. A lead byte at the very end has
        // no partner and is tested like any other character.
        if (IsLeadByteOfActivePage(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        // strchr also finds the terminator of the delimiter list, so a zero byte in the text would
        // count as a match without the second test.
        if (std::strchr(delimiters, text[i]) != nullptr && text[i] != '\0') return i;
    }
    return std::string::npos;
}

// One operand from `at`; moves `at` past it. 0 or the message number.
int32_t ParseOneOperand(const CriteriaContext& c, const std::string& text, size_t& at, bool second, CriteriaOperands& o) {
    const int k = second ? 1 : 0;
    const char first = text[at];
    if (first == '"') {
        // Between quotes, commas and brackets are plain text. A '?' right after the closing quote
        // makes the operand kind 3 instead of 2: ParseOperandText then leaves it unconverted, and
        // OperandDisplayText writes it back with its quotes and '?'.
        const size_t close = text.size() < 2 ? std::string::npos : FindDelimiter(text, "\"", at + 1);
        if (close == std::string::npos) return 213;
        const std::string inside = text.substr(at + 1, close - at - 1);
        at = close + 1;
        if (at < text.size() && text[at] == '?') {
            o.kind[k] = 3;
            ++at;
        } else {
            o.kind[k] = 2;
        }
        bytes::store_text(o.area[k].data(), 0, criteria::kOperandBytes, inside);
    } else if (first == '[') {
        const size_t close = text.size() < 2 ? std::string::npos : FindDelimiter(text, "]", at + 1);
        if (close == std::string::npos) return 212;
        const int32_t field = FieldIndexByName(c, text.substr(at + 1, close - at - 1));
        if (field < 0) return 211;
        o.kind[k] = 1;
        o.field[k] = field;
        o.area[k].fill(0);
        // The code goes into the area because ItemRecord stores only kind and area; the index in
        // `field` is valid in memory only.
        bytes::store_text(o.area[k].data(), 0, 4, c.fields[static_cast<size_t>(field)].code);
        at = close + 1;
    } else {
        // The first operand ends at a comma, the second takes all that is left. In "5,9" the first
        // is "5" and `at` stops on the comma; in "5,9,1" the second becomes "9,1" and is refused
        // with 215 below.
        const size_t end = second ? text.size() : std::min(FindDelimiter(text, ",", at), text.size());
        const std::string plain = text.substr(at, end - at);
        if (FindDelimiter(plain, "\"[]", 0) != std::string::npos) return 214;
        if (FindDelimiter(plain, ",", 0) != std::string::npos) return 215;
        o.kind[k] = 2;
        bytes::store_text(o.area[k].data(), 0, criteria::kOperandBytes, plain);
        at = end;
    }
    // Catches text after the closing quote or bracket of the second operand. After the first
    // operand, the caller examines the rest.
    if (second && at < text.size()) return 215;
    return 0;
}

}  // namespace

// Rows and items hold a position in this list, records hold the code in front: "=" is position 3
// but code 1. The list may be reordered without touching stored sets, but a code must keep its
// meaning. The last number is how many operands the operator takes.
const std::vector<CriteriaOperator>& CriteriaOperators() {
    static const std::vector<CriteriaOperator> list = {
        {7, "!=", 1}, {4, "<", 1}, {5, "<=", 1}, {1, "=", 1}, {2, ">", 1}, {3, ">=", 1}, {6, "Within", 2},
    };
    return list;
}

int32_t CriteriaOperatorIndex(uint8_t code) {
    const auto& list = CriteriaOperators();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].code == code) return static_cast<int32_t>(i);
    // An unknown code answers 0, so a loaded item always has an operator that can index the list.
    return 0;
}

// Sorting changes the positions of the sets, so an index held from before may point to another
// set; ApplyCriteriaSet finds its set again by number.
void SortCriteriaSets(CriteriaContext& context) {
    std::stable_sort(context.sets.begin(), context.sets.end(), [](const CriteriaSetEntry& a, const CriteriaSetEntry& b) {
        return CompareComparableTexts(a.name.c_str(), b.name.c_str(), 36) < 0;
    });
}

int32_t LoadCriteriaContext(const char* viewNumber, bool filters, CriteriaContext& context) {
    // Everything from an earlier load is dropped, the grid rows included. The order below matters:
    // the own set must be known before FamilyRecords filters by it, and the fields before the
    // items that refer to them.
    context = CriteriaContext{};
    context.filters = filters;
    context.view = bytes::load_text(viewNumber, 0, 4);
    uint8_t view[view_catalogue::kViewBytes] = {};
    if (ReadViewDefinition(context.view.c_str(), view) != 0) return 1;
    context.ownSet = bytes::load_text(view, vd::criteria_set.offset, 4);
    std::vector<std::vector<uint8_t>> fields;
    const std::vector<char> key = ViewTextKey({context.view});
    if (FindViewTableRecords(vf::table.number, vf::view_number_index, key.data(), 4, fields) != 0) return 1;
    for (const auto& r : fields) {
        CriteriaField f;
        f.name = bytes::load_text(r.data(), vf::display_name.offset, 31);
        f.code = bytes::load_text(r.data(), vf::field_code.offset, 4);
        f.kind = r[vf::field_kind.offset];
        if (f.kind == 99) ReadFieldCodes(view, r.data(), f);
        context.fields.push_back(std::move(f));
    }
    // This must be finished before any item is read, because items keep positions in the sorted
    // list.
    std::stable_sort(context.fields.begin(), context.fields.end(), [](const CriteriaField& a, const CriteriaField& b) {
        return CompareComparableTexts(a.name.c_str(), b.name.c_str(), 31) < 0;
    });
    auto sets = FamilyRecords(context);
    // Sorting by item number alone mixes the sets, but keeps the items of each set in order.
    // Digits come before "HHH", so a set's items arrive before its header.
    std::stable_sort(sets.begin(), sets.end(),
                     [](const auto& a, const auto& b) { return bytes::load_text(a.data(), 8, 4) < bytes::load_text(b.data(), 8, 4); });
    for (const auto& r : sets) {
        const std::string number = bytes::load_text(r.data(), 4, 4);
        auto entry = std::find_if(context.sets.begin(), context.sets.end(), [&](const auto& s) { return s.number == number; });
        // The first record of a number creates its entry, which is often an item; name and style
        // follow when the header comes.
        if (entry == context.sets.end()) {
            context.sets.push_back(CriteriaSetEntry{});
            entry = context.sets.end() - 1;
            entry->number = number;
        }
        if (bytes::load_text(r.data(), 8, 4) == kHeaderItem) {
            entry->name = bytes::load_text(r.data(), 12, 36);
            entry->styleId = filters ? 0 : bytes::load_i32(r.data(), 52);
            continue;
        }
        CriteriaItem item;
        item.field = FieldIndexByCode(context, bytes::load_text(r.data(), 12, 4));
        item.op = CriteriaOperatorIndex(r[16]);
        ReadItemOperands(context, r.data(), item.operands);
        item.connector = r[91];
        entry->items.push_back(item);
    }
    SortCriteriaSets(context);
    return 0;
}

int32_t ParseOperandText(const CriteriaContext& c, const CriteriaRow& row, const std::string& text, CriteriaOperands& out) {
    out = CriteriaOperands{};
    if (text.empty()) return 0;
    // The value's stored form depends on the row's field, so operands cannot be read before a
    // field is chosen.
    if (row.field < 0) return 211;
    size_t at = 0;
    if (const int32_t r = ParseOneOperand(c, text, at, false, out); r != 0) return r;
    // What is left must be a comma and a second operand, which one-operand operators refuse with
    // 215. "5," under "Within" stops at position 1 of 2 and answers 216. With no operator chosen
    // yet (-1) two operands are let through, and ValidateCriteriaSet checks them against the
    // operator later.
    if (at < text.size()) {
        if (row.op >= 0 && CriteriaOperators()[static_cast<size_t>(row.op)].operands == 1) return 215;
        if (text[at] != ',') return 215;
        if (at + 1 == text.size()) return 216;
        ++at;
        if (const int32_t r = ParseOneOperand(c, text, at, true, out); r != 0) return r;
    }
    const CriteriaField& field = c.fields[static_cast<size_t>(row.field)];
    // Only values (kind 2) are converted; field references and kind 3 keep their text. The text is
    // loaded into a string of its own before ConvertValue clears the area it came from.
    for (int k = 0; k < 2; ++k) {
        if (out.kind[k] != 2) continue;
        if (!ConvertValue(field, bytes::load_text(out.area[k].data(), 0, criteria::kOperandBytes), out.area[k])) return 211;
    }
    return 0;
}

// Columns 0 to 3 are field, operator, operands and connector. A row or column outside the grid
// answers 0 and changes nothing; a blank field or operator cell leaves the earlier choice in
// place.
int32_t CommitCriteriaCell(CriteriaContext& c, int32_t index, int32_t column, const std::string& text) {
    if (index < 0 || index >= static_cast<int32_t>(c.rows.size())) return 0;
    CriteriaRow& row = c.rows[static_cast<size_t>(index)];
    const std::string trimmed = TrimmedText(text);
    switch (column) {
    case 0:
        if (trimmed.empty()) return 0;
        // An unknown name also takes the row's field away, and rows without a field are passed
        // over by the validation and by CriteriaItemsFromRows.
        row.field = FieldIndexByName(c, text);
        return row.field < 0 ? 211 : 0;
    case 1: {
        if (trimmed.empty()) return 0;
        const auto& list = CriteriaOperators();
        for (size_t i = 0; i < list.size(); ++i)
            if (trimmed == list[i].text) {
                row.op = static_cast<int32_t>(i);
                return 0;
            }
        return 218;
    }
    case 2: {
        row.operandText = text.substr(0, criteria::kOperandTextChars);
        if (row.operandText.empty()) return 0;
        // Parsing goes into a local, so a text that fails halfway does not leave half an operand
        // pair in the row.
        CriteriaOperands parsed;
        const int32_t result = ParseOperandText(c, row, row.operandText, parsed);
        if (result == 0) row.operands = parsed;
        return result;
    }
    case 3:
        // Cleared first, so an unknown word answers 217 with the connector at 0. 1 is OR, 2 is
        // AND.
        row.connector = 0;
        if (trimmed.empty()) return 0;
        if (trimmed == "OR") row.connector = 1;
        else if (trimmed == "AND") row.connector = 2;
        else return 217;
        return 0;
    default: return 0;
    }
}

// Turns stored operands back into the syntax ParseOperandText reads: brackets around a field name,
// quotes and '?' for kind 3, plain text for values.
std::string OperandDisplayText(const CriteriaContext& c, int32_t fieldIndex, const CriteriaOperands& o) {
    std::string out;
    for (int k = 0; k < 2; ++k) {
        if (o.kind[k] == 0) continue;
        std::string part;
        const std::string areaText = bytes::load_text(o.area[k].data(), 0, criteria::kOperandBytes);
        if (o.kind[k] == 1) {
            // Falls back to the code in the area when no position is known; a field the view lacks
            // shows as "[]".
            const int32_t f = o.field[k] >= 0 ? o.field[k] : FieldIndexByCode(c, areaText);
            part = "[" + (f >= 0 ? c.fields[static_cast<size_t>(f)].name : std::string()) + "]";
        } else if (o.kind[k] == 3) {
            part = "\"" + areaText + "\"?";
        } else if (fieldIndex >= 0) {
            const CriteriaField& field = c.fields[static_cast<size_t>(fieldIndex)];
            if (field.kind == 99) {
                // The area holds just the code byte, so the text is taken from the field's code
                // list; a code not in the list leaves the part empty.
                for (const auto& code : field.codes)
                    if (code[4] == o.area[k][0]) part = TrimmedText(bytes::load_text(code.data(), 5, 27));
            } else if (StoredValueSize(field.kind) == 0) {
                part = areaText;
            } else {
                char text[128] = {};
                FormatTypedValue(field.kind, o.area[k].data(), text, criteria::kOperandBytes);
                part = TrimmedText(text);
            }
        }
        // The comma belongs to the second operand, so the values 5 and 9 read "5,9" and a single 5
        // has no comma.
        out += k == 1 ? "," + part : part;
    }
    return out;
}

void ClearCriteriaRows(CriteriaContext& c) { c.rows.assign(criteria::kGridRows, CriteriaRow{}); }

void LoadCriteriaRows(CriteriaContext& c, const CriteriaSetEntry& set) {
    ClearCriteriaRows(c);
    for (size_t i = 0; i < set.items.size() && i < c.rows.size(); ++i) {
        CriteriaRow& row = c.rows[i];
        const CriteriaItem& item = set.items[i];
        row.field = item.field;
        row.op = item.op;
        row.connector = item.connector;
        row.operands = item.operands;
        row.operandText = OperandDisplayText(c, item.field, item.operands).substr(0, criteria::kOperandTextChars);
    }
}

// `updating` is the position of the set being changed, which may keep its own name; -1 compares
// the name with all sets. The check also edits the rows: unfinished ones lose their field and
// connectors without a following row are cleared.
int32_t ValidateCriteriaSet(CriteriaContext& c, const std::string& name, int32_t updating) {
    const std::string trimmed = TrimmedText(name);
    if (trimmed.empty()) return c.filters ? 206 : 202;
    for (size_t i = 0; i < c.sets.size(); ++i)
        if (static_cast<int32_t>(i) != updating && TrimmedText(c.sets[i].name) == trimmed) return c.filters ? 207 : 205;
    // A field without an operator counts as an unfinished row and is dropped. This has to run
    // before the next loop, which indexes the operator list with row.op and must not meet -1.
    for (CriteriaRow& row : c.rows)
        if (row.field >= 0 && row.op < 0) row.field = -1;
    for (const CriteriaRow& row : c.rows) {
        if (row.field < 0) continue;
        const bool within = CriteriaOperators()[static_cast<size_t>(row.op)].code == kWithin;
        // "Within" needs both ends of its range, every other operator must leave the second
        // operand empty.
        if (within && (row.operands.kind[0] == 0 || row.operands.kind[1] == 0)) return 204;
        if (!within && row.operands.kind[1] != 0) return c.filters ? 207 : 205;
    }
    // With rows 0 and 1 filled and row 2 empty, row 0 keeps its connector and row 1 loses it. The
    // last grid row has no next one and is not visited; CriteriaItemsFromRows clears the connector
    // of the last item.
    for (size_t i = 0; i + 1 < c.rows.size(); ++i)
        if (c.rows[i + 1].field < 0) c.rows[i].connector = 0;
    return 0;
}

std::vector<CriteriaItem> CriteriaItemsFromRows(const CriteriaContext& c) {
    std::vector<CriteriaItem> items;
    // Rows without a field or an operator are left out, which closes gaps, so the item numbers
    // written later run on without a break.
    for (const CriteriaRow& row : c.rows) {
        if (row.field < 0 || row.op < 0) continue;
        items.push_back({row.field, row.op, row.operands, row.connector});
    }
    if (!items.empty()) items.back().connector = 0;
    return items;
}

std::string NextFreeCriteriaNumber(const CriteriaContext& c) {
    const int32_t first = c.filters ? 1 : 501;
    const int32_t last = c.filters ? 499 : 999;
    // Takes the lowest free number, so the number of a deleted set is used again: with 501 and 503
    // taken the answer is 502. The answer is empty when the range is full.
    for (int32_t n = first; n <= last; ++n) {
        const std::string text = ThreeDigitText(n);
        // InFamily keeps the view's own set out of c.sets, so the search below would not see its
        // number as taken.
        if (c.filters && text == c.ownSet) continue;
        if (std::none_of(c.sets.begin(), c.sets.end(), [&](const CriteriaSetEntry& s) { return s.number == text; })) return text;
    }
    return {};
}

int32_t SaveCriteriaSets(const CriteriaContext& c) {
    // Collected before anything is added, since the same search would afterwards find the new
    // records as well.
    const auto old = FamilyRecords(c);
    std::vector<std::vector<uint8_t>> fresh;
    for (const CriteriaSetEntry& set : c.sets) {
        if (set.number.empty()) continue;
        fresh.push_back(HeaderRecord(c, set));
        for (size_t i = 0; i < set.items.size(); ++i) fresh.push_back(ItemRecord(c, set, i));
    }
    RepoTableLock lock(cs::table.number, cs::view_and_set_index);
    if (lock.failed()) return repo_status::NotLoaded;
    int32_t status = 0;
    size_t added = 0;
    // The new records are all added before an old one is deleted, so a failed add loses nothing.
    // `added` also counts the failed record: if the third add fails it ends at 3, and the loop
    // below removes records 0 and 1 only.
    for (; added < fresh.size() && status == 0; ++added)
        status = WriteRepoRecord(repo_write::Add, cs::table.number, fresh[added].data());
    if (status != 0) {
        // Take back what this save added, so that the sets stay as they were.
        for (size_t i = 0; i + 1 < added; ++i) DeleteRepoRecord(cs::table.number, fresh[i].data(), cs::view_and_set_index);
    } else {
        for (const auto& r : old) DeleteRepoRecord(cs::table.number, r.data(), cs::view_and_set_index);
    }
    const int32_t written = WriteRepoTableBack(cs::table.number);
    // ApplyCriteriaSet and DeleteCriteriaSet change font records when the sets carry styles, so
    // that table is written back with the sets. Filters have no styles.
    if (!c.filters) WriteRepoTableBack(ft::table.number);
    return status != 0 ? status : written;
}

// ---- Styles ----

bool ReadFontStyle(int32_t id, FontStyle& style) {
    std::vector<uint8_t> record;
    RepoTableLock lock(ft::table.number, ft::key_index);
    // Id 0 means "no style" and is not looked up. The size is checked before the fixed offsets are
    // read, and `style` is untouched when the answer is false.
    if (id == 0 || lock.failed() || FindFirstRecord(ft::table.number, ft::key_index, &id, record) != 0 ||
        record.size() < static_cast<size_t>(criteria::kStyleBytes))
        return false;
    style.colour = bytes::load_u32(record.data(), 4);
    std::memcpy(style.logfont.data(), record.data() + 8, criteria::kLogFontBytes);
    return true;
}

namespace {

std::vector<uint8_t> StyleRecord(int32_t id, const FontStyle& style) {
    // Id at 0, colour at 4, the font bytes from 8: the layout ReadFontStyle reads.
    std::vector<uint8_t> r(criteria::kStyleBytes, 0);
    bytes::store_i32(r.data(), 0, id);
    bytes::store_u32(r.data(), 4, style.colour);
    std::memcpy(r.data() + 8, style.logfont.data(), criteria::kLogFontBytes);
    return r;
}

std::vector<int32_t> StyleIds() {
    std::vector<int32_t> ids;
    WalkTableInIndexOrder(ft::table.number, ft::key_index, [&](const uint8_t* r) { ids.push_back(bytes::load_i32(r, 0)); });
    return ids;
}

}  // namespace

// Answers 0 when the add fails. As 0 also means "no style", the result can go straight into a
// set's styleId.
int32_t AddFontStyleWithId(int32_t id, const FontStyle& style) {
    const auto r = StyleRecord(id, style);
    return WriteRepoRecordLocked(repo_write::Add, ft::table.number, r.data()) == 0 ? id : 0;
}

int32_t AddFontStyleRecord(const FontStyle& style) {
    const auto ids = StyleIds();
    // Takes the first unused id from 100 up: with 100, 101 and 103 present it is 102.
    int32_t id = 100;
    while (std::find(ids.begin(), ids.end(), id) != ids.end()) ++id;
    return AddFontStyleWithId(id, style);
}

int32_t NextFontStyleId() {
    const auto ids = StyleIds();
    // Goes past the highest id and leaves gaps alone: 1, 100 and 104 give 105.
    return ids.empty() ? 1 : *std::max_element(ids.begin(), ids.end()) + 1;
}

int32_t UpdateFontStyleRecord(int32_t id, const FontStyle& style) {
    FontStyle existing;
    // Reading first makes an unknown id, 0 included, answer NoRecord before any write.
    if (!ReadFontStyle(id, existing)) return repo_status::NoRecord;
    const auto r = StyleRecord(id, style);
    return WriteRepoRecordLocked(repo_write::Update, ft::table.number, r.data());
}

int32_t DeleteFontStyleRecord(int32_t id) {
    std::vector<uint8_t> record;
    RepoTableLock lock(ft::table.number, ft::key_index);
    if (lock.failed()) return repo_status::NotLoaded;
    // The delete works from a whole record, so the id is first turned into the stored one.
    if (const int32_t status = FindFirstRecord(ft::table.number, ft::key_index, &id, record); status != 0) return status;
    return DeleteRepoRecord(ft::table.number, record.data(), ft::key_index);
}

// Changes the set list in memory, while a style is written to the font table at once; the set's
// own records follow with SaveCriteriaSets. `applied` is the set's position after sorting and
// stays -1 when nothing was applied.
int32_t ApplyCriteriaSet(CriteriaContext& c, bool adding, int32_t selected, const std::string& name, const FontStyle& style,
                         int32_t& applied) {
    applied = -1;
    if (!adding && (selected < 0 || selected >= static_cast<int32_t>(c.sets.size()))) return 20;
    if (const int32_t r = ValidateCriteriaSet(c, name, adding ? -1 : selected); r != 0) return r;
    const std::string stored = c.filters ? TrimmedText(name) : name.substr(0, criteria::kNameChars);
    CriteriaSetEntry entry;
    if (adding) {
        entry.number = NextFreeCriteriaNumber(c);
        // The number is chosen before the style is added, so a full range leaves no style record
        // without a set.
        if (entry.number.empty()) return 0;
        entry.styleId = c.filters ? 0 : AddFontStyleRecord(style);
    } else {
        // The copy keeps the set's number and style id. The old entry is taken out because a new
        // name may sort elsewhere.
        entry = c.sets[static_cast<size_t>(selected)];
        c.sets.erase(c.sets.begin() + selected);
        // An existing style is overwritten under its id; a set without a style, or whose style
        // cannot be updated, gets a new record.
        if (!c.filters && (entry.styleId == 0 || UpdateFontStyleRecord(entry.styleId, style) != 0))
            entry.styleId = AddFontStyleRecord(style);
    }
    entry.name = stored;
    entry.items = CriteriaItemsFromRows(c);
    // Kept aside because `entry` is moved into the list, and the number is what finds the set
    // again after sorting.
    const std::string number = entry.number;
    c.sets.push_back(std::move(entry));
    SortCriteriaSets(c);
    for (size_t i = 0; i < c.sets.size(); ++i)
        if (c.sets[i].number == number) applied = static_cast<int32_t>(i);
    return 0;
}

int32_t DeleteCriteriaSet(CriteriaContext& c, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(c.sets.size())) return c.filters ? 1 : 20;
    CriteriaSetEntry& set = c.sets[static_cast<size_t>(index)];
    if (!c.filters) {
        FontStyle existing;
        // The style goes from the font table at once, without waiting for SaveCriteriaSets, which
        // is why the stored header is changed here too.
        if (set.styleId != 0 && ReadFontStyle(set.styleId, existing)) DeleteFontStyleRecord(set.styleId);
        set.styleId = 0;
        // The stored header no longer names the deleted style.
        std::vector<std::vector<uint8_t>> headers;
        const std::vector<char> key = ViewTextKey({c.view, set.number});
        if (FindViewTableRecords(cs::table.number, cs::view_and_set_index, key.data(), 8, headers) == 0) {
            RepoTableLock lock(cs::table.number, cs::view_and_set_index);
            for (auto& h : headers) {
                if (bytes::load_text(h.data(), 8, 4) != kHeaderItem) continue;
                // The changed header is added only when the stored one is gone, otherwise the set
                // would have two.
                if (DeleteRepoRecord(cs::table.number, h.data(), cs::view_and_set_index) != 0) continue;
                bytes::store_i32(h.data(), 52, 0);
                WriteRepoRecord(repo_write::Add, cs::table.number, h.data());
            }
        }
    }
    // Must come last, as `set` refers into this list. The set's records in table 38 remain until
    // SaveCriteriaSets replaces the family.
    c.sets.erase(c.sets.begin() + index);
    return 0;
}
