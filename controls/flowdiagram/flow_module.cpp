// The control module's shared tables. The colour table's first 16 entries are the standard
// colours; a display of more than 256 colours adds the halftone colours, ending in 252 entries.
#include "controls/flowdiagram/flow_module.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

namespace {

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
    if (numColors != -1) return table;
    table.push_back(0xC0DCC0);
    table.push_back(0xA6CAF0);
    for (COLORREF grey = 0xEEEEEE; grey >= 0x888888; grey -= 0x111111) table.push_back(grey);
    for (COLORREF dark : {0x777777u, 0x555555u, 0x444444u, 0x222222u, 0x111111u}) table.push_back(dark);
    static const BYTE levels[] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
    for (BYTE blue : levels)
        for (BYTE green : levels)
            for (BYTE red : levels) table.push_back(RGB(red, green, blue));
    for (int shift : {16, 8, 0})
        for (COLORREF level : {0xEEu, 0xDDu}) table.push_back(level << shift);
    return table;
}

BOOL CQz_FlowApp::InitInstance() {
    if (started_) return TRUE;
    started_ = true;
    for (int i = 0; i < kPatternCount; ++i) patterns_.push_back(MakePatternBitmap(i));
    const int resources[4] = {kDiagramViewImages, kFormattingImages, kShapeStyleImages, kConstructionImages};
    for (int i = 0; i < 4; ++i) barImages_[i] = MakeBarImages(resources[i]);
    // The colours the display can show, asked of the first top-level window there is.
    HWND top = GetTopWindow(0);
    HDC dc = GetDC(top);
    const int numColors = GetDeviceCaps(dc, NUMCOLORS);
    ReleaseDC(top, dc);
    colours_ = BuildColourTable(numColors);
    // The arrow, the crosshair of the creation tools and the grid-line cursors.
    for (LPCSTR cursor : {IDC_ARROW, IDC_CROSS, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_ARROW})
        cursors_.push_back(LoadCursorA(0, cursor));
    nodeObjectFormat_ = RegisterClipboardFormatA("Node Object");
    return TRUE;
}

int CQz_FlowApp::ExitInstance() {
    colours_.clear();
    for (HBITMAP b : patterns_) DeleteObject(b);
    patterns_.clear();
    for (HBITMAP& b : barImages_) {
        DeleteObject(b);
        b = 0;
    }
    cursors_.clear();
    started_ = false;
    return 0;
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

HCURSOR CQz_FlowApp::Cursor(int index) const {
    return index >= 0 && index < static_cast<int>(cursors_.size()) ? cursors_[static_cast<size_t>(index)] : 0;
}

CQz_FlowApp& FlowModule() {
    CQz_FlowApp*& module = moduleSlot();
    if (!module) {
        module = new CQz_FlowApp;
        module->InitInstance();
    }
    return *module;
}
