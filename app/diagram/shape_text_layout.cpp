// Display fields of shapes and the notes and kind marks. A field's box is made 144 logical units
// wide (96 for the two-branch decision labels) by the context's extents, so that its line breaks do
// not move with the zoom while the font grows and shrinks with the box.
#include "app/diagram/shape_text_layout.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/element_display_texts.h"
#include "app/diagram/paint_support.h"
#include "app/diagram/shape_outlines.h"

#include "app/documents/record_getters.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace de = diagram_element;
namespace dop = draw_options;

namespace {

constexpr int32_t kFieldTextBytes = 300;
constexpr int32_t kExtentUnits = 1440;

int32_t LayoutGridStep() {
    ElementArray array;
    return array.ok() && array.count() >= de::kFirstElement ? paint::GridStep(array.at(0)) : 0;
}

bool IsBranchLabels(uint8_t kind, int32_t result, int32_t position, int32_t code) {
    return kind == 8 && result == 2 && position == 2 && code == 3;
}

// Maps the device rectangle of a logical box, shrunk by 1, onto a box `1440 / k` logical units wide
// by setting the extents; false (extents untouched) when the box has no width.
bool ScaleBoxToExtents(HDC dc, RECT* box, int32_t k) {
    POINT corners[2] = {{box->left, box->top}, {box->right, box->bottom}};
    LPtoDP(dc, corners, 2);
    corners[0].x += 1, corners[0].y += 1, corners[1].x -= 1, corners[1].y -= 1;
    const int32_t width = corners[1].x - corners[0].x;
    if (width <= 0) return false;
    SetWindowExtEx(dc, kExtentUnits, kExtentUnits, nullptr);
    SetViewportExtEx(dc, k * width, k * width, nullptr);
    DPtoLP(dc, corners, 2);
    *box = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return true;
}

HFONT CreateNotesMarkFont(int32_t gridStep) {
    return CreateFontA(gridStep / 2 / 6, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       PROOF_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Arial");
}

RECT ElementRect(const uint8_t* e) {
    return RECT{paint::Field(e, de::kLeft), paint::Field(e, de::kTop), paint::Field(e, de::kRight),
                paint::Field(e, de::kBottom)};
}

}  // namespace

RECT ComputeFieldTextRect(const uint8_t* element, int32_t position, int32_t code, int32_t result) {
    const RECT r = ElementRect(element);
    const uint8_t kind = element[de::kKind];
    const int32_t step = LayoutGridStep(), s = step / 2;
    const int32_t cx = r.left + paint::UHalf(r.right - r.left), cy = r.top + paint::UHalf(r.bottom - r.top);
    const int32_t e = SubprocessFrameMargin(step, r.bottom - r.top);
    if (kind == 15 && (position == 1 || position == 2)) {
        const int32_t d = (r.right - r.left - step) / 2;
        return d >= 0 ? RECT{r.left + d, r.top, r.left + d + step, r.bottom} : r;
    }
    if (position == 1) return RECT{cx - s, cy - s, cx + s, kind == 4 ? r.top - e + 3 : r.top};
    if (position == 2) {
        if (kind == 4) return RECT{cx - s, r.bottom + e - 2, cx + s, cy + s};
        if (IsBranchLabels(kind, result, position, code)) return RECT{cx - s, r.bottom, cx, cy + s};
        return RECT{cx - s, r.bottom, cx + s, cy + s};
    }
    return r;
}

void DrawShapeDisplayField(HDC dc, HFONT font, COLORREF colour, const uint8_t* element, int32_t code,
                           int32_t position, int32_t index) {
    char text1[kFieldTextBytes] = {}, text2[kFieldTextBytes] = {};
    const int32_t result = GetShapeDisplayText(element, position, code, index, text1, text2);
    RECT box = ComputeFieldTextRect(element, position, code, result);
    const uint8_t kind = element[de::kKind];
    const bool labels = IsBranchLabels(kind, result, position, code);
    SIZE windowExt{}, viewportExt{};
    GetWindowExtEx(dc, &windowExt);
    GetViewportExtEx(dc, &viewportExt);
    auto restoreExtents = [&] {
        SetWindowExtEx(dc, windowExt.cx, windowExt.cy, nullptr);
        SetViewportExtEx(dc, viewportExt.cx, viewportExt.cy, nullptr);
    };
    if (!ScaleBoxToExtents(dc, &box, labels ? 15 : 10)) return;
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ previousFont = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    if (kind == 15) {
        const UINT format = DT_NOPREFIX | DT_NOCLIP | DT_CENTER | (position == 2 ? DT_SINGLELINE | DT_BOTTOM : 0);
        DrawTextA(dc, text1, -1, &box, format);
    } else {
        DrawTextA(dc, text1, -1, &box, DT_NOPREFIX | DT_WORDBREAK | DT_CENTER);
        if (labels) {
            restoreExtents();
            const RECT r = ElementRect(element);
            const int32_t s = LayoutGridStep() / 2;
            const int32_t cx = r.left + paint::UHalf(r.right - r.left), cy = r.top + paint::UHalf(r.bottom - r.top);
            RECT second{cx, cy, cx + s, cy + s};
            // The right-exit label starts past the shape's right edge: from the shape's centre, a
            // right-aligned label reached onto the shape and its first letters were lost in the
            // fill. The box keeps the scale of the whole quarter cell, so the font does not shrink;
            // the label wraps instead.
            POINT edge{r.right, cy};
            LPtoDP(dc, &edge, 1);
            edge.x += 1;
            if (ScaleBoxToExtents(dc, &second, 15)) {
                DPtoLP(dc, &edge, 1);
                if (edge.x > second.left && edge.x < second.right) second.left = edge.x;
                DrawTextA(dc, text2, -1, &second, DT_NOPREFIX | DT_WORDBREAK | DT_RIGHT);
            }
        }
    }
    SelectObject(dc, previousFont);
    SetBkMode(dc, OPAQUE);
    restoreExtents();
}

void DrawNotesMark(HDC dc, const uint8_t* element) {
    const uint8_t kind = element[de::kKind];
    if (!HasElementObjectNotes(ElementObjectId(element), kind)) return;
    RECT box = ElementRect(element);
    paint::DcKeeper keep(dc);
    keep.font(CreateNotesMarkFont(LayoutGridStep()), true);
    SetBkMode(dc, TRANSPARENT);
    const UINT align = kind == 1 || kind == 4 || kind == 6 ? DT_RIGHT : DT_CENTER;
    DrawTextA(dc, "N", -1, &box, DT_SINGLELINE | DT_VCENTER | align);
}

void DrawKindMark(HDC dc, const uint8_t* element) {
    const uint8_t kind = element[de::kKind];
    if (kind != 1 && kind != 4 && kind != 15) return;
    RECT box = ElementRect(element);
    paint::DcKeeper keep(dc);
    keep.font(CreateNotesMarkFont(LayoutGridStep()), true);
    SetBkMode(dc, TRANSPARENT);
    if (kind == 1) {
        DrawAutoMark(dc, element, &box, DT_SINGLELINE | DT_CENTER | DT_TOP);
    } else if (kind == 15) {
        box.left += 10;
        DrawAutoMark(dc, element, &box, DT_SINGLELINE | DT_LEFT | DT_TOP);
    } else {
        DrawSubprocessLetters(dc, element, &box, DT_SINGLELINE | DT_BOTTOM | DT_CENTER);
    }
}

void DrawAutoMark(HDC dc, const uint8_t* element, RECT* box, UINT format) {
    const int32_t objectId = ElementObjectId(element);
    if (objectId == 0 || GetElementAutomatic(objectId) == 0) return;
    DrawTextA(dc, "Auto", -1, box, format);
}

void SubprocessLettersText(int32_t objectId, char* text, size_t size) {
    if (size == 0) return;
    text[0] = '\0';
    if (objectId == 0) return;
    std::string letters;
    const int32_t instanceKind = GetElementInstanceKind(objectId);
    if (instanceKind == 1) {
        letters = "CB";
        if (const int32_t count = GetElementChooseCount(objectId)) letters += "-" + std::to_string(count);
    } else if (instanceKind == 2) {
        letters = "MT";
    } else {
        switch (GetSubprocessDiagramKind(objectId)) {
        case 0: letters = "P"; break;
        case 1: letters = "B"; break;
        case 2: letters = "A"; break;
        default: return;
        }
    }
    if (GetSubprocessExceptionProcess(objectId) == 1) letters += "--X";
    std::snprintf(text, size, "%s", letters.c_str());
}

void DrawSubprocessLetters(HDC dc, const uint8_t* element, RECT* box, UINT format) {
    char letters[32];
    SubprocessLettersText(ElementObjectId(element), letters, sizeof(letters));
    if (letters[0]) DrawTextA(dc, letters, -1, box, format);
}
