// Host services that paint in a library's dialog: bevel frames around controls, colour samples,
// library bitmaps and their preview, selection frames, and rectangles mapped into a window.
// Rectangles in a caller's memory are four little-endian int32 (left, top, right, bottom).
#include "app/base/dialog_painting.h"
#include "app/diagram/diagram_services.h"
#include "app/frame/host_service_dispatch.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_block_layouts.h"

#include <vector>

namespace {

using namespace host_block;

// Handlers here unpack a library's argument block, hand the values to a painting or mapping
// routine and answer 0, so an outcome reaches the library only through memory or a block field
// that is written back. Rectangles arrive as addresses: LoadRect and StoreRect convert them field
// by field at fixed offsets, and a null address ends the handler before its routine is called. The
// table at the end ties each service number to its block size and handler, and DrawingHostServices
// hands that table out.
RECT LoadRect(const void* p) {
    RECT r;
    r.left = bytes::load_i32(p, 0);
    r.top = bytes::load_i32(p, 4);
    r.right = bytes::load_i32(p, 8);
    r.bottom = bytes::load_i32(p, 12);
    return r;
}

void StoreRect(void* p, const RECT& r) {
    bytes::store_i32(p, 0, r.left);
    bytes::store_i32(p, 4, r.top);
    bytes::store_i32(p, 8, r.right);
    bytes::store_i32(p, 12, r.bottom);
}

LRESULT RangeFrames(HostCall& c) {
    namespace b = control_range_frames;
    DrawControlRangeFrames(c.block.get(b::dc), c.block.get(b::dialog), c.block.get(b::first_id),
                           c.block.get(b::last_id), c.block.get(b::inner_frame));
    return 0;
}

LRESULT ColourSample(HostCall& c) {
    namespace b = colour_sample;
    PaintColorSample(c.block.get(b::dc), c.block.get(b::dialog), static_cast<COLORREF>(c.block.get(b::colour)),
                     c.block.get(b::control_id));
    return 0;
}

// The rectangle is converted in place: the result is stored at the address it was loaded from, so
// a library that still needs the screen coordinates must keep its own copy.
LRESULT ScreenRectToClient(HostCall& c) {
    void* p = c.block.get(screen_rect::rect);
    if (p == nullptr) return 0;
    RECT r = LoadRect(p);
    MapScreenRectToClient(c.block.get(screen_rect::window), &r);
    StoreRect(p, r);
    return 0;
}

LRESULT InvalidateArea(HostCall& c) {
    InvalidateControlArea(c.block.get(dialog_control::dialog), c.block.get(dialog_control::control_id));
    return 0;
}

LRESULT BevelLines(HostCall& c) {
    const void* p = c.block.get(bevel_lines::rect);
    if (p == nullptr) return 0;
    RECT r = LoadRect(p);
    DrawBevelLines(c.block.get(bevel_lines::dc), r.left, r.top, r.right, r.bottom);
    return 0;
}

LRESULT ListFrames(HostCall& c) {
    namespace b = dialog_frames;
    const void* ids = c.block.get(b::ids);
    int32_t first = c.block.get(b::first), last = c.block.get(b::last);
    // The range is inclusive, so first equal to last still passes one control on; a negative first
    // or a reversed range draws nothing.
    if (ids == nullptr || first < 0 || last < first) return 0;
    // The list keeps the numbering of the library's array, so it needs last + 1 slots and those
    // below first stay 0. With first 2 and last 4 it has five slots, and slots 2 to 4 are loaded
    // from byte offsets 8, 12 and 16.
    std::vector<int32_t> list(static_cast<size_t>(last) + 1, 0);
    for (int32_t i = first; i <= last; ++i) list[static_cast<size_t>(i)] = bytes::load_i32(ids, static_cast<size_t>(i) * 4);
    DrawDialogControlFrames(c.block.get(b::dc), c.block.get(b::dialog), list.data(), first, last, c.block.get(b::flag));
    return 0;
}

LRESULT BitmapPreview(HostCall& c) {
    namespace b = bitmap_preview;
    const void* bitmap = c.block.get(b::bitmap);
    // The block holds the address of the bitmap value, not the value itself; a null address is
    // passed on as 0.
    DrawBitmapPreview(c.block.get(b::dc), c.block.get(b::dialog), bitmap != nullptr ? bytes::load_u32(bitmap, 0) : 0);
    return 0;
}

LRESULT LibraryBitmap(HostCall& c) {
    namespace b = library_bitmap;
    c.block.set(b::bitmap, LoadLibraryBitmap(c.block.get(b::window), c.block.get(b::library_id)));
    return 0;
}

LRESULT SelectionFrame(HostCall& c) {
    namespace b = selection_frame;
    const void* p = c.block.get(b::rect);
    if (p == nullptr) return 0;
    RECT r = LoadRect(p);
    DrawSelectionFrame(r.left, r.top, r.right, r.bottom, c.block.get(b::window), c.block.get(b::invert));
    return 0;
}

constexpr HostServiceEntry kDrawingServiceEntries[] = {
    {2031, HostArgs::Block, control_range_frames::size, RangeFrames},
    {2033, HostArgs::Block, colour_sample::size, ColourSample},
    {2034, HostArgs::Block, screen_rect::size, ScreenRectToClient},
    {2035, HostArgs::Block, dialog_control::size, InvalidateArea},
    {2042, HostArgs::Block, bevel_lines::size, BevelLines},
    {2058, HostArgs::Block, dialog_frames::size, ListFrames},
    {2123, HostArgs::Block, bitmap_preview::size, BitmapPreview},
    {2124, HostArgs::Block, library_bitmap::size, LibraryBitmap},
    {2125, HostArgs::Block, selection_frame::size, SelectionFrame},
};

}  // namespace

std::span<const HostServiceEntry> DrawingHostServices() { return kDrawingServiceEntries; }
