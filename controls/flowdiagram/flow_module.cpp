// The control module's shared tables. The colour table's first 16 entries are the standard
// colours; a display of more than 256 colours adds the halftone colours, ending in 252 entries.
#include "controls/flowdiagram/flow_module.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstdlib>
#include <string>

namespace {

// Keeps one module object for the whole process and fills it with the bitmaps, colours and cursors
// that the controls share. FlowModule makes the object on first use and runs InitInstance, which
// fills vectors that the lookup methods then read by position. The cursors are drawn here as rows
// of characters, one pixel function per picture, and must be registered before InitInstance loads
// them. The module keeps ownership of the bitmaps it hands out: ExitInstance deletes them, run by
// endModule at the platform's reset. A later FlowModule call then starts a fresh module, so
// references and handles from before the reset must not be kept.
CQz_FlowApp*& moduleSlot() {
    static CQz_FlowApp* module = nullptr;
    return module;
}

void endModule() {
    CQz_FlowApp*& module = moduleSlot();
    if (!module) return;
    module->ExitInstance();
    delete module;
    module = nullptr;
}
// The platform's reset frees every GDI object; the module goes first, before it.
const win32::ResetRegistration kEndModule(&endModule, static_cast<win32::ResetOrder>(49));

constexpr COLORREF kStandardColours[16] = {0x000000, 0x000080, 0x008000, 0x800000, 0x808000, 0x008080,
                                           0x800080, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0xFF0000,
                                           0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF};

}  // namespace

std::vector<COLORREF> BuildColourTable(int numColors) {
    std::vector<COLORREF> table(std::begin(kStandardColours), std::end(kStandardColours));
    // The extended table grows in steps: 16 standard colours, 2 more, 7 light greys, 5 dark greys,
    // 216 cube colours and 6 single-channel shades give 252.
    if (numColors != -1) return table;
    table.push_back(0xC0DCC0);
    table.push_back(0xA6CAF0);
    for (COLORREF grey = 0xEEEEEE; grey >= 0x888888; grey -= 0x111111) table.push_back(grey);
    for (COLORREF dark : {0x777777u, 0x555555u, 0x444444u, 0x222222u, 0x111111u}) table.push_back(dark);
    static const BYTE levels[] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
    // Red changes fastest, so the cube starts at index 30 with 0xFFFFFF and index 31 is 0xFFFFCC.
    // Some colours occur twice in the table, 0xCCCCCC for one, so a colour does not identify a
    // single index.
    for (BYTE blue : levels)
        for (BYTE green : levels)
            for (BYTE red : levels) table.push_back(RGB(red, green, blue));
    // COLORREF holds blue in the high byte, so the shifts give blue, green and red: the first
    // entry is 0xEE0000, a blue.
    for (int shift : {16, 8, 0})
        for (COLORREF level : {0xEEu, 0xDDu}) table.push_back(level << shift);
    return table;
}

BOOL CQz_FlowApp::InitInstance() {
    // The vectors are filled by push_back, so a second run would append duplicates behind the
    // first set.
    if (started_) return TRUE;
    started_ = true;
    for (int i = 0; i < kPatternCount; ++i) patterns_.push_back(MakePatternBitmap(i));
    for (int i = 0; i < kPartPictureCount; ++i) partPictures_.push_back(MakePartPicture(i));
    // BarImages maps each resource number to its position in this array, so the two orders must
    // change together.
    const int resources[4] = {kDiagramViewImages, kFormattingImages, kShapeStyleImages, kConstructionImages};
    for (int i = 0; i < 4; ++i) barImages_[i] = MakeBarImages(resources[i]);
    // The colours the display can show, asked of the first top-level window there is.
    HWND top = GetTopWindow(0);
    HDC dc = GetDC(top);
    const int numColors = GetDeviceCaps(dc, NUMCOLORS);
    ReleaseDC(top, dc);
    colours_ = BuildColourTable(numColors);
    // The arrow, the crosshair of the creation tools and the grid-line cursors.
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // LoadCursorA finds these pictures by resource number, so registration has to come first.
    RegisterFlowCursors(instance);
    // The order here defines the indexes in flow_cursor: index 3 is resource 250.
    for (int resource : {253, 255, 251, 250, 252, 254}) cursors_.push_back(LoadCursorA(instance, MAKEINTRESOURCE(resource)));
    nodeObjectFormat_ = RegisterClipboardFormatA("Node Object");
    SetClipboardFormatMimeType(nodeObjectFormat_, "application/x-node-object");
    return TRUE;
}

int CQz_FlowApp::ExitInstance() {
    colours_.clear();
    for (HBITMAP b : patterns_) DeleteObject(b);
    patterns_.clear();
    for (HBITMAP b : partPictures_) DeleteObject(b);
    partPictures_.clear();
    for (HBITMAP& b : barImages_) {
        DeleteObject(b);
        b = 0;
    }
    // Cursors from LoadCursorA are shared, so they are dropped without being destroyed, unlike the
    // bitmaps.
    cursors_.clear();
    started_ = false;
    return 0;
}

// The range check also covers the empty vector before InitInstance and after ExitInstance: the
// answer is then 0.
HBITMAP CQz_FlowApp::PartPicture(int index) const {
    return index >= 0 && index < static_cast<int>(partPictures_.size()) ? partPictures_[static_cast<size_t>(index)] : 0;
}

HBITMAP CQz_FlowApp::PatternBitmap(int index) const {
    return index >= 0 && index < static_cast<int>(patterns_.size()) ? patterns_[static_cast<size_t>(index)] : 0;
}

HBITMAP CQz_FlowApp::BarImages(int resource) const {
    switch (resource) {
    case kDiagramViewImages: return barImages_[0];
    case kFormattingImages: return barImages_[1];
    case kShapeStyleImages: return barImages_[2];
    case kConstructionImages: return barImages_[3];
    default: return 0;
    }
}

namespace {

// A 32 x 32 picture from a rule that says what each pixel is.
template <class Pixel>
std::vector<std::string> drawCursor(Pixel pixel) {
    std::vector<std::string> rows(32, std::string(32, '.'));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = pixel(x, y);
    return rows;
}

char arrowPixel(int x, int y) {
    // An arrow whose tip is at (12, 7): a white body with a black outline, the stem below.
    const int dy = y - 7, dx = x - 12;
    if (dy < 0 || dy > 16 || dx < 0) return '.';
    if (dy <= 11) {
        if (dx > dy) return '.';
        return dx == 0 || dx == dy ? 'X' : 'O';
    }
    // Below row 11 the right edge moves in one pixel per row: dy 12 reaches dx 10, and dy 16
    // reaches dx 6, where the whole row is outline and closes the shape.
    if (dx > 11 - (dy - 11)) return '.';
    return dx == 0 || dx == 11 - (dy - 11) || dy == 16 ? 'X' : 'O';
}

char crossPixel(int x, int y) {
    // The arms run from 4 to 28, and the pixel at the hot spot (16, 16) stays open.
    if ((x == 16 && y >= 4 && y <= 28) || (y == 16 && x >= 4 && x <= 28)) return x == 16 && y == 16 ? '.' : 'X';
    return '.';
}

char verticalBarPixel(int x, int y) {
    if (x >= 15 && x <= 17 && y >= 6 && y <= 26) return x == 16 ? 'X' : 'O';
    if (y == 16 && ((x >= 10 && x <= 13) || (x >= 19 && x <= 22))) return 'X';
    return '.';
}

// Swapping the coordinates transposes the vertical picture, so a change there shows in both
// cursors.
char horizontalBarPixel(int x, int y) { return verticalBarPixel(y, x); }

char hollowPlusPixel(int x, int y) {
    const bool inBar = (x >= 13 && x <= 19 && y >= 6 && y <= 26) || (y >= 13 && y <= 19 && x >= 6 && x <= 26);
    if (!inBar) return '.';
    // Testing both shrunken bars together keeps the outline out of the crossing: (13, 16) is body,
    // while the corner (13, 13) is outline.
    const bool inner = (x >= 14 && x <= 18 && y >= 7 && y <= 25) || (y >= 14 && y <= 18 && x >= 7 && x <= 25);
    return inner ? 'O' : 'X';
}

char movePixel(int x, int y) {
    if ((x == 16 && y >= 6 && y <= 26) || (y == 16 && x >= 6 && x <= 26)) return 'X';
    const int ax = std::abs(x - 16), ay = std::abs(y - 16);
    // Each arrowhead narrows outwards: 7 pixels from the centre it is 7 wide, at 10 it is a single
    // pixel.
    if ((ay >= 7 && ay <= 10 && ax <= 10 - ay) || (ax >= 7 && ax <= 10 && ay <= 10 - ax)) return 'X';
    return '.';
}

}  // namespace

void RegisterFlowCursors(HINSTANCE instance) {
    struct Made {
        int resource;
        int hotX, hotY;
        char (*pixel)(int, int);
    };
    // Each hot spot must match its drawing; the arrow's (12, 7) is the tip that arrowPixel
    // measures from.
    const Made cursors[] = {{250, 16, 16, &horizontalBarPixel}, {251, 16, 16, &verticalBarPixel},
                            {252, 16, 16, &hollowPlusPixel},    {253, 12, 7, &arrowPixel},
                            {254, 16, 16, &movePixel},          {255, 16, 16, &crossPixel}};
    for (const Made& m : cursors) {
        const std::vector<std::string> rows = drawCursor(m.pixel);
        std::vector<const char*> texts;
        // These pointers refer into rows, which must stay alive and unchanged until the
        // registration call below has returned.
        for (const std::string& row : rows) texts.push_back(row.c_str());
        CursorTemplate picture;
        picture.hotX = m.hotX;
        picture.hotY = m.hotY;
        picture.rows = texts.data();
        RegisterCursorResource(instance, MAKEINTRESOURCE(m.resource), picture);
    }
}

HCURSOR CQz_FlowApp::Cursor(int index) const {
    return index >= 0 && index < static_cast<int>(cursors_.size()) ? cursors_[static_cast<size_t>(index)] : 0;
}

CQz_FlowApp& FlowModule() {
    CQz_FlowApp*& module = moduleSlot();
    if (!module) {
        // The slot is set before InitInstance runs, so a nested call during start-up gets this
        // same object instead of making another.
        module = new CQz_FlowApp;
        module->InitInstance();
    }
    return *module;
}
