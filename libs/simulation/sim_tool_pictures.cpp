// The simulation's own glyphs (cases, clock, expansion arrows, case table, run control, options)
// beside the kit's shared ones.
#include "libs/simulation/sim_tool_pictures.h"

#include "platform/win32/gdi.h"
#include "shared/diagramkit/kit_tool_pictures.h"

#include <array>
#include <iterator>

namespace {

using namespace kit_ink;

// Paints small tool-button pictures from boxes, polygons and lines at fixed pixel coordinates and
// hands them to the shared kit as one table. The glyph functions here keep no state and draw only
// on the ink they are given, so what is painted later lies over what came before. The two public
// functions at the end read the same table, which keeps the names listed in step with the pictures
// registered.
void Cases(const KitInk& k) {
    k.polygon(std::array<POINT, 4>{POINT{12, 2}, POINT{17, 7}, POINT{12, 12}, POINT{7, 7}}, kYellow, kBlack);
    k.line(7, 7, 4, 7, kBlack);
    k.line(4, 7, 4, 16, kBlack);
    k.line(17, 7, 20, 7, kBlack);
    k.line(20, 7, 20, 16, kBlack);
    k.box(2, 15, 7, 18, kWhite, kBlack);
    k.box(18, 15, 23, 18, kWhite, kBlack);
}

void Clock(const KitInk& k) {
    k.ellipse(6, 2, 19, 17, kWhite, kBlack);
    k.line(12, 9, 12, 4, kBlack);
    k.line(12, 9, 16, 11, kRed);
}

// The arrow is painted after the box so that its head covers the box's edge. Down, the shaft runs
// from y 2 to 7 and the head on to a tip at 13, inside the box that starts at 11.
void ArrowInto(const KitInk& k, bool down) {
    k.box(5, down ? 11 : 2, 20, down ? 18 : 9, kWhite, kBlack);
    const int tip = down ? 13 : 2, base = down ? 7 : 8;
    k.polygon(std::array<POINT, 3>{POINT{8, base}, POINT{17, base}, POINT{12, tip}}, kBlue, kNavy);
    k.fill(11, down ? 2 : base, 14, down ? base : 17, kBlue);
}
void ExpandDown(const KitInk& k) { ArrowInto(k, true); }
void ExpandUp(const KitInk& k) { ArrowInto(k, false); }

void CaseTable(const KitInk& k) {
    k.box(4, 3, 21, 17, kWhite, kBlack);
    k.fill(5, 4, 21, 7, kNavy);
    for (int y : {10, 13}) k.line(4, y, 21, y, kBlack);
    for (int x : {10, 15}) k.line(x, 3, x, 17, kBlack);
}

void PlayTriangle(const KitInk& k, int left) {
    k.polygon(std::array<POINT, 3>{POINT{left, 3}, POINT{left + 8, 10}, POINT{left, 17}}, kGreen, kBlack);
}
void Step(const KitInk& k) {
    // The tip lands at 7 + 8 = 15, just left of the bar that starts at 16.
    PlayTriangle(k, 7);
    k.fill(16, 3, 19, 18, kBlack);
}
void Play(const KitInk& k) { PlayTriangle(k, 9); }
void Pause(const KitInk& k) {
    k.fill(8, 4, 11, 17, kBlue);
    k.fill(15, 4, 18, 17, kBlue);
}
void Stop(const KitInk& k) { k.box(7, 4, 18, 15, kRed, kBlack); }

void Page(const KitInk& k, int l, int t) {
    k.box(l, t, l + 10, t + 13, kWhite, kBlack);
    // Three rows to a page: with t = 3 they start at y 6, 9 and 12, and 15 ends the loop.
    for (int y = t + 3; y < t + 12; y += 3) {
        k.fill(l + 2, y, l + 4, y + 2, kGreen);
        k.line(l + 5, y + 1, l + 9, y + 1, kBlack);
    }
}
void Options(const KitInk& k) { Page(k, 8, 3); }
void OptionsSecondPage(const KitInk& k) {
    // The back page goes first, so that the front one covers its corner.
    Page(k, 5, 2);
    Page(k, 11, 5);
}

constexpr KitToolPicture kToolPictures[] = {
    {"HAND", 2, KitHandGlyph},   {"REDUCE", 2, KitReduceGlyph},   {"BLOW", 2, KitBlowUpGlyph},  {"PRINT", 2, KitPrinterGlyph},
    {"CASE", 3, Cases},          {"SIM", 3, Clock},               {"EXPDOWN", 2, ExpandDown}, {"EXPUP", 2, ExpandUp},
    {"EXIT", 3, KitDoorGlyph},   {"GEN", 3, KitGenerateGlyph},    {"EXPCASE", 3, CaseTable}, {"STEP", 3, Step},
    {"SIMPLAY", 3, Play},        {"SIMPAUSE", 3, Pause},          {"SIMSTOP", 3, Stop},      {"SIMOPT", 3, Options},
    {"SIMOPTNEW", 3, OptionsSecondPage},
};

}  // namespace

std::vector<std::string> SimToolPictureNames() { return KitToolPictureNames(kToolPictures, std::size(kToolPictures)); }

void RegisterSimToolPictures(HINSTANCE instance) {
    RegisterKitToolPictures(instance, kToolPictures, std::size(kToolPictures));
}
