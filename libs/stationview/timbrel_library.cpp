// The library's load (its kit windows register as "OruTimbrelDiag") and its pictures: the kit's
// shared tool glyphs, a station (a desk with an in-tray) and a stop sign.
#include "libs/stationview/timbrel_library.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_tool_pictures.h"
#include "shared/diagramkit/kit_window.h"

#include <array>
#include <iterator>

namespace {

using namespace kit_ink;

constexpr int kPictureSide = 32;

struct TimbrelLibraryLoad {
    TimbrelLibraryLoad() { SetKitDefaultClassName("OruTimbrelDiag"); }
};
const TimbrelLibraryLoad kTimbrelLibraryLoad;

// A work station: a screen on a desk with a tray of dockets beside it.
void StationGlyph(const KitInk& k) {
    k.box(3, 4, 21, 17, kNavy, kBlack);
    k.fill(5, 6, 19, 15, kBlue);
    k.fill(10, 17, 14, 21, kGrey);
    k.box(1, 21, 31, 25, kSilver, kBlack);
    k.box(23, 13, 31, 21, kYellow, kBlack);
    k.line(24, 16, 30, 16, kBlack);
    k.line(3, 25, 3, 31, kBlack, 2);
    k.line(29, 25, 29, 31, kBlack, 2);
}


struct Picture {
    const char* name;
    KitGlyph glyph;
};
constexpr Picture kPictures[] = {{"STATION", StationGlyph}, {"STOPOL", KitStopGlyph}};

constexpr KitToolPicture kToolPictures[] = {
    {"HAND", 2, KitHandGlyph}, {"REDUCE", 2, KitReduceGlyph}, {"BLOW", 2, KitBlowUpGlyph},
    {"GEN", 3, KitGenerateGlyph}, {"EXIT", 3, KitDoorGlyph},
};

}  // namespace

HINSTANCE TimbrelInstance() { return GetModuleHandleA("Timbrel"); }

void RegisterTimbrelPictures() {
    if (HBITMAP known = LoadBitmapA(TimbrelInstance(), "STATION")) {
        DeleteObject(known);
        return;
    }
    RegisterKitToolPictures(TimbrelInstance(), kToolPictures, std::size(kToolPictures));
    for (const Picture& p : kPictures) {
        const std::vector<uint8_t> dib = DrawKitPicture(kPictureSide, kPictureSide, kWhite, p.glyph);
        if (!dib.empty()) RegisterBitmapResource(TimbrelInstance(), p.name, dib.data(), dib.size());
    }
}

std::vector<std::string> TimbrelPictureNames() {
    std::vector<std::string> names = KitToolPictureNames(kToolPictures, std::size(kToolPictures));
    for (const Picture& p : kPictures) names.emplace_back(p.name);
    return names;
}
