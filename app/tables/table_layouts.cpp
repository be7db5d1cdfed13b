// Table layouts: reading, checking, writing and deleting layouts and their columns.
#include "app/tables/table_layouts.h"

#include "app/base/drawing_text.h"
#include "app/base/dialog_painting.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_catalogue.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/records/view_records.h"

#include <algorithm>
#include <cstring>

namespace {

namespace lr = records::layout_record;
namespace lc = records::layout_column_record;
namespace vf = records::view_field_table;
namespace ft = records::font_table;

constexpr int32_t kStyleAt = 49;
constexpr int32_t kHeadingBackgroundAt = 53;
constexpr int32_t kTableBackgroundAt = 57;
constexpr int32_t kTitleAt = 7;
constexpr int32_t kTitleBytes = 38;
constexpr int32_t kCodeAt = 45;
constexpr int32_t kCodeBytes = 16;
constexpr int32_t kWidthAt = 61;
constexpr int32_t kAlignmentAt = 65;

std::vector<std::vector<uint8_t>> AllLayouts() {
    std::vector<std::vector<uint8_t>> out;
    CopyRecordsInIndexOrder(lr::table.number, lr::layout_number_index, out);
    return out;
}

std::vector<std::vector<uint8_t>> ColumnsOf(const std::string& number) {
    std::vector<std::vector<uint8_t>> out;
    const std::vector<char> key = ViewTextKey({number});
    FindViewTableRecords(lc::table.number, lc::layout_number_index, key.data(), 4, out);
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return bytes::load_text(a.data(), 4, 3) < bytes::load_text(b.data(), 4, 3); });
    return out;
}

int32_t TitleWidth(const std::string& title) {
    HDC dc = CreateCompatibleDC(0);
    if (!dc) return 0;
    const SIZE size = MeasureText(dc, title.c_str(), static_cast<int>(title.size()));
    DeleteDC(dc);
    return size.cx;
}

}  // namespace

std::vector<LayoutField> ReadLayoutFieldList(const char* view) {
    std::vector<std::vector<uint8_t>> records;
    const std::vector<char> key = ViewTextKey({view});
    FindViewTableRecords(vf::table.number, vf::view_number_index, key.data(), 4, records);
    std::vector<LayoutField> out;
    for (const auto& r : records)
        out.push_back({bytes::load_text(r.data(), vf::field_code.offset, 4), bytes::load_text(r.data(), vf::display_name.offset, 31)});
    std::stable_sort(out.begin(), out.end(), [](const LayoutField& a, const LayoutField& b) {
        return CompareComparableTexts(a.name.c_str(), b.name.c_str(), 31) < 0;
    });
    return out;
}

std::vector<std::string> ReadLayoutNames(const char* view) {
    std::vector<std::vector<uint8_t>> records;
    const std::vector<char> key = ViewTextKey({view});
    FindViewTableRecords(lr::table.number, lr::view_number_index, key.data(), 4, records);
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(bytes::load_text(r.data(), 8, 36));
    return out;
}

const char* AlignmentText(int32_t alignment) {
    switch (alignment) {
    case 0: return "Left";
    case 1: return "Center";
    case 2: return "Right";
    default: return "         ";
    }
}

int32_t CommitLayoutCell(const std::vector<LayoutField>& fields, LayoutRow& row, int32_t column, const std::string& text) {
    switch (column) {
    case 0: {
        const std::string wanted = TrimmedText(text);
        if (wanted.empty()) return 0;
        for (const LayoutField& f : fields) {
            if (CompareComparableTexts(TrimmedText(f.name).c_str(), wanted.c_str()) == 0) {
                row.code = f.code;
                row.name = f.name;
                return 0;
            }
        }
        return 433;
    }
    case 1: row.title = text.substr(0, table_layout::kTitleChars); return 0;
    case 2:
        if (text.empty()) {
            if (row.hasField()) row.alignment = 0;
            return 0;
        }
        for (int32_t a = 0; a < 3; ++a)
            if (text == AlignmentText(a)) {
                row.alignment = a;
                return 0;
            }
        return 434;
    default: return 0;
    }
}

std::string NextLayoutNumber() {
    int32_t largest = 0;
    for (const auto& r : AllLayouts()) largest = std::max(largest, std::atoi(bytes::load_text(r.data(), 0, 4).c_str()));
    return ThreeDigitText(largest + 1);
}

std::string FindLayoutByName(const std::string& paddedName) {
    std::string found;
    for (const auto& r : AllLayouts())
        if (bytes::load_trimmed(r.data(), 8, 36) == TrimmedText(paddedName)) found = bytes::load_text(r.data(), 0, 4);
    return found;
}

int32_t ValidateLayout(bool adding, const std::string& nameBox, const std::string& currentName, const std::string& currentNumber,
                       const std::vector<LayoutRow>& rows, std::string& paddedName) {
    const std::string name = TrimmedText(nameBox.substr(0, table_layout::kNameBoxChars));
    paddedName = bytes::pad_text(name, table_layout::kNameChars);
    if (name.empty() || (!adding && currentNumber.empty())) return 1;
    if ((adding || TrimmedText(currentName) != name) && !FindLayoutByName(paddedName).empty()) return 2;
    if (std::none_of(rows.begin(), rows.end(), [](const LayoutRow& r) { return r.hasField(); })) return 3;
    return 0;
}

namespace {

// A record this write added, to take back when a later request fails.
struct AddedRecord {
    int32_t table;
    int32_t field;
    std::vector<uint8_t> image;
};

void TakeBack(const std::vector<AddedRecord>& added) {
    for (const AddedRecord& a : added) {
        RepoTableLock lock(a.table, a.field);
        DeleteRepoRecord(a.table, a.image.data(), a.field);
    }
}

bool AddRecord(int32_t table, int32_t field, std::vector<uint8_t> image, std::vector<AddedRecord>& added) {
    if (WriteRepoRecordLocked(repo_write::Add, table, image.data()) != 0) return false;
    added.push_back({table, field, std::move(image)});
    return true;
}

int32_t WriteLayoutRecords(const std::string& number, const char* view, const std::string& paddedName,
                           const std::vector<LayoutRow>& rows, const LayoutLook& look, std::vector<AddedRecord>& added) {
    int32_t column = 0;
    for (const LayoutRow& row : rows) {
        if (!row.hasField()) continue;
        std::vector<uint8_t> r(table_layout::kColumnBytes, 0);
        bytes::store_text(r.data(), 0, 4, number);
        char text[12];
        std::snprintf(text, sizeof text, "%02d", ++column);
        bytes::store_text(r.data(), 4, 3, text);
        bytes::store_text(r.data(), kTitleAt, kTitleBytes, row.title);
        bytes::store_text(r.data(), kCodeAt, kCodeBytes, row.code);
        bytes::store_i32(r.data(), kWidthAt, TitleWidth(row.title));
        bytes::store_i32(r.data(), kAlignmentAt, std::max(row.alignment, 0));
        if (!AddRecord(lc::table.number, lc::layout_number_index, std::move(r), added)) return 1;
    }
    const int32_t style = AddFontStyleWithId(NextFontStyleId(), look.heading);
    if (style != 0) {
        std::vector<uint8_t> image(criteria::kStyleBytes, 0);
        bytes::store_i32(image.data(), 0, style);
        bytes::store_u32(image.data(), 4, look.heading.colour);
        std::memcpy(image.data() + 8, look.heading.logfont.data(), criteria::kLogFontBytes);
        added.push_back({ft::table.number, ft::key_index, std::move(image)});
    }
    std::vector<uint8_t> l(table_layout::kLayoutBytes, 0);
    bytes::store_text(l.data(), 0, 4, number);
    bytes::store_text(l.data(), 4, 4, view);
    bytes::store_padded(l.data(), 8, 36, paddedName);
    bytes::store_text(l.data(), 44, 4, "000");
    bytes::store_i32(l.data(), kStyleAt, style);
    bytes::store_u32(l.data(), kHeadingBackgroundAt, look.headingBackground);
    bytes::store_u32(l.data(), kTableBackgroundAt, look.tableBackground);
    return AddRecord(lr::table.number, lr::layout_number_index, std::move(l), added) ? 0 : 1;
}

}  // namespace

int32_t WriteLayout(const std::string& number, const char* view, const std::string& paddedName, const std::vector<LayoutRow>& rows,
                    const LayoutLook& look) {
    std::vector<AddedRecord> added;
    if (WriteLayoutRecords(number, view, paddedName, rows, look, added) == 0) return 0;
    TakeBack(added);
    return 1;
}

int32_t UpdateLayout(const std::string& number, const char* view, const std::string& paddedName, const std::vector<LayoutRow>& rows,
                     const LayoutLook& look) {
    std::vector<std::vector<uint8_t>> oldLayouts;
    const std::vector<char> key = ViewTextKey({number});
    if (FindViewTableRecords(lr::table.number, lr::layout_number_index, key.data(), 4, oldLayouts) != 0) return 1;
    const auto oldColumns = ColumnsOf(number);
    std::vector<AddedRecord> added;
    if (WriteLayoutRecords(number, view, paddedName, rows, look, added) != 0) {
        TakeBack(added);
        return 1;
    }
    {
        RepoTableLock lock(lc::table.number, lc::layout_number_index);
        for (const auto& c : oldColumns) DeleteRepoRecord(lc::table.number, c.data(), lc::layout_number_index);
    }
    for (const auto& l : oldLayouts) {
        {
            RepoTableLock lock(lr::table.number, lr::layout_number_index);
            DeleteRepoRecord(lr::table.number, l.data(), lr::layout_number_index);
        }
        if (const int32_t style = bytes::load_i32(l.data(), kStyleAt); style != 0) DeleteFontStyleRecord(style);
    }
    return 0;
}

std::string LoadLayout(const std::vector<LayoutField>& fields, const std::string& paddedName, std::vector<LayoutRow>& rows,
                       LayoutLook& look) {
    rows.assign(table_layout::kGridRows, LayoutRow{});
    look = LayoutLook{};
    const std::vector<uint8_t>* found = nullptr;
    const auto all = AllLayouts();
    for (const auto& r : all)
        if (bytes::load_trimmed(r.data(), 8, 36) == TrimmedText(paddedName)) found = &r;
    if (!found) return {};
    const std::string number = bytes::load_text(found->data(), 0, 4);
    const int32_t style = bytes::load_i32(found->data(), kStyleAt);
    if (ReadFontStyle(style, look.heading)) {
        look.headingBackground = bytes::load_u32(found->data(), kHeadingBackgroundAt);
        look.tableBackground = bytes::load_u32(found->data(), kTableBackgroundAt);
    }
    size_t at = 0;
    for (const auto& c : ColumnsOf(number)) {
        if (at >= rows.size()) break;
        LayoutRow& row = rows[at++];
        row.title = bytes::load_text(c.data(), kTitleAt, kTitleBytes);
        row.alignment = bytes::load_i32(c.data(), kAlignmentAt);
        const std::string code = bytes::load_text(c.data(), kCodeAt, 4);
        for (const LayoutField& f : fields)
            if (f.code == code) {
                row.code = code;
                row.name = f.name;
            }
    }
    return number;
}

int32_t DeleteLayoutRecords(const std::string& number) {
    std::vector<std::vector<uint8_t>> layouts;
    const std::vector<char> key = ViewTextKey({number});
    const int32_t status = FindViewTableRecords(lr::table.number, lr::layout_number_index, key.data(), 4, layouts);
    if (status != 0) return status;
    {
        RepoTableLock lock(lc::table.number, lc::layout_number_index);
        for (const auto& c : ColumnsOf(number)) DeleteRepoRecord(lc::table.number, c.data(), lc::layout_number_index);
    }
    for (const auto& l : layouts) {
        {
            RepoTableLock lock(lr::table.number, lr::layout_number_index);
            DeleteRepoRecord(lr::table.number, l.data(), lr::layout_number_index);
        }
        if (const int32_t style = bytes::load_i32(l.data(), kStyleAt); style != 0) DeleteFontStyleRecord(style);
    }
    return 0;
}

int32_t DeleteLayout(const char* view, const std::string& number) {
    uint8_t definition[view_catalogue::kViewBytes] = {};
    if (const int32_t status = ReadViewDefinition(view, definition); status != 0) return status;
    if (bytes::load_text(definition, records::view_definition::layout.offset, 4) == number) return 432;
    return DeleteLayoutRecords(number);
}

void WriteLayoutTablesBack() {
    for (int32_t table : {ft::table.number, lr::table.number, lc::table.number}) WriteRepoTableBack(table);
}

COLORREF SwatchColour(COLORREF colour) { return colour == 0 ? RGB(255, 255, 255) : colour; }

void PaintColourSwatch(HDC dc, HWND dialog, int32_t controlId, COLORREF colour) {
    PaintColorSample(dc, dialog, SwatchColour(colour), controlId);
}
