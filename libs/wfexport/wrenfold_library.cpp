// The library's load (its kit windows register as "OruNorvikDiag") and the pictures of the export
// view's tool buttons: the kit's shared glyphs and two of the export's own, the process tree and
// the export to the integration server.
#include "libs/wfexport/wrenfold_library.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_tool_pictures.h"
#include "shared/diagramkit/kit_window.h"

#include <array>
#include <iterator>

namespace {

using namespace kit_ink;

struct WrenfoldLibraryLoad {
    WrenfoldLibraryLoad() { SetKitDefaultClassName("OruNorvikDiag"); }
};
const WrenfoldLibraryLoad kWrenfoldLibraryLoad;

// Three boxes joined as a tree: the process and the two it calls.
void TreeGlyph(const KitInk& k) {
    k.box(9, 2, 17, 7, kYellow, kBlack);
    k.line(13, 7, 13, 10, kBlack);
    k.line(6, 10, 20, 10, kBlack);
    k.line(6, 10, 6, 12, kBlack);
    k.line(20, 10, 20, 12, kBlack);
    k.box(2, 12, 10, 17, kWhite, kBlack);
    k.box(16, 12, 24, 17, kWhite, kBlack);
}

// A process page sent to the server on the right.
void ExportGlyph(const KitInk& k) {
    k.box(3, 3, 11, 16, kWhite, kBlack);
    for (int y : {6, 9, 12}) k.line(5, y, 9, y, kGrey);
    k.fill(12, 8, 17, 11, kGreen);
    k.polygon(std::array<POINT, 3>{POINT{16, 5}, POINT{21, 9}, POINT{16, 14}}, kGreen, kGreen);
    k.box(20, 4, 24, 16, kSilver, kNavy);
}

constexpr KitToolPicture kPictures[] = {
    {"HAND", 2, KitHandGlyph},    {"REDUCE", 2, KitReduceGlyph},      {"BLOW", 2, KitBlowUpGlyph},
    {"TREE", 3, TreeGlyph},       {"PRINT", 2, KitPrinterGlyph},      {"GEN", 3, KitGenerateGlyph},
    {"IDB_ExportJy", 3, ExportGlyph}, {"EXIT", 3, KitDoorGlyph},
};

}  // namespace

HINSTANCE WrenfoldInstance() { return GetModuleHandleA("Wrenfold"); }

void RegisterWrenfoldPictures() {
    if (HBITMAP known = LoadBitmapA(WrenfoldInstance(), "HAND1")) {
        DeleteObject(known);
        return;
    }
    RegisterKitToolPictures(WrenfoldInstance(), kPictures, std::size(kPictures));
}

std::vector<std::string> WrenfoldPictureNames() { return KitToolPictureNames(kPictures, std::size(kPictures)); }
