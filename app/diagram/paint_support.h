// What the painting files of the diagram editor share: reading the drawing options of the header
// records, and the context state that every drawing routine puts back.
#pragma once

#include "app/diagram/diagram_services.h"
#include "app/diagram/model/draw_options.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"

#include <cstdint>

namespace paint {

inline int32_t OptionInt(const uint8_t* base, int32_t offset) {
    return bytes::load_i32(base, static_cast<size_t>(offset));
}
inline uint32_t OptionHandle(const uint8_t* base, int32_t offset) {
    return bytes::load_u32(base, static_cast<size_t>(offset));
}
inline const uint8_t* Group(const uint8_t* elements, int32_t group) {
    return elements + draw_options::GroupOffset(group);
}
inline int32_t GridStep(const uint8_t* elements) { return OptionInt(elements, draw_options::kGridStep); }
inline int32_t TaskDefaultHeight(const uint8_t* elements) {
    return OptionInt(Group(elements, 1), draw_options::kDefaultHeight);
}
inline int32_t TaskDefaultWidth(const uint8_t* elements) {
    return OptionInt(Group(elements, 1), draw_options::kDefaultWidth);
}
inline const uint8_t* ElementAt(const uint8_t* elements, int32_t index) {
    return elements + static_cast<size_t>(index) * diagram_element::kBytes;
}
inline int32_t Field(const uint8_t* element, int32_t offset) {
    return bytes::load_i32(element, static_cast<size_t>(offset));
}
// Halving as a logical shift of the 32-bit value.
inline int32_t UHalf(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) >> 1); }
inline int32_t UDiv(int32_t v, uint32_t d) { return static_cast<int32_t>(static_cast<uint32_t>(v) / d); }

// Selects objects into a context and puts the previous ones back (and the text colour and
// background mode) when it goes; deletes the objects it was told it owns.
class DcKeeper {
public:
    explicit DcKeeper(HDC dc) : dc_(dc), text_(GetTextColor(dc)), bkMode_(GetBkMode(dc)) {}
    ~DcKeeper() {
        if (pen_) SelectObject(dc_, pen_);
        if (brush_) SelectObject(dc_, brush_);
        if (font_) SelectObject(dc_, font_);
        SetTextColor(dc_, text_);
        SetBkMode(dc_, bkMode_);
        for (int i = 0; i < owned_; ++i) DeleteObject(own_[i]);
    }
    DcKeeper(const DcKeeper&) = delete;
    DcKeeper& operator=(const DcKeeper&) = delete;

    void pen(HGDIOBJ p, bool owned = false) { keep(SelectObject(dc_, p), pen_), own(p, owned); }
    void brush(HGDIOBJ b, bool owned = false) { keep(SelectObject(dc_, b), brush_), own(b, owned); }
    void font(HGDIOBJ f, bool owned = false) { keep(SelectObject(dc_, f), font_), own(f, owned); }

private:
    static void keep(HGDIOBJ previous, HGDIOBJ& slot) {
        if (!slot) slot = previous;
    }
    void own(HGDIOBJ object, bool owned) {
        if (owned && object && owned_ < 8) own_[owned_++] = object;
    }
    HDC dc_;
    COLORREF text_;
    int bkMode_;
    HGDIOBJ pen_ = 0, brush_ = 0, font_ = 0;
    HGDIOBJ own_[8] = {};
    int owned_ = 0;
};

inline void Line(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

}  // namespace paint

namespace paint {
// The fill colour of a shape of `kind` in colour `mode` for its object (the organisation-unit or
// phi type colour); `fallback` (the group's colour) when the lookup finds none.
COLORREF ModeFillColour(uint8_t kind, int32_t mode, int32_t objectId, COLORREF fallback);
// The fill brush of a shape by its group: a new solid brush in a colour mode (the caller deletes
// it, *owned set), else the descendant brush for states 2 and 3, else the group's brush.
HBRUSH ShapeFillBrush(const uint8_t* elements, const uint8_t* element, int32_t group, bool* owned);
}  // namespace paint
