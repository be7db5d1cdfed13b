// The grid control's printing: the printer and page chosen through the common print dialogs, and
// the used cells laid out on the printer's pages with the same GDI calls the screen uses.
#include "platform/formgrid/formgrid.h"
#include "formgrid_sheet.h"

#include "platform/win32/common_dialogs.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/print.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Turns the grid's sheet into a paged print job and remembers the choices that shape it. The
// sheet's FormGridLayout is the shared state: the two setup functions store the printer name,
// device mode and margins there, and FormGridPrint reads them back. Printing picks a range of rows
// and columns, opens a device context, has LayOut turn sizes into that device's pixels and split
// the columns into bands, then calls DrawPage once per page. A PageLayout fits only the device
// context it was measured on. Rows and columns count from 1, while the vectors behind them count
// from 0.
constexpr int32_t kDefaultColumnWidth = 256 * 9;  // 1/256 characters, as the screen's default
constexpr int kScreenDpi = 96;
constexpr int kScreenCharWidth = 7;   // pixels of one character at 96 dots per inch
constexpr int kScreenRowHeight = 18;  // pixels of one row at 96 dots per inch
constexpr int32_t kDefaultFontSize = 200;  // twentieths of a point

// The blocks the print dialogs take, made from what the sheet keeps (0 when it keeps nothing).
HGLOBAL DeviceModeBlock(const FormGridLayout& layout) {
    // The bytes are handed on only at exactly the structure's size; an unset or differently sized
    // mode gives 0.
    if (layout.deviceMode.size() != sizeof(DEVMODEA)) return 0;
    // The dialogs expect movable global memory, which has to be locked before it can be written.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DEVMODEA));
    if (block == 0) return 0;
    std::memcpy(GlobalLock(block), layout.deviceMode.data(), sizeof(DEVMODEA));
    GlobalUnlock(block);
    return block;
}

// Packs a DEVNAMES header and three zero-terminated strings into one block. The offsets count
// characters from the start of the block: with the 8-byte header, "winspool" starts at 8 and the
// printer name at 8 + 8 + 1 = 17.
HGLOBAL DeviceNamesBlock(const FormGridLayout& layout) {
    if (layout.printer.empty()) return 0;
    const std::string driver = "winspool", port = "";
    const size_t bytes = sizeof(DEVNAMES) + driver.size() + 1 + layout.printer.size() + 1 + port.size() + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (block == 0) return 0;
    char* base = static_cast<char*>(GlobalLock(block));
    DEVNAMES names;
    names.wDriverOffset = static_cast<WORD>(sizeof(DEVNAMES));
    names.wDeviceOffset = static_cast<WORD>(names.wDriverOffset + driver.size() + 1);
    names.wOutputOffset = static_cast<WORD>(names.wDeviceOffset + layout.printer.size() + 1);
    std::memcpy(base, &names, sizeof names);
    std::memcpy(base + names.wDriverOffset, driver.c_str(), driver.size() + 1);
    std::memcpy(base + names.wDeviceOffset, layout.printer.c_str(), layout.printer.size() + 1);
    std::memcpy(base + names.wOutputOffset, port.c_str(), port.size() + 1);
    GlobalUnlock(block);
    return block;
}

// Keeps the printer and device mode a dialog returned, and frees the blocks.
void KeepChoice(FormGridLayout& layout, HGLOBAL deviceMode, HGLOBAL deviceNames) {
    if (deviceNames != 0) {
        if (const char* base = static_cast<const char*>(GlobalLock(deviceNames))) {
            DEVNAMES names;
            std::memcpy(&names, base, sizeof names);
            // The assignment copies the name, so it outlives the block that the caller frees
            // afterwards.
            layout.printer = base + names.wDeviceOffset;
        }
        GlobalUnlock(deviceNames);
    }
    if (deviceMode != 0) {
        // A driver may append private data to the mode. Only the leading DEVMODEA is kept, which
        // gives the exact size that DeviceModeBlock and FormGridPrint test for.
        if (GlobalSize(deviceMode) >= sizeof(DEVMODEA)) {
            const unsigned char* bytes = static_cast<const unsigned char*>(GlobalLock(deviceMode));
            if (bytes) layout.deviceMode.assign(bytes, bytes + sizeof(DEVMODEA));
            GlobalUnlock(deviceMode);
        }
    }
}

void FreeBlocks(HGLOBAL deviceMode, HGLOBAL deviceNames) {
    if (deviceMode != 0) GlobalFree(deviceMode);
    if (deviceNames != 0) GlobalFree(deviceNames);
}

// A dialog returns false both for a cancel and for an error; the extended error is 0 only for the
// cancel. Ask right after the dialog, before another common dialog replaces the code.
int32_t DialogFailure() { return CommDlgExtendedError() == 0 ? form_grid_error::cancelled : form_grid_error::general; }

// Climbs from the grid's parent outwards and takes the first window title that isn't empty, cut to
// 255 characters by the buffer.
std::string JobName(HWND grid) {
    for (HWND window = GetParent(grid); window != 0; window = GetParent(window)) {
        char text[256] = {};
        if (GetWindowTextA(window, text, static_cast<int>(sizeof text)) > 0) return text;
    }
    return "Sheet";
}

// Rows can differ in length, so both indexes are checked. Outside the stored cells the result
// refers to a static string, which keeps the returned reference valid.
const std::string& Cell(const FormGridSheet& sheet, int32_t row, int32_t column) {
    static const std::string empty;
    const auto& cells = *sheet.cells;
    if (row < 1 || static_cast<size_t>(row) > cells.size()) return empty;
    const auto& line = cells[static_cast<size_t>(row - 1)];
    return column >= 1 && static_cast<size_t>(column) <= line.size() ? line[static_cast<size_t>(column - 1)] : empty;
}

// The last row and column holding a text (0 and 0 for an empty sheet).
void UsedRange(const FormGridSheet& sheet, int32_t* lastRow, int32_t* lastColumn) {
    *lastRow = *lastColumn = 0;
    const auto& cells = *sheet.cells;
    // Only texts count, so a cell with just a pattern doesn't widen the range. Texts at row 5,
    // column 2 and at row 2, column 4 give 5 and 4.
    for (size_t r = 0; r < cells.size(); ++r)
        for (size_t c = 0; c < cells[r].size(); ++c)
            if (!cells[r][c].empty()) {
                *lastRow = std::max(*lastRow, static_cast<int32_t>(r + 1));
                *lastColumn = std::max(*lastColumn, static_cast<int32_t>(c + 1));
            }
}

struct PageLayout {
    RECT area;  // the printable part inside the margins, device pixels
    // The vertical resolution, on which row heights, font heights and the text padding are based;
    // column widths use the horizontal one.
    int dpi = 600;
    int scale = 100;
    int rowHeight = 0;
    std::vector<int> columnWidths;                  // device pixels, [column - 1]
    std::vector<std::pair<int32_t, int32_t>> columnPages;  // first and last column of each band
    // At least 1, so that each page takes a row and the print loop moves on.
    int rowsPerPage = 1;
};

PageLayout LayOut(HDC dc, const FormGridSheet& sheet, int32_t firstColumn, int32_t lastColumn) {
    PageLayout page;
    page.dpi = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    const int dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    const auto found = sheet.layout->printProperties.find(223);
    const double scale = found != sheet.layout->printProperties.end() ? found->second : 100.0;
    // A percentage outside 10 to 400 falls back to 100, and a fraction is dropped: 87.5 becomes
    // 87.
    page.scale = scale >= 10 && scale <= 400 ? static_cast<int>(scale) : 100;
    const FormGridLayout& l = *sheet.layout;
    const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    // There are 2540 hundredths of a millimetre to the inch, so a margin of 2540 at 600 dots per
    // inch is 600 pixels. The product is taken in 64 bits to avoid overflow.
    auto toX = [&](int32_t hundredthsMm) { return static_cast<int>(static_cast<int64_t>(hundredthsMm) * dpiX / 2540); };
    auto toY = [&](int32_t hundredthsMm) { return static_cast<int>(static_cast<int64_t>(hundredthsMm) * page.dpi / 2540); };
    // Margins are measured from the paper's edge, but device coordinates start at the printable
    // area, so the offset comes off: 600 - 100 = 500. The clamps keep the area at least one pixel
    // wide and high, even with huge margins.
    page.area.left = std::clamp(toX(l.marginLeft) - offsetX, 0, width - 1);
    page.area.top = std::clamp(toY(l.marginTop) - offsetY, 0, height - 1);
    // The strip the printer can't reach on the right already counts towards the margin. With paper
    // 5100 wide, 4900 printable and an offset of 100, that strip is 100, and the edge is 4900 -
    // (600 - 100) = 4400.
    page.area.right = std::clamp(width - (toX(l.marginRight) - (GetDeviceCaps(dc, PHYSICALWIDTH) - width - offsetX)),
                                 static_cast<int>(page.area.left) + 1, width);
    page.area.bottom = std::clamp(height - (toY(l.marginBottom) - (GetDeviceCaps(dc, PHYSICALHEIGHT) - height - offsetY)),
                                  static_cast<int>(page.area.top) + 1, height);
    // Multiplying before dividing keeps the precision: 18 * 600 / 96 gives 112 pixels at 100
    // percent.
    page.rowHeight = std::max(1, kScreenRowHeight * page.dpi / kScreenDpi * page.scale / 100);
    page.rowsPerPage = std::max<int>(1, (page.area.bottom - page.area.top) / page.rowHeight);
    const int areaWidth = page.area.right - page.area.left;
    // Starts at column 1 even when printing starts further right, because the widths are looked up
    // by column - 1.
    for (int32_t c = 1; c <= lastColumn; ++c) {
        const int32_t w = static_cast<size_t>(c) <= sheet.columnWidths.size() ? sheet.columnWidths[static_cast<size_t>(c - 1)]
                                                                              : kDefaultColumnWidth;
        const int64_t pixels = static_cast<int64_t>(w) * kScreenCharWidth * dpiX / kScreenDpi / 256 * page.scale / 100;
        // No column is wider than the page area, so each one fits in a band of its own. The
        // default width comes to 393 pixels at 600 dots per inch and 100 percent.
        page.columnWidths.push_back(static_cast<int>(std::clamp<int64_t>(pixels, 1, areaWidth)));
    }
    int32_t first = firstColumn;
    int used = 0;
    for (int32_t c = firstColumn; c <= lastColumn; ++c) {
        const int w = page.columnWidths[static_cast<size_t>(c - 1)];
        // A band closes before a column that would overflow it or that has a break. With an area
        // of 3900 and columns of 393, nine take 3537 and the tenth would reach 3930, so it starts
        // the next band. The test c > first prevents empty bands, also when the first column has a
        // break.
        if (c > first && (used + w > areaWidth || sheet.layout->columnBreaks.count(c) != 0)) {
            page.columnPages.emplace_back(first, c - 1);
            first = c;
            used = 0;
        }
        used += w;
    }
    page.columnPages.emplace_back(first, lastColumn);
    return page;
}

// The caller owns the font and must delete it. The height is negative to ask for a character
// height rather than a cell height: size 200 at 600 dots per inch and 100 percent gives -83.
HFONT CellFont(HDC dc, const FormGridSheet& sheet, const PageLayout& page, int32_t row, int32_t column) {
    const FormGridFontRange* range = FontRangeAt(*sheet.fontRanges, row, column);
    const int32_t size = range ? range->size : kDefaultFontSize;
    const LOGFONTA font = GridLogFont(range && !range->name.empty() ? range->name : std::string("Arial"), range ? range->style : 0,
                                      -static_cast<LONG>(static_cast<int64_t>(size) * page.dpi / 20 / 72 * page.scale / 100));
    (void)dc;
    return CreateFontIndirectA(&font);
}

void DrawPage(HDC dc, const FormGridSheet& sheet, const PageLayout& page, int32_t row1, int32_t row2, int32_t column1,
              int32_t column2) {
    SetBkMode(dc, TRANSPARENT);
    const int pad = std::max(1, page.dpi / 48);
    // The cells' patterns first, so that a text running on over its neighbours stays over them.
    for (int32_t r = row1, top = page.area.top; r <= row2; ++r, top += page.rowHeight)
        for (int32_t c = column1, left = page.area.left; c <= column2; ++c) {
            const int w = page.columnWidths[static_cast<size_t>(c - 1)];
            PaintCellPattern(dc, *sheet.layout, r, c, RECT{left, top, left + w, top + page.rowHeight});
            left += w;
        }
    int y = page.area.top;
    for (int32_t r = row1; r <= row2; ++r, y += page.rowHeight) {
        int x = page.area.left;
        for (int32_t c = column1; c <= column2; ++c) {
            const int w = page.columnWidths[static_cast<size_t>(c - 1)];
            RECT cell{x, y, x + w, y + page.rowHeight};
            // Each cell draws just its bottom and right edges, so that neighbours don't draw a
            // shared line twice; the page's left and top edges follow after the loop.
            if (sheet.layout->showGridlines) {
                MoveToEx(dc, cell.left, cell.bottom, nullptr);
                LineTo(dc, cell.right, cell.bottom);
                LineTo(dc, cell.right, cell.top);
            }
            const std::string text = ShownCellText(*sheet.layout, r, c, Cell(sheet, r, c), FigureOf(sheet, r, c));
            if (!text.empty()) {
                HFONT font = CellFont(dc, sheet, page, r, c);
                HGDIOBJ previous = SelectObject(dc, font);
                const FormGridFontRange* range = FontRangeAt(*sheet.fontRanges, r, c);
                SetTextColor(dc, range ? range->colour : 0);
                UINT align = DT_LEFT;
                // The value 1 lets the content decide: right for the cells in numberCells, left
                // for the rest.
                if (sheet.layout->horizontal == 3) align = DT_CENTER;
                else if (sheet.layout->horizontal == 4 ||
                         (sheet.layout->horizontal == 1 && sheet.numberCells->count({r, c}) != 0))
                    align = DT_RIGHT;
                // Left-aligned text runs on over empty cells to its right, as on the screen;
                // otherwise it is cut at its cell's edge.
                int right = cell.right;
                // The run stops at the first cell with a text and at the band's last column, so a
                // long text doesn't continue on the next band's page.
                if (align == DT_LEFT)
                    for (int32_t next = c + 1; next <= column2 && Cell(sheet, r, next).empty(); ++next)
                        right += page.columnWidths[static_cast<size_t>(next - 1)];
                // IntersectClipRect can only shrink the clip region, so without the restore below
                // the following cells would be clipped away. DT_NOCLIP leaves the cutting to this
                // region.
                const int saved = SaveDC(dc);
                IntersectClipRect(dc, cell.left, cell.top, right, cell.bottom);
                RECT inner{cell.left + pad, cell.top, right - pad, cell.bottom};
                DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &inner,
                          align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
                RestoreDC(dc, saved);
                // The font has to be deselected before it is deleted, as GDI objects must not be
                // deleted while selected.
                SelectObject(dc, previous);
                DeleteObject(font);
            }
            x += w;
        }
    }
    if (sheet.layout->showGridlines) {
        int width = 0;
        for (int32_t c = column1; c <= column2; ++c) width += page.columnWidths[static_cast<size_t>(c - 1)];
        // After the loop y is the bottom of the last row, so the line runs up the left side and
        // then along the top.
        MoveToEx(dc, page.area.left, y, nullptr);
        LineTo(dc, page.area.left, page.area.top);
        LineTo(dc, page.area.left + width, page.area.top);
    }
}

}  // namespace

int32_t FormGridPrinterSetup(HWND grid) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet)) return form_grid_error::general;
    PRINTDLGA pd;
    pd.hwndOwner = FormGridDialogOwner(grid);
    pd.Flags = PD_PRINTSETUP;
    pd.hDevMode = DeviceModeBlock(*sheet.layout);
    pd.hDevNames = DeviceNamesBlock(*sheet.layout);
    const BOOL confirmed = PrintDlgA(&pd);
    const int32_t result = confirmed ? 0 : DialogFailure();
    // Reads the handles from the structure, not the blocks made above, since the dialog may have
    // replaced them. They are freed only after the choice is copied; a cancel leaves the layout as
    // it was.
    if (confirmed) KeepChoice(*sheet.layout, pd.hDevMode, pd.hDevNames);
    FreeBlocks(pd.hDevMode, pd.hDevNames);
    return result;
}

int32_t FormGridPageSetup(HWND grid) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet)) return form_grid_error::general;
    FormGridLayout& layout = *sheet.layout;
    PAGESETUPDLGA psd;
    psd.hwndOwner = FormGridDialogOwner(grid);
    psd.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
    psd.hDevMode = DeviceModeBlock(layout);
    psd.hDevNames = DeviceNamesBlock(layout);
    // Margins pass in hundredths of a millimetre both ways, the unit LayOut converts from.
    psd.rtMargin = RECT{layout.marginLeft, layout.marginTop, layout.marginRight, layout.marginBottom};
    const BOOL confirmed = PageSetupDlgA(&psd);
    const int32_t result = confirmed ? 0 : DialogFailure();
    if (confirmed) {
        KeepChoice(layout, psd.hDevMode, psd.hDevNames);
        layout.marginLeft = std::max<LONG>(0, psd.rtMargin.left);
        layout.marginTop = std::max<LONG>(0, psd.rtMargin.top);
        layout.marginRight = std::max<LONG>(0, psd.rtMargin.right);
        layout.marginBottom = std::max<LONG>(0, psd.rtMargin.bottom);
    }
    FreeBlocks(psd.hDevMode, psd.hDevNames);
    return result;
}

int32_t FormGridPrint(HWND grid) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet)) return form_grid_error::general;
    int32_t firstRow = 1, firstColumn = 1, lastRow = 0, lastColumn = 0;
    const FormGridLayout& area = *sheet.layout;
    // A set print area is printed as given, even where it is empty. Otherwise the range runs from
    // row 1, column 1 to the last texts, and a sheet without texts succeeds without opening a
    // printer.
    if (area.printRow1 > 0) {
        firstRow = area.printRow1;
        firstColumn = area.printColumn1;
        lastRow = area.printRow2;
        lastColumn = area.printColumn2;
    } else {
        UsedRange(sheet, &lastRow, &lastColumn);
        if (lastRow == 0) return 0;
    }
    std::string printer = sheet.layout->printer;
    // The default printer serves this job only and isn't stored in the layout.
    if (printer.empty()) {
        char name[256] = {};
        DWORD size = sizeof name;
        if (!GetDefaultPrinterA(name, &size)) return form_grid_error::general;
        printer = name;
    }
    DEVMODEA mode;
    const bool haveMode = sheet.layout->deviceMode.size() == sizeof mode;
    if (haveMode) std::memcpy(&mode, sheet.layout->deviceMode.data(), sizeof mode);
    // Without a stored mode the null pointer selects the driver's default settings.
    HDC dc = CreateDCA("WINSPOOL", printer.c_str(), nullptr, haveMode ? &mode : nullptr);
    if (dc == 0) {
        *sheet.lastError = "The printer \"" + printer + "\" is not available.";
        return form_grid_error::general;
    }
    const PageLayout page = LayOut(dc, sheet, firstColumn, lastColumn);
    const std::string name = JobName(grid);
    DOCINFOA doc;
    doc.lpszDocName = name.c_str();
    bool ok = StartDocA(dc, &doc) > 0;
    // All rows of one band are printed before the next band starts, so the pages run down the
    // sheet first and then across.
    for (const auto& band : page.columnPages) {
        for (int32_t row = firstRow; ok && row <= lastRow;) {
            // A page ends where it is full or before the next page break.
            int32_t end = std::min(lastRow, row + page.rowsPerPage - 1);
            // A break stands before its row, and upper_bound skips one at the page's own first
            // row, so the page always holds a row. With 40 rows per page, 100 rows and a break at
            // 31, the pages are 1-30, 31-70 and 71-100.
            const auto next = area.rowBreaks.upper_bound(row);
            if (next != area.rowBreaks.end() && *next <= end) end = *next - 1;
            ok = StartPage(dc) > 0;
            if (!ok) break;
            DrawPage(dc, sheet, page, row, end, band.first, band.second);
            ok = EndPage(dc) > 0;
            row = end + 1;
        }
    }
    // The job is ended only if every page succeeded; after a failure it is aborted instead. Either
    // must happen before the device context is deleted.
    ok = ok && EndDoc(dc) > 0;
    if (!ok) AbortDoc(dc);
    DeleteDC(dc);
    if (!ok) *sheet.lastError = "The sheet could not be printed.";
    return ok ? 0 : form_grid_error::general;
}
