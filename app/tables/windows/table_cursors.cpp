// The sizing cursors of the tables, drawn here: "ROW" (a double bar with arrows up and down) over
// a row boundary, "COLUM" (the same turned sideways) over a column border and the splitter.
#include "app/tables/windows/table_windows.h"

#include "platform/win32/cursor.h"
#include "platform/win32/window.h"
#include "platform/win32/test_reset.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kCursorSide = 32;
constexpr int kCentre = 16;

struct TableCursors {
    bool registered = false;
    HCURSOR row = 0;
    HCURSOR column = 0;
};

TableCursors& Cursors() {
    static TableCursors cursors;
    return cursors;
}

const win32::ResetRegistration kResetTableCursors([] {
    if (Cursors().row) DestroyCursor(Cursors().row);
    if (Cursors().column) DestroyCursor(Cursors().column);
    Cursors() = TableCursors{};
});

// The picture for a sideways cursor ("COLUM"): two upright bars with an arrow out of each side; the
// row cursor is the same picture mirrored over its diagonal.
std::vector<std::string> SizingPicture(bool sideways) {
    std::vector<std::string> rows(kCursorSide, std::string(kCursorSide, '.'));
    auto set = [&](int x, int y, char c) {
        if (!sideways) std::swap(x, y);
        if (x >= 0 && x < kCursorSide && y >= 0 && y < kCursorSide) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
    };
    // The bars, white-edged so they show on dark cells.
    for (int y = kCentre - 8; y <= kCentre + 8; ++y) {
        set(kCentre - 2, y, 'O');
        set(kCentre - 1, y, 'X');
        set(kCentre, y, 'O');
        set(kCentre + 1, y, 'X');
        set(kCentre + 2, y, 'O');
    }
    // The shafts and arrow heads.
    for (int x = 4; x <= kCursorSide - 5; ++x)
        if (std::abs(x - kCentre) > 2) set(x, kCentre, 'X');
    for (int d = 1; d <= 4; ++d)
        for (int y = kCentre - d; y <= kCentre + d; ++y) {
            set(3 + d, y, 'X');
            set(kCursorSide - 4 - d, y, 'X');
        }
    return rows;
}

void RegisterSizingCursor(HINSTANCE instance, const char* name, bool sideways) {
    const std::vector<std::string> rows = SizingPicture(sideways);
    std::vector<const char*> texts;
    for (const std::string& row : rows) texts.push_back(row.c_str());
    CursorTemplate picture;
    picture.width = kCursorSide;
    picture.height = kCursorSide;
    picture.hotX = kCentre;
    picture.hotY = kCentre;
    picture.rows = texts.data();
    RegisterCursorResource(instance, name, picture);
}

}  // namespace

HCURSOR TableSizingCursor(char which) {
    TableCursors& c = Cursors();
    if (!c.registered) {
        HINSTANCE instance = GetModuleHandleA(nullptr);
        RegisterSizingCursor(instance, "ROW", false);
        RegisterSizingCursor(instance, "COLUM", true);
        c.row = LoadCursorA(instance, "ROW");
        c.column = LoadCursorA(instance, "COLUM");
        c.registered = true;
    }
    HCURSOR cursor = which == 'R' ? c.row : c.column;
    return cursor ? cursor : LoadCursorA(0, which == 'R' ? IDC_SIZENS : IDC_SIZEWE);
}
