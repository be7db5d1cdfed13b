// The library's load (its kit windows register as "OruNorvikDiag"), the pictures of the export
// view's tool buttons (the kit's shared glyphs and two of the export's own, the process tree and
// the export to the integration server) and the 32 x 32 pictures its nodes draw: program activity,
// process activity and block of each engine, SOURCE, SINK, the stop, and the description and error
// marks; and the cursors of the process windows over their row and column lines.
#include "libs/wfexport/wrenfold_library.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_tool_pictures.h"
#include "shared/diagramkit/kit_window.h"

#include <array>
#include <iterator>
#include <vector>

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

// A program window: title bar and two lines of text.
void ProgramGlyph(const KitInk& k) {
    k.box(3, 5, 29, 27, kWhite, kNavy);
    k.fill(4, 6, 28, 10, kNavy);
    k.line(7, 15, 25, 15, kGrey);
    k.line(7, 20, 21, 20, kGrey);
}
// The earlier engine's program: the same window with a gear mark.
void EarlierProgramGlyph(const KitInk& k) {
    ProgramGlyph(k);
    k.ellipse(19, 17, 27, 25, kYellow, kBlack);
}
// A process: three steps in a row.
void ProcessGlyph(const KitInk& k) {
    k.box(2, 12, 10, 20, kYellow, kBlack);
    k.box(12, 12, 20, 20, kYellow, kBlack);
    k.box(22, 12, 30, 20, kYellow, kBlack);
    k.line(10, 16, 12, 16, kBlack);
    k.line(20, 16, 22, 16, kBlack);
}
void EarlierProcessGlyph(const KitInk& k) {
    k.box(1, 4, 31, 28, kSilver, kGrey);
    ProcessGlyph(k);
}
// A block: a frame around two steps.
void BlockGlyph(const KitInk& k) {
    k.box(2, 4, 30, 28, kWhite, kBlack);
    k.box(6, 12, 14, 20, kYellow, kBlack);
    k.box(18, 12, 26, 20, kYellow, kBlack);
    k.line(14, 16, 18, 16, kBlack);
}
void EarlierBlockGlyph(const KitInk& k) {
    BlockGlyph(k);
    k.line(2, 8, 30, 8, kBlack);
}
// SOURCE: a green disc with an arrow leaving it; SINK: a red disc with an arrow ending in it.
void SourceGlyph(const KitInk& k) {
    k.ellipse(2, 6, 22, 26, kGreen, kBlack);
    k.line(22, 16, 30, 16, kBlack, 2);
    k.polygon(std::array<POINT, 3>{POINT{26, 12}, POINT{31, 16}, POINT{26, 20}}, kBlack, kBlack);
}
void SinkGlyph(const KitInk& k) {
    k.line(1, 16, 9, 16, kBlack, 2);
    k.polygon(std::array<POINT, 3>{POINT{6, 12}, POINT{11, 16}, POINT{6, 20}}, kBlack, kBlack);
    k.ellipse(10, 6, 30, 26, kRed, kBlack);
}
// A note page with a folded corner, the whole picture wide, as the box of a node is drawn on it
// (the mask keeps only the page).
void DescribeGlyph(const KitInk& k) {
    k.polygon(std::array<POINT, 5>{POINT{0, 0}, POINT{24, 0}, POINT{31, 7}, POINT{31, 31}, POINT{0, 31}}, kYellow, kBlack);
    k.line(24, 0, 24, 7, kBlack);
    k.line(24, 7, 31, 7, kBlack);
}
void DescribeMaskGlyph(const KitInk& k) {
    k.polygon(std::array<POINT, 5>{POINT{0, 0}, POINT{24, 0}, POINT{31, 7}, POINT{31, 31}, POINT{0, 31}}, kBlack, kBlack);
}
// An error: a red triangle with an exclamation mark (and its mask).
void ErrorGlyph(const KitInk& k) {
    k.polygon(std::array<POINT, 3>{POINT{16, 2}, POINT{30, 29}, POINT{2, 29}}, kRed, kDarkRed);
    k.fill(15, 10, 18, 21, kWhite);
    k.fill(15, 24, 18, 27, kWhite);
}
void ErrorMaskGlyph(const KitInk& k) {
    k.polygon(std::array<POINT, 3>{POINT{16, 2}, POINT{30, 29}, POINT{2, 29}}, kBlack, kBlack);
}

struct NodePicture {
    const char* name;
    KitGlyph glyph;
};
constexpr NodePicture kNodePictures[] = {
    {"NORVIKPP23", EarlierProgramGlyph}, {"NORVIKPR23", EarlierProcessGlyph}, {"NORVIKBL23", EarlierBlockGlyph},
    {"NORVIKPPROC", ProgramGlyph},       {"NORVIKPROC", ProcessGlyph},        {"NORVIKBLOCK", BlockGlyph},
    {"NORVIKSOURCE", SourceGlyph},       {"NORVIKSINK", SinkGlyph},           {"STOPOL", KitStopGlyph},
    {"NORVIKDescribe1", DescribeGlyph},  {"NORVIKDescribe2", DescribeMaskGlyph},
    {"NORVIKError", ErrorGlyph},         {"NORVIKError2", ErrorMaskGlyph},
};
constexpr int kNodePictureSide = 32;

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
    RegisterKitInsertionCursors(WrenfoldInstance());
    for (const NodePicture& p : kNodePictures) {
        const std::vector<uint8_t> dib = DrawKitPicture(kNodePictureSide, kNodePictureSide, kWhite, p.glyph);
        if (!dib.empty()) RegisterBitmapResource(WrenfoldInstance(), p.name, dib.data(), dib.size());
    }
}

std::vector<std::string> WrenfoldPictureNames() { return KitToolPictureNames(kPictures, std::size(kPictures)); }
