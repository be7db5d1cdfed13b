// The opening effects and their counter file.
#include "libs/drawpreview/opening_transition.h"

#include "platform/win32/files.h"

#include <algorithm>
#include <cstdio>

namespace drawpreview {
namespace {

char Successor(char c) {
    switch (c) {
    case 'e': return 'f';
    case 'f': return 'o';
    case 'o': return 'e';
    default: return c;
    }
}

void FramePieces(std::vector<Box>& out, int32_t W, int32_t H) {
    const int32_t q = std::max(1, H / 45);
    const int32_t r = std::max(1, static_cast<int32_t>(static_cast<float>(H / 45) * 1.3333334f));
    for (int32_t k = 0; k * r < W / 2; ++k) {
        out.push_back(Box{k * r, k * q, W - k * r, k * q + q});
        out.push_back(Box{k * r, H - (k + 1) * q, W - k * r, H - k * q});
        out.push_back(Box{k * r, (k + 1) * q, k * r + r, H - (k + 1) * q});
        out.push_back(Box{W - (k + 1) * r, (k + 1) * q, W - k * r, H - (k + 1) * q});
    }
}

void GrowingBoxPieces(std::vector<Box>& out, int32_t W, int32_t H) {
    const int32_t v = std::max(1, H / 30);
    const int32_t s = std::max(1, static_cast<int32_t>(static_cast<float>(H / 30) * 1.3333334f));
    Box box{W / 2 - s, H / 2 - v, W / 2 + s, H / 2 + v};
    while (box.right <= W) {
        out.push_back(box);
        box.left -= s;
        box.right += s;
        if (box.top >= v) {
            box.top -= v;
            box.bottom += v;
        } else {
            // Fewer than v lines are left above, so the box takes the full height and from here on
            // grows only sideways.
            box.top = 0;
            box.bottom = H;
        }
    }
}

// Lays blocks like a chessboard, a run from the top left and one from the bottom right taking
// turns; the second pass shifts both by a block row to fill the gaps. At 800 x 600 blocks are 80 x
// 60 and each run places 5 in a row before it wraps, 100 blocks in all.
void BlockPieces(std::vector<Box>& out, int32_t W, int32_t H) {
    const int32_t bw = std::max(1, W / 10);
    const int32_t bh = std::max(1, H / 10);
    for (int32_t pass = 0; pass < 2; ++pass) {
        int32_t ty = pass * bh;
        int32_t by = H - (pass + 1) * bh;
        for (int32_t i = 0; i * bh < H / 2; ++i) {
            int32_t tx = 0;
            int32_t bx = W - bw;
            for (int32_t j = 0; j * bw < W / 2; ++j) {
                out.push_back(Box{tx, ty, tx + bw, ty + bh});
                tx += 2 * bw;
                if (tx >= W) {
                    tx = 0;
                    ty += 2 * bh;
                }
                out.push_back(Box{bx, by, bx + bw, by + bh});
                bx -= 2 * bw;
                if (bx < bw) {
                    bx = W - bw;
                    by -= 2 * bh;
                }
            }
        }
    }
}

}  // namespace

char AdvanceOpeningEffect(const std::string& path) {
    char current = 'e';
    const std::string native = NativePathText(path);
    FILE* file = std::fopen(native.c_str(), "r+");
    if (file) {
        const int c = std::fgetc(file);
        // An empty file leaves 'e' in place and so counts like a new one.
        if (c != EOF) current = static_cast<char>(c);
    } else {
        file = std::fopen(native.c_str(), "w+");
        if (!file) return Successor(current);
        std::fputc(current, file);
    }
    const char next = Successor(current);
    // A stream open for update needs a seek between reading and writing, and going back to the
    // start overwrites the letter instead of adding one.
    std::fseek(file, 0, SEEK_SET);
    std::fputc(next, file);
    std::fclose(file);
    return next;
}

std::string OpeningEffectFilePath() {
    char module[1024] = {};
    const DWORD length = GetModuleFileNameA(0, module, sizeof module);
    std::string folder(module, length);
    const size_t slash = folder.find_last_of("/\\");
    // Without a separator the folder is empty, and the bare file name then refers to the current
    // folder.
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    return folder + "ft.val";
}

std::vector<Box> OpeningPieces(char effect, int32_t width, int32_t height) {
    std::vector<Box> pieces;
    if (width <= 0 || height <= 0) return pieces;
    if (effect == 'f') FramePieces(pieces, width, height);
    if (effect == 'e') GrowingBoxPieces(pieces, width, height);
    if (effect == 'o') BlockPieces(pieces, width, height);
    // Pieces are clipped to the window; those left empty are dropped.
    std::vector<Box> inside;
    for (Box b : pieces) {
        b.left = std::max(b.left, 0);
        b.top = std::max(b.top, 0);
        b.right = std::min(b.right, width);
        b.bottom = std::min(b.bottom, height);
        if (b.left < b.right && b.top < b.bottom) inside.push_back(b);
    }
    return inside;
}

}  // namespace drawpreview
