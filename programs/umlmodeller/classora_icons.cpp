// The 16 x 16 icons of the model tree and the tab strip (176 to 199, 224 to 227), drawn here: a
// framed tile whose colour and mark differ from icon to icon, so that every kind is told apart.
#include "programs/umlmodeller/classora_resources.h"

#include "platform/mfc/ui/tool_pictures.h"
#include "platform/mfc/ui/wnd.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"

#include <array>
#include <iterator>

namespace {

constexpr int kSide = 16;

constexpr std::array<DWORD, 8> kFills = {0xFFF2D06B, 0xFF7FB3E6, 0xFF9CD37F, 0xFFE68F7F,
                                         0xFFC29BE0, 0xFF7FD6CF, 0xFFE0B07F, 0xFFB8B8B8};

void RegisterTile(HINSTANCE instance, int id) {
    std::array<DWORD, kSide * kSide> pixels{};
    const DWORD fill = kFills[static_cast<size_t>(id) % kFills.size()];
    const DWORD ink = 0xFF303030;
    const int mark = (id / 8) % 4;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            DWORD colour = 0;  // transparent outside the tile
            if (x >= 1 && x <= 14 && y >= 1 && y <= 14) {
                const bool frame = x == 1 || x == 14 || y == 1 || y == 14;
                bool marked = false;
                switch (mark) {
                case 0: marked = y == 5 || y == 9; break;              // two rows: a box with compartments
                case 1: marked = x == 7 || x == 8; break;              // a bar down the middle
                case 2: marked = x == y; break;                        // a diagonal
                default: marked = x >= 6 && x <= 9 && y >= 6 && y <= 9; break;  // a dot
                }
                colour = frame || marked ? ink : fill;
            }
            pixels[static_cast<size_t>(y * kSide + x)] = colour;
        }
    RegisterIconResource(instance, MAKEINTRESOURCE(id), kSide, kSide, pixels.data());
}

}  // namespace

HBITMAP MakeMainToolBarImages() {
    static const ToolPicture pictures[] = {ToolPicture::NewPage, ToolPicture::Open,  ToolPicture::Save,
                                           ToolPicture::NewDiagram, ToolPicture::Cut, ToolPicture::Copy,
                                           ToolPicture::Paste,   ToolPicture::Print, ToolPicture::Help};
    return MakeToolPictureStrip(pictures, static_cast<int>(std::size(pictures)));
}

void RegisterClassoraIcons() {
    HINSTANCE instance = AfxGetResourceHandle();
    for (int id = 176; id <= 199; ++id) RegisterTile(instance, id);
    for (int id = 224; id <= 227; ++id) RegisterTile(instance, id);
}
