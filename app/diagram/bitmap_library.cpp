// The bitmap library window ("BitMap Library", class "BmpClass") and its table: pictures of 32 x 32
// pixels in the 16 standard colours, 50 to a page; icon import.
//
// States: closed -> open (OpenBitmapLibrary: the table is locked for the window, the owner is
// disabled) -> closed (WM_DESTROY: the table is written back and released, the owner re-enabled).
// Invariant while open: libraryCount and lastLibraryId describe the loaded table, and the page
// lies in 1..pageCount once the owner has answered or the window has chosen page 1.
#include "app/diagram/bitmap_library.h"
#include "app/diagram/model/shape_pictures.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/element_display_texts.h"

#include "app/base/message_boxes.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int32_t kLibraryTable = kPictureLibraryTable;
constexpr int32_t kLibraryRecordBytes = kPictureRecordBytes;
constexpr int32_t kPixelsAt = kPicturePixelsAt;
constexpr int kLibraryCell = 40;
constexpr int kLibraryColumns = 10;
constexpr RECT kGridInterior{15, 15, 416, 216};
constexpr int kSlideStep = 5;
constexpr DWORD kSlidePauseMs = 3;
constexpr int kUsedPictureMessage = 154;
constexpr UINT kOwnerPictureMessage = 1224;
constexpr UINT kOwnerChoiceMessage = 1324;
enum LibraryCommand { kSelect = 5, kAdd = 10, kDelete = 20, kNext = 30, kPrev = 40, kClose = 50, kCopy = 60,
                      kPaste = 70, kWriteBack = 90, kCancel = 100 };

struct BitmapLibraryState {
    HWND window = 0;
    HWND owner = 0;
    int32_t lockCode = repo_lock::Failed;
    int32_t libraryCount = 0;
    int32_t lastLibraryId = 0;
    int32_t pageCount = 1;
    int32_t page = 0;
    int32_t selected = -1;
    HFONT font = 0;
    bool sliding = false;  // a page is sliding in: page turns wait for it
    LibrarySlideObserver slideObserver = nullptr;
};

BitmapLibraryState& Library() {
    static BitmapLibraryState library;
    return library;
}

// The library ids in key order.
std::vector<int32_t> LibraryIds() {
    std::vector<int32_t> ids;
    const auto take = [&](const uint8_t* record) { ids.push_back(bytes::load_i32(record, 0)); };
    if (WalkIndex(kLibraryTable, 0, take) == repo_status::NoIndex) {
        WalkLiveRecords(kLibraryTable, take);
        std::sort(ids.begin(), ids.end());
    }
    return ids;
}

void RefreshLibraryCounts() {
    BitmapLibraryState& s = Library();
    const std::vector<int32_t> ids = LibraryIds();
    s.libraryCount = static_cast<int32_t>(ids.size());
    s.lastLibraryId = ids.empty() ? 0 : ids.back();
    s.pageCount = std::max(1, (s.libraryCount + kLibraryPageSize - 1) / kLibraryPageSize);
}

uint8_t NearestStandardColour(uint8_t r, uint8_t g, uint8_t b) {
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        const int dr = r - kStandardPictureColours[i][0], dg = g - kStandardPictureColours[i][1], db = b - kStandardPictureColours[i][2];
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<uint8_t>(best);
}

// One directory entry of an icon file checked against the file: the 32 x 32 picture in 4-bit pixels
// of the standard palette, or false to skip it.
bool ComposeIconImage(const std::vector<uint8_t>& file, size_t entry, uint8_t* pixels) {
    const uint8_t width = file[entry], height = file[entry + 1], colours = file[entry + 2];
    if (width != 32 || height != 32 || colours < 1 || colours > 16) return false;
    const uint32_t byteSize = bytes::load_u32(file.data(), entry + 8);
    const uint32_t offset = bytes::load_u32(file.data(), entry + 12);
    if (offset > file.size() || file.size() - offset < 40) return false;
    const uint8_t* header = file.data() + offset;
    const uint16_t bitCount = bytes::load_u16(header, 14);
    if (bytes::load_u32(header, 0) != 40) return false;
    // Two colours come at one bit per pixel, eight or sixteen at four.
    const bool oneBit = colours == 2 && bitCount == 1;
    const bool fourBit = (colours == 8 || colours == 16) && bitCount == 4;
    if (!oneBit && !fourBit) return false;
    const size_t tableBytes = oneBit ? 8 : 64;
    const size_t imageAt = offset + 40 + tableBytes;
    if (imageAt > file.size()) return false;
    uint8_t image[800] = {};
    const size_t imageBytes = std::min<size_t>({byteSize, 800, file.size() - imageAt});
    std::memcpy(image, file.data() + imageAt, imageBytes);
    const uint8_t* table = header + 40;
    const size_t colourRow = oneBit ? 4 : 16;
    const size_t maskAt = oneBit ? 128 : 512;
    std::memset(pixels, 0, kLibraryPixelBytes);
    for (int row = 0; row < 32; ++row)
        for (int x = 0; x < 32; ++x) {
            const uint8_t* colourLine = image + static_cast<size_t>(row) * colourRow;
            const int index = oneBit ? (colourLine[x / 8] >> (7 - x % 8)) & 1
                                     : (x % 2 == 0 ? colourLine[x / 2] >> 4 : colourLine[x / 2] & 15);
            uint8_t b = table[index * 4], g = table[index * 4 + 1], r = table[index * 4 + 2];
            const uint8_t* maskLine = image + maskAt + static_cast<size_t>(row) * 4;
            if ((maskLine[x / 8] >> (7 - x % 8)) & 1) {
                r ^= 0xFF;
                g ^= 0xFF;
                b ^= 0xFF;
            }
            const uint8_t c = NearestStandardColour(r, g, b);
            uint8_t& out = pixels[row * 16 + x / 2];
            out = static_cast<uint8_t>(x % 2 == 0 ? (out & 0x0F) | (c << 4) : (out & 0xF0) | c);
        }
    return true;
}

bool PhiTypeUsesPicture(int32_t id) {
    const int32_t code = LockRepoTable(11, 4);
    if (code == repo_lock::Failed) return true;  // unknown: refuse rather than orphan a phi type
    int16_t key = static_cast<int16_t>(id);
    RepoReply found = RunRepoRequest(repo_op::FindAll, 11, 0, 4, &key);
    if (found.block) GlobalFree(found.block);
    ReleaseRepoTable(code, 11, 4);
    return found.status == 0;
}

void UpdatePageButtons(HWND window) {
    const BitmapLibraryState& s = Library();
    EnableWindow(GetDlgItem(window, kPrev), s.page > 1);
    EnableWindow(GetDlgItem(window, kNext), s.page < s.pageCount);
}

void PaintLibrary(HWND window, HDC dc) {
    const BitmapLibraryState& s = Library();
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 14, 14, 417, 217);
    for (int y = 55; y <= 215; y += 40) {
        MoveToEx(dc, 15, y, nullptr);
        LineTo(dc, 416, y);
    }
    for (int x = 55; x <= 415; x += 40) {
        MoveToEx(dc, x, 15, nullptr);
        LineTo(dc, x, 216);
    }
    uint8_t pixels[kLibraryPixelBytes];
    for (int k = 0; k < kLibraryPageSize; ++k) {
        const int32_t position = (std::max(s.page, 1) - 1) * kLibraryPageSize + k;
        const int left = 15 + (k % kLibraryColumns) * kLibraryCell + 4, top = 15 + (k / kLibraryColumns) * kLibraryCell + 4;
        if (position < s.libraryCount && ReadLibraryPixelsAt(position, pixels)) {
            if (HBITMAP picture = PixelsToBitmap(dc, pixels)) {
                StretchBitmapToDC(dc, picture, left, top, 32, 32);
                DeleteObject(picture);
            }
        } else {
            RECT white{left, top, left + 32, top + 32};
            FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
    }
    if (s.selected >= 0) {
        HPEN red = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, red);
        const int left = 15 + (s.selected % kLibraryColumns) * kLibraryCell, top = 15 + (s.selected / kLibraryColumns) * kLibraryCell;
        Rectangle(dc, left + 2, top + 2, left + 39, top + 39);
        SelectObject(dc, oldPen);
        DeleteObject(red);
    }
    SelectObject(dc, oldBrush);
    (void)window;
}

void RepaintGrid(HWND window) {
    RECT grid{14, 14, 418, 218};
    InvalidateRect(window, &grid, TRUE);
}

void ShowPageOf(HWND window, int32_t id) {
    BitmapLibraryState& s = Library();
    const int32_t position = LibraryPositionOfId(id);
    s.page = position / kLibraryPageSize + 1;
    s.selected = position % kLibraryPageSize;
    UpdatePageButtons(window);
    RepaintGrid(window);
}

int32_t SelectedPosition() {
    const BitmapLibraryState& s = Library();
    if (s.selected < 0) return -1;
    const int32_t position = (s.page - 1) * kLibraryPageSize + s.selected;
    return position < s.libraryCount ? position : -1;
}

// The wait cursor while it lives; the cursor before it comes back after.
class LibraryWaitCursor {
public:
    LibraryWaitCursor() : previous_(SetCursor(LoadCursorA(0, IDC_WAIT))) {}
    ~LibraryWaitCursor() { SetCursor(previous_); }
    LibraryWaitCursor(const LibraryWaitCursor&) = delete;
    LibraryWaitCursor& operator=(const LibraryWaitCursor&) = delete;

private:
    HCURSOR previous_;
};

void AddIconFiles(HWND window) {
    std::vector<char> names(16072, 0);
    std::strcpy(names.data(), "*.ico");
    OPENFILENAMEA ofn{};
    ofn.hwndOwner = window;
    ofn.lpstrFilter = "icon Files(*.ico)\0*.ico\0";
    ofn.lpstrFile = names.data();
    ofn.nMaxFile = static_cast<DWORD>(names.size());
    ofn.lpstrTitle = "Add Icon File";
    ofn.lpstrDefExt = "ico";
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetOpenFileNameA(&ofn)) return;
    // One name, or a folder followed by names, each ended by a terminator.
    std::vector<std::string> parts;
    for (const char* p = names.data(); *p; p += std::strlen(p) + 1) parts.emplace_back(p);
    LibraryWaitCursor wait;
    if (parts.size() == 1) ImportIconFile(window, parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) ImportIconFile(window, parts[0] + "/" + parts[i]);
    UpdatePageButtons(window);
    RepaintGrid(window);
}

void DeleteSelectedPicture(HWND window) {
    BitmapLibraryState& s = Library();
    const int32_t position = SelectedPosition();
    if (position < 0) return;
    if (PhiTypeUsesPicture(LibraryIdAt(position))) {
        ShowCatalogError(window, kUsedPictureMessage, 0);
        return;
    }
    DeleteLibraryBitmapAt(position);
    s.selected = -1;
    s.page = std::min(s.page, s.pageCount);
    RepaintGrid(window);
    UpdatePageButtons(window);
}

// The current page slides in over the grid's interior, `from` 1 from the right, -1 from the left,
// 5 pixels a step, ending with the whole page; the window shows each step.
void SlidePageIn(HWND window, int from) {
    BitmapLibraryState& s = Library();
    const int width = kGridInterior.right - kGridInterior.left, height = kGridInterior.bottom - kGridInterior.top;
    HDC dc = GetDC(window);
    HDC page = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    if (!page || !bitmap) {
        if (page) DeleteDC(page);
        if (bitmap) DeleteObject(bitmap);
        ReleaseDC(window, dc);
        RepaintGrid(window);
        return;
    }
    HGDIOBJ old = SelectObject(page, bitmap);
    const RECT all{0, 0, width, height};
    FillRect(page, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    SetViewportOrgEx(page, -kGridInterior.left, -kGridInterior.top, nullptr);
    PaintLibrary(window, page);
    SetViewportOrgEx(page, 0, 0, nullptr);
    s.sliding = true;
    for (int shown = 0; shown < width;) {
        shown = std::min(shown + kSlideStep, width);
        const int hidden = width - shown;
        if (from > 0)
            BitBlt(dc, kGridInterior.left + hidden, kGridInterior.top, shown, height, page, 0, 0, SRCCOPY);
        else
            BitBlt(dc, kGridInterior.left, kGridInterior.top, shown, height, page, hidden, 0, SRCCOPY);
        if (s.slideObserver) s.slideObserver(window, shown);
        // Lets the screen show the step; input stays queued until the slide is over.
        MSG pending;
        PeekMessageA(&pending, window, WM_NULL, WM_NULL, PM_NOREMOVE);
        if (hidden > 0) Sleep(kSlidePauseMs);
    }
    s.sliding = false;
    ValidateRect(window, &kGridInterior);
    SelectObject(page, old);
    DeleteObject(bitmap);
    DeleteDC(page);
    ReleaseDC(window, dc);
}

void TurnPage(HWND window, int32_t step) {
    BitmapLibraryState& s = Library();
    if (s.sliding || (step > 0 && s.page >= s.pageCount) || (step < 0 && s.page <= 1)) return;
    LibraryWaitCursor wait;
    UpdateWindow(window);  // the old page is on the screen before the new one slides over it
    s.selected = -1;
    s.page += step;
    UpdatePageButtons(window);
    SlidePageIn(window, step);
}

void CopySelectedPicture(HWND window) {
    const int32_t position = SelectedPosition();
    uint8_t pixels[kLibraryPixelBytes];
    if (position < 0 || !ReadLibraryPixelsAt(position, pixels)) return;
    HDC dc = GetDC(window);
    HBITMAP picture = PixelsToBitmap(dc, pixels);
    ReleaseDC(window, dc);
    if (!picture || !OpenClipboard(window)) {
        if (picture) DeleteObject(picture);
        return;
    }
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, picture);
    CloseClipboard();
}

// The top-left 32 x 32 pixels of the clipboard's bitmap, over white, replace the selected picture.
void PasteOverSelectedPicture(HWND window) {
    const int32_t position = SelectedPosition();
    if (position < 0 || !IsClipboardFormatAvailable(CF_BITMAP) || !OpenClipboard(window)) return;
    HBITMAP source = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    uint8_t pixels[kLibraryPixelBytes] = {};
    bool taken = false;
    if (source) {
        HDC screen = GetDC(window);
        HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
        HBITMAP square = CreateCompatibleBitmap(screen, 32, 32);
        HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, square);
        RECT all{0, 0, 32, 32};
        FillRect(to, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        BITMAP size{};
        GetObjectA(source, sizeof size, &size);
        BitBlt(to, 0, 0, std::min(32, static_cast<int>(size.bmWidth)), std::min(32, static_cast<int>(size.bmHeight)), from, 0, 0,
               SRCCOPY);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const COLORREF c = GetPixel(to, x, y);
                const uint8_t index = NearestStandardColour(GetRValue(c), GetGValue(c), GetBValue(c));
                uint8_t& out = pixels[(31 - y) * 16 + x / 2];
                out = static_cast<uint8_t>(x % 2 == 0 ? (out & 0x0F) | (index << 4) : (out & 0xF0) | index);
            }
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
        DeleteObject(square);
        DeleteDC(from);
        DeleteDC(to);
        ReleaseDC(window, screen);
        taken = true;
    }
    CloseClipboard();
    if (taken && WriteLibraryPixelsAt(pixels, position)) RepaintGrid(window);
}

void CloseLibraryWindow(HWND window) {
    BitmapLibraryState& s = Library();
    if (s.owner && IsWindow(s.owner)) {
        EnableWindow(s.owner, TRUE);
        SetActiveWindow(s.owner);
    }
    DestroyWindow(window);
}

void CreateLibraryButtons(HWND window, bool hideSelect) {
    BitmapLibraryState& s = Library();
    struct Button {
        const char* caption;
        int id, x, y, width;
    } const buttons[] = {{"&Add", kAdd, 422, 26, 100},      {"&Delete", kDelete, 422, 52, 100},
                         {"&Prev", kPrev, 422, 92, 100},    {"&Next", kNext, 422, 118, 100},
                         {"C&opy", kCopy, 422, 158, 100},   {"Pas&te", kPaste, 422, 184, 100},
                         {"&Select", kSelect, 20, 222, 193}, {"&Cancel", kCancel, 213, 222, 193}};
    s.font = CreateFontA(16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, PROOF_QUALITY, VARIABLE_PITCH | FF_ROMAN,
                         "Times New Roman");
    for (const Button& b : buttons) {
        HWND button = CreateWindowExA(0, "Button", b.caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, b.x, b.y, b.width,
                                      25, window, static_cast<HMENU>(b.id), 0, nullptr);
        if (button && s.font) SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<uintptr_t>(s.font)), 0);
    }
    if (hideSelect) ShowWindow(GetDlgItem(window, kSelect), SW_HIDE);
}

}  // namespace

// ---- The library table ----

int32_t LoadLibraryTable() {
    BitmapLibraryState& s = Library();
    s.lockCode = LockRepoTable(kLibraryTable, 0);
    if (s.lockCode == repo_lock::Failed) {
        ShowDataServerError(1);
        return 1;
    }
    RefreshLibraryCounts();
    return 0;
}

void WriteBackLibraryTable() {
    const int32_t status = RunRepoRequest(repo_op::WriteBack, kLibraryTable, 0, 0, nullptr).status;
    if (status != 0) ShowDataServerError(status);
}

void CloseLibraryTable() {
    BitmapLibraryState& s = Library();
    if (s.lockCode == repo_lock::Failed) return;
    WriteBackLibraryTable();
    ReleaseRepoTable(s.lockCode, kLibraryTable, 0);
    s.lockCode = repo_lock::Failed;
}

int32_t AddLibraryBitmap(const uint8_t* pixels) {
    BitmapLibraryState& s = Library();
    std::vector<uint8_t> record(kLibraryRecordBytes, 0);
    bytes::store_i32(record.data(), 0, s.lastLibraryId + 1);
    std::memcpy(record.data() + kPixelsAt, pixels, kLibraryPixelBytes);
    const int32_t status = RunRepoRequest(repo_op::Add, kLibraryTable, 1, 0, record.data()).status;
    if (status != 0) {
        ShowDataServerError(status);
        return status;
    }
    ++s.libraryCount;
    ++s.lastLibraryId;
    s.pageCount = std::max(1, (s.libraryCount + kLibraryPageSize - 1) / kLibraryPageSize);
    return 0;
}

bool ReadLibraryPixelsAt(int32_t position, uint8_t* pixels) {
    const int32_t id = LibraryIdAt(position);
    if (id == 0) return false;
    const std::vector<uint8_t> record = FindPictureRecord(kLibraryTable, 0, id);
    if (record.empty()) return false;
    std::memcpy(pixels, record.data() + kPixelsAt, kLibraryPixelBytes);
    return true;
}

bool WriteLibraryPixelsAt(const uint8_t* pixels, int32_t position) {
    const int32_t id = LibraryIdAt(position);
    std::vector<uint8_t> record = id ? FindPictureRecord(kLibraryTable, 0, id) : std::vector<uint8_t>{};
    if (record.empty()) return false;
    std::memcpy(record.data() + kPixelsAt, pixels, kLibraryPixelBytes);
    const int32_t status = RunRepoRequest(repo_op::Update, kLibraryTable, 1, 0, record.data()).status;
    if (status != 0) ShowDataServerError(status);
    return status == 0;
}

int32_t DeleteLibraryBitmapAt(int32_t position) {
    const int32_t id = LibraryIdAt(position);
    if (id == 0) return 1;
    const std::vector<uint8_t> record = FindPictureRecord(kLibraryTable, 0, id);
    const int32_t status = record.empty() ? 1 : RunRepoRequest(repo_op::Delete, kLibraryTable, 1, 0, record.data()).status;
    if (status != 0) {
        ShowDataServerError(status);
        return status;
    }
    RefreshLibraryCounts();
    return 0;
}

int32_t LibraryPositionOfId(int32_t id) {
    const std::vector<int32_t> ids = LibraryIds();
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? 0 : static_cast<int32_t>(it - ids.begin());
}

int32_t LibraryIdAt(int32_t position) {
    const std::vector<int32_t> ids = LibraryIds();
    return position >= 0 && position < static_cast<int32_t>(ids.size()) ? ids[static_cast<size_t>(position)] : 0;
}

int32_t LibraryCount() { return Library().libraryCount; }
int32_t LibraryPageCount() { return Library().pageCount; }
int32_t LibraryCurrentPage() { return Library().page; }
int32_t LibrarySelectedCell() { return Library().selected; }
void SelectLibraryCell(int32_t cell) { Library().selected = cell; }

// ---- Icon import ----

int32_t ImportIconFile(HWND owner, const std::string& path) {
    // The file dialog gives the path in Windows form.
    std::ifstream in(MapWindowsPath(path), std::ios::binary);
    if (!in) {
        char text[64];
        std::snprintf(text, sizeof text, "%s:%d", "Error Code =", 2);
        ShowErrorBox(owner, text, 0, MB_ICONERROR);
        return 0;
    }
    // Icon files are small; a larger file is cut, and the checks below keep every read inside it.
    // The buffer is as large as the file (a stream that tells no size gets the whole cut): a small
    // icon is not read into a megabyte cleared first.
    constexpr std::streamoff kLargestRead = 1 << 20;
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
    if (length < 0 || length > kLargestRead) length = kLargestRead;
    in.clear();
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> file;
    file.resize(static_cast<size_t>(length));
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
    file.resize(static_cast<size_t>(in.gcount()));
    if (file.size() < 22 || bytes::load_u16(file.data(), 0) != 0 || bytes::load_u16(file.data(), 2) != 1) {
        ShowErrorBox(owner, "The format of the selected file is invalid, or not supported.", 0, MB_ICONERROR);
        return 0;
    }
    const int32_t images = std::min<int32_t>(bytes::load_u16(file.data(), 4), 6);
    int32_t added = 0;
    for (int32_t k = 0; k < images; ++k) {
        const size_t entry = 6 + 16 * static_cast<size_t>(k);
        if (entry + 16 > file.size()) break;
        uint8_t pixels[kLibraryPixelBytes];
        if (!ComposeIconImage(file, entry, pixels)) continue;
        if (AddLibraryBitmap(pixels) != 0) break;
        ++added;
    }
    if (added && Library().window) RepaintGrid(Library().window);
    return added;
}

// ---- The window ----

LRESULT BitmapLibraryWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    BitmapLibraryState& s = Library();
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        PaintLibrary(window, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case kOwnerPictureMessage:
        ShowPageOf(window, static_cast<int32_t>(wParam));
        return 0;
    case WM_SETCURSOR:
        // The mouse moving over the window while a page slides in keeps the wait cursor.
        if (s.sliding) {
            SetCursor(LoadCursorA(0, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
        if (x > 17 && x < 415 && y > 17 && y < 215) {
            s.selected = (x - 15) / kLibraryCell + kLibraryColumns * ((y - 15) / kLibraryCell);
            RepaintGrid(window);
            if (message == WM_LBUTTONDBLCLK) SendMessageA(window, WM_COMMAND, kSelect, 0);
        }
        return 0;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kSelect: {
            const int32_t position = SelectedPosition();
            if (position < 0) return 0;
            if (s.owner) SendMessageA(s.owner, kOwnerChoiceMessage, static_cast<WPARAM>(LibraryIdAt(position)), 0);
            CloseLibraryWindow(window);
            return 0;
        }
        case kAdd: AddIconFiles(window); return 0;
        case kDelete: DeleteSelectedPicture(window); return 0;
        case kNext: TurnPage(window, 1); return 0;
        case kPrev: TurnPage(window, -1); return 0;
        case kCopy: CopySelectedPicture(window); return 0;
        case kPaste: PasteOverSelectedPicture(window); return 0;
        case kWriteBack: WriteBackLibraryTable(); return 0;
        case kClose:
        case kCancel: CloseLibraryWindow(window); return 0;
        default: break;
        }
        break;
    case WM_CLOSE:
        CloseLibraryWindow(window);
        return 0;
    case WM_DESTROY:
        if (s.owner && IsWindow(s.owner)) EnableWindow(s.owner, TRUE);
        CloseLibraryTable();
        if (s.font) DeleteObject(s.font);
        s = BitmapLibraryState{};
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void OpenBitmapLibrary(HWND owner, int32_t flag) {
    BitmapLibraryState& s = Library();
    if (s.window && IsWindow(s.window)) {
        SetFocus(s.window);
        return;
    }
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = BitmapLibraryWndProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), "ico");
    wc.lpszClassName = "BmpClass";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "BmpClass", "BitMap Library", WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 100, 540,
                                  290, owner, 0, 0, nullptr);
    if (!window) return;
    // The frame may have registered the class with a stand-in procedure: this window answers here.
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BitmapLibraryWndProc));
    s.window = window;
    s.owner = owner;
    CreateLibraryButtons(window, flag != 0);
    LoadLibraryTable();
    s.selected = -1;
    s.page = 0;
    // The whole handle goes to the owner, which answers with its current picture, if any.
    if (owner) SendMessageA(owner, kOwnerPictureMessage, static_cast<WPARAM>(static_cast<uintptr_t>(window)), 0);
    if (s.page == 0) s.page = 1;
    UpdatePageButtons(window);
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
}

void SetLibrarySlideObserver(LibrarySlideObserver observer) { Library().slideObserver = observer; }

HWND BitmapLibraryWindow() {
    const BitmapLibraryState& s = Library();
    return s.window && IsWindow(s.window) ? s.window : 0;
}
