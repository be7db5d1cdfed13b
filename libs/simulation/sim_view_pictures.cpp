#include "libs/simulation/sim_view_pictures.h"

#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "shared/diagramkit/kit_tool_pictures.h"

#include <array>
#include <iterator>

namespace {

using namespace kit_ink;

constexpr int kPictureSide = 32;

// A person: head and body in the mark's colour.
void Agent(const KitInk& k, COLORREF colour) {
    k.ellipse(11, 2, 21, 12, colour, kBlack);
    k.polygon(std::array<POINT, 4>{POINT{6, 30}, POINT{9, 14}, POINT{23, 14}, POINT{26, 30}}, colour, kBlack);
}
void AgentE(const KitInk& k) { Agent(k, kGreen); }
void AgentM(const KitInk& k) { Agent(k, kBlue); }
void AgentH(const KitInk& k) { Agent(k, kRed); }

void TrayGlyph(const KitInk& k) {
    k.polygon(std::array<POINT, 4>{POINT{1, 12}, POINT{31, 12}, POINT{27, 28}, POINT{5, 28}}, kSilver, kBlack);
    k.line(5, 16, 27, 16, kGrey);
}

void ErrorMarkGlyph(const KitInk& k) {
    k.ellipse(1, 1, 31, 31, kRed, kDarkRed);
    k.line(9, 9, 23, 23, kWhite, 3);
    k.line(23, 9, 9, 23, kWhite, 3);
}


struct ViewPicture {
    const char* name;
    KitGlyph glyph;
};
constexpr ViewPicture kViewPictures[] = {{"AGENTE", AgentE}, {"AGENTM", AgentM}, {"AGENTH", AgentH},
                                         {"TRAY", TrayGlyph}, {"ErrorMARK", ErrorMarkGlyph}, {"STOPOL", KitStopGlyph}};

// The pen cursor of drawing a link, 32 x 32 (the insertion cursors are the kit's).
const char* const kDrawPen[32] = {
    "X...............................", "XX..............................", "XOX.............................",
    "XOOX............................", ".XOOX...........................", "..XOOX..........................",
    "...XOOX.........................", "....XOOX........................", ".....XOOX.......................",
    "......XOOX......................", ".......XOOX.....................", "........XOOX....................",
    ".........XOX....................", "..........X.....................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................"};

struct ViewCursor {
    const char* name;
    const char* const* rows;
    int hotX, hotY;
};
constexpr ViewCursor kViewCursors[] = {{"DrawCursor", kDrawPen, 0, 0}};

}  // namespace

void RegisterSimViewPictures(HINSTANCE instance) {
    for (const ViewPicture& p : kViewPictures) {
        const std::vector<uint8_t> dib = DrawKitPicture(kPictureSide, kPictureSide, kWhite, p.glyph);
        if (!dib.empty()) RegisterBitmapResource(instance, p.name, dib.data(), dib.size());
    }
    RegisterKitInsertionCursors(instance);
    for (const ViewCursor& c : kViewCursors) {
        CursorTemplate picture;
        picture.hotX = c.hotX;
        picture.hotY = c.hotY;
        picture.rows = c.rows;
        RegisterCursorResource(instance, c.name, picture);
    }
}

std::vector<std::string> SimViewBitmapNames() {
    std::vector<std::string> names;
    for (const ViewPicture& p : kViewPictures) names.push_back(p.name);
    return names;
}

std::vector<std::string> SimViewCursorNames() {
    std::vector<std::string> names = KitInsertionCursorNames();
    for (const ViewCursor& c : kViewCursors) names.push_back(c.name);
    return names;
}
