// Small drawing routines of the diagram editor that other parts of the program use: the selection
// frame, raised frames, bitmaps of the bitmap library and their stretching, the grid cell of a view
// point, the space a docked toolbox takes, and the horizontal extent of a list box.
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_state.h"
#include "app/diagram/draw_options.h"

#include "app/repository/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <cstring>
#include <string>

namespace {

constexpr int32_t kPictureOffset = 25;
// 32 rows of 32 pixels at 4 bits each: 16 bytes a row, 512 in total. A row is already a multiple
// of four bytes, so the bitmap format adds no padding.
constexpr int32_t kPictureBytes = 512;
constexpr int kPictureSide = 32;

// The standard 16-colour palette of library pictures.
constexpr uint8_t kPalette[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},
                                     {0, 0, 128},   {128, 0, 128}, {0, 128, 128},   {128, 128, 128},
                                     {192, 192, 192}, {255, 0, 0}, {0, 255, 0},     {255, 255, 0},
                                     {0, 0, 255},   {255, 0, 255}, {0, 255, 255},   {255, 255, 255}};

// The result is always positive, because a missing record or a stored step of zero or less gives
// 136. PointToGridCell divides by it and relies on that.
int32_t CurrentGridStep() {
    ElementArray array;
    if (!array.valid(0)) return 136;
    const int32_t step = ElementInt(array.at(0), draw_options::kGridStep);
    return step > 0 ? step : 136;
}

// Gives 0 when there is no header record, which GetToolboxOffset treats as neither of its two
// placements.
uint8_t ToolboxPlacement() {
    ElementArray array;
    return array.valid(0) ? array.at(0)[draw_options::kToolboxPlacement] : 0;
}

}  // namespace

// Only the low byte of invert counts. When it is set the frame is drawn with NOT, so an identical
// second call removes it.
void DrawSelectionFrame(int32_t left, int32_t top, int32_t right, int32_t bottom, HWND window, int32_t invert) {
    HDC dc = GetDC(window);
    if (!dc) return;
    const int previous = (invert & 0xFF) ? SetROP2(dc, R2_NOT) : 0;
    // The hollow brush keeps Rectangle from painting over what is inside the frame.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Rectangle leaves out its right and bottom limits. For 10, 10, 50, 30 the outline therefore
    // runs from 8 to 51 across and from 8 to 31 down.
    Rectangle(dc, left - 2, top - 2, right + 2, bottom + 2);
    SelectObject(dc, oldBrush);
    if (invert & 0xFF) SetROP2(dc, previous);
    ReleaseDC(window, dc);
}

// Converts both coordinates in place to cell numbers that start at 1. With a step of 136 and no
// toolbox offset, 135 gives cell 1, 136 gives cell 2 and 300 gives cell 3.
void PointToGridCell(int32_t* x, int32_t* y) {
    if (!x || !y) return;
    // These must start at zero, since GetToolboxOffset sets at most one of them and leaves the
    // other as it was.
    int32_t height = 0, width = 0;
    GetToolboxOffset(&height, &width);
    const int32_t step = CurrentGridStep();
    *x = (*x - width) / step + 1;
    *y = (*y - height) / step + 1;
}

// Placement 1 concerns the height and placement 2 the width. Whatever is not written keeps the
// caller's value, so callers set both beforehand; either pointer may be null.
void GetToolboxOffset(int32_t* height, int32_t* width) {
    // The toolbox window comes with the diagram view; until it exists it takes no space.
    const uint8_t placement = ToolboxPlacement();
    if (placement == 1 && height) *height = 0;
    if (placement == 2 && width) *width = 0;
}

// Returns a new bitmap that the caller must delete, or 0 when the table can't be locked, the id
// isn't found or the bitmap can't be created.
HBITMAP CreateLibraryBitmap(HDC dc, int32_t libraryId) {
    const int32_t lock = LockRepoTable(records::bitmap_table::table.number, 0);
    if (lock == repo_lock::Failed) return 0;
    RepoReply found = RunRepoRequest(repo_op::FindAll, records::bitmap_table::table.number, 0, 0, &libraryId);
    // The lock covers only the lookup and is released before the status test, so the early return
    // doesn't leave the table locked.
    ReleaseRepoTable(lock, records::bitmap_table::table.number, 0);
    if (found.status != 0) return 0;
    uint8_t picture[kPictureBytes] = {};
    if (auto* copy = static_cast<const uint8_t*>(GlobalLock(found.block))) {
        std::memcpy(picture, copy + kPictureOffset, kPictureBytes);
        GlobalUnlock(found.block);
    }
    GlobalFree(found.block);
    // A 4-bit bitmap needs its 16 colours directly behind the header, so both share one buffer.
    uint8_t info[sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD)] = {};
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = kPictureSide;
    // A positive height means that the first stored row is the bottom one.
    header->biHeight = kPictureSide;
    header->biPlanes = 1;
    header->biBitCount = 4;
    header->biCompression = BI_RGB;
    auto* colours = reinterpret_cast<RGBQUAD*>(info + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < 16; ++i) {
        colours[i].rgbRed = kPalette[i][0];
        colours[i].rgbGreen = kPalette[i][1];
        colours[i].rgbBlue = kPalette[i][2];
    }
    // The context decides the colour format of the bitmap; SetDIBits then translates the 4-bit
    // pixels through the palette.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kPictureSide, kPictureSide);
    if (bitmap) SetDIBits(dc, bitmap, 0, kPictureSide, picture, reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS);
    return bitmap;
}

void StretchBitmapToDC(HDC dc, HBITMAP bitmap, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (!dc || !bitmap) return;
    BITMAP size{};
    // The bitmap's own size is needed because the whole of it is the source, stretched or shrunk
    // to the target.
    GetObjectA(bitmap, sizeof size, &size);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    StretchBlt(dc, left, top, width, height, memory, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    // The bitmap has to leave the memory context before that is deleted; it still belongs to the
    // caller.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void DrawRaisedFrame(HDC dc, const RECT* rect) {
    if (!dc || !rect) return;
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN dark = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HPEN light = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    HGDIOBJ old = SelectObject(dc, white);
    // LineTo doesn't paint its end point. For a rectangle 0, 0, 10, 10 white runs from (0, 9) up
    // to (0, 0) and across to (8, 0), and the dark pen starts at (9, 0).
    MoveToEx(dc, rect->left, rect->bottom - 1, nullptr);
    LineTo(dc, rect->left, rect->top);
    LineTo(dc, rect->right - 1, rect->top);
    SelectObject(dc, dark);
    // Has no MoveToEx, as it continues from the top right corner where the white line stopped.
    LineTo(dc, rect->right - 1, rect->bottom - 1);
    LineTo(dc, rect->left, rect->bottom - 1);
    SelectObject(dc, light);
    MoveToEx(dc, rect->left + 1, rect->bottom - 2, nullptr);
    LineTo(dc, rect->left + 1, rect->top + 1);
    LineTo(dc, rect->right - 2, rect->top + 1);
    // Takes the last pen out of the context first, since a selected pen must not be deleted.
    SelectObject(dc, old);
    DeleteObject(white);
    DeleteObject(dark);
    DeleteObject(light);
}

void SetListBoxExtent(HWND dialog, int32_t listBoxId) {
    HWND list = GetDlgItem(dialog, listBoxId);
    if (!list) return;
    HDC dc = GetDC(dialog);
    if (!dc) return;
    // Text is measured in the list's own font on the dialog's context. A list without a font of
    // its own returns null; then nothing is selected, and nothing is put back below.
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    int widest = 0;
    char text[512];
    for (LRESULT i = 0; i < count; ++i) {
        // The reported length excludes the terminating zero, so 511 characters just fit in the
        // buffer and longer lines are left out of the measurement.
        if (SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(sizeof text)) continue;
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        std::string line = text;
        const size_t first = line.find_first_not_of(' ');
        // Outer spaces don't count towards the width, and a line of spaces alone is measured as
        // empty.
        line = first == std::string::npos ? std::string() : line.substr(first, line.find_last_not_of(' ') - first + 1);
        SIZE extent{};
        GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &extent);
        if (extent.cx > widest) widest = extent.cx;
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    // The extent is in pixels; an empty list sets it to 0.
    SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
}
