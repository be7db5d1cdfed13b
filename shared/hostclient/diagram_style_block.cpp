/*
 * Unpacks a style block from global memory into a DiagramStyleBlock. The header fields come first,
 * then a run of equally sized text styles, each read at the same offsets from its own start.
 */
#include "shared/hostclient/diagram_style_block.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

namespace {

namespace at {
constexpr size_t gridStep = 0;
constexpr size_t gridOption = 4;
constexpr size_t showGrid = 5;
// Fields are packed without padding, so four-byte values start at odd offsets such as 11 and are
// loaded through the bytes helpers.
constexpr size_t gridPen = 6;
constexpr size_t arrows = 10;
constexpr size_t markedPen = 11;
constexpr size_t unmarkedPen = 15;
}  // namespace at

// Within one text style.
namespace style_at {
constexpr size_t fillBrush = 0;
constexpr size_t fillMode = 4;
constexpr size_t upperFont = 5;
constexpr size_t lowerFont = 9;
// The lower font ends at byte 12; bytes 13 to 20 of a style are not read.
constexpr size_t upperSelector = 21;
constexpr size_t lowerSelector = 22;
constexpr size_t upperColour = 23;
constexpr size_t lowerColour = 27;
}  // namespace style_at

}  // namespace

bool ReadDiagramStyleBlock(HGLOBAL block, DiagramStyleBlock* out) {
    // The size is checked before locking, so the early returns leave no lock behind and `out`
    // untouched.
    if (block == 0 || out == nullptr || GlobalSize(block) < diagram_style::kBlockBytes) return false;
    const auto* b = static_cast<const uint8_t*>(GlobalLock(block));
    if (b == nullptr) return false;
    DiagramStyleBlock r;
    r.gridStep = bytes::load_i32(b, at::gridStep);
    r.gridOption = b[at::gridOption];
    r.showGrid = b[at::showGrid];
    r.gridPen = bytes::load_u32(b, at::gridPen);
    r.arrows = b[at::arrows];
    r.markedPen = bytes::load_u32(b, at::markedPen);
    r.unmarkedPen = bytes::load_u32(b, at::unmarkedPen);
    for (size_t k = 0; k < r.styles.size(); ++k) {
        const uint8_t* s = b + diagram_style::kFirstStyle + diagram_style::kStyleBytes * k;
        DiagramTextStyle& t = r.styles[k];
        t.fillBrush = bytes::load_u32(s, style_at::fillBrush);
        t.fillMode = s[style_at::fillMode];
        t.fonts = {bytes::load_u32(s, style_at::upperFont), bytes::load_u32(s, style_at::lowerFont)};
        t.selectors = {s[style_at::upperSelector], s[style_at::lowerSelector]};
        t.textColours = {bytes::load_u32(s, style_at::upperColour), bytes::load_u32(s, style_at::lowerColour)};
    }
    GlobalUnlock(block);
    *out = r;
    return true;
}
