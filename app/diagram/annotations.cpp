// Annotations: painting, the border dialog, the in-place editor and the storing of the text.
#include "app/diagram/annotations.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/paint_support.h"
#include "app/diagram/shape_outlines.h"

#include "app/base/dialog_painting.h"
#include "app/documents/long_texts.h"
#include "app/objectpages/object_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/notesxml/notes_xml.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace de = diagram_element;
namespace dop = draw_options;

namespace {

// Index of the option group that PaintAnnotation reads the fill colour, the text switch and the
// font from.
constexpr int32_t kAnnotationGroup = 12;
constexpr int32_t kNoteElementKind = 13;
constexpr COLORREF kAnnotationDefaultColour = RGB(255, 255, 170);
constexpr COLORREF kScribbleColour = RGB(128, 0, 0);
constexpr COLORREF kSilver = RGB(192, 192, 192);
// The four box ids must stay consecutive and in this order: CheckBorderBoxes reaches them as
// kLeftBox + i, and AnotDlgProc tests them as one range.
enum AnnotationDialogControl { kLeftBox = 100, kRightBox = 101, kTopBox = 102, kBottomBox = 103, kBorderFrame = 130 };

// BS_CHECKBOX boxes do not change state by themselves when clicked; AnotDlgProc flips them on
// WM_COMMAND. An automatic style would be toggled twice and appear stuck.
const DialogItem kAnnotationDialogItems[] = {
    {.id = kBorderFrame, .kind = "Static", .x = 7, .y = 7, .cx = 70, .cy = 62},
    {.id = -1, .kind = "Static", .caption = "Border", .x = 12, .y = 10, .cx = 40, .cy = 8},
    {.id = kLeftBox, .kind = "Button", .caption = "Left", .style = BS_CHECKBOX, .x = 12, .y = 22, .cx = 50, .cy = 10},
    {.id = kRightBox, .kind = "Button", .caption = "Right", .style = BS_CHECKBOX, .x = 12, .y = 34, .cx = 50, .cy = 10},
    {.id = kTopBox, .kind = "Button", .caption = "Top", .style = BS_CHECKBOX, .x = 12, .y = 46, .cx = 50, .cy = 10},
    {.id = kBottomBox, .kind = "Button", .caption = "Bottom", .style = BS_CHECKBOX, .x = 12, .y = 58, .cx = 50, .cy = 10},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON, .x = 86, .y = 7, .cx = 50, .cy = 14},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON, .x = 86, .y = 25, .cx = 50, .cy = 14},
};

void RegisterAnnotationDialogTemplate() {
    DialogTemplate dialog;
    dialog.caption = "Annottion";
    dialog.items = kAnnotationDialogItems;
    dialog.count = std::size(kAnnotationDialogItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kAnnotationDialogTemplate, dialog);
}

// The four check boxes from the flag byte, in the order left, right, top, bottom.
void CheckBorderBoxes(HWND dialog, uint8_t flags) {
    uint8_t sides[4] = {};
    UnpackFlagBits(flags, &sides[0], &sides[1], &sides[2], &sides[3]);
    for (int i = 0; i < 4; ++i) CheckDlgButton(dialog, kLeftBox + i, sides[i] ? BST_CHECKED : BST_UNCHECKED);
}

// Packs in the order in which CheckBorderBoxes unpacks; changing one without the other would swap
// sides between opening and OK.
uint8_t CheckedBorderFlags(HWND dialog) {
    auto on = [&](int id) { return static_cast<uint8_t>(IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0); };
    return PackFlagBits(on(kLeftBox), on(kRightBox), on(kTopBox), on(kBottomBox));
}

// The page outline: top and right edge, left and bottom edge, the fold.
void DrawPageLines(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // LineTo leaves out its end pixel, so the right edge drawn to y2 - 4 ends on y2 - 5. That is
    // the pixel where both the diagonal and the fold's lower line stop short, so the corner
    // closes. With a page from 0,0 to 20,30 the edge covers y 0 to 25 and the diagonal runs from
    // 15,30 towards 20,25.
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y1);
    LineTo(dc, x2, y2 - 4);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x1, y2);
    LineTo(dc, x2 - 5, y2);
    LineTo(dc, x2, y2 - 5);
    MoveToEx(dc, x2 - 5, y2, nullptr);
    LineTo(dc, x2 - 5, y2 - 5);
    LineTo(dc, x2, y2 - 5);
}

// The general section of the key's text in the current process; false when it cannot be read.
bool ReadAnnotationText(int32_t textKey, std::vector<char>* text) {
    int32_t length = 0;
    HGLOBAL block = ReadLongText(textKey, &length, 1);
    if (!block) return false;
    const char* p = static_cast<const char*>(GlobalLock(block));
    // Copies the terminator too, because the section is then cut out in place through a bare
    // pointer. The vector keeps the size of the whole text, so callers must read data() as a C
    // string and not rely on size().
    if (p) text->assign(p, p + std::strlen(p) + 1);
    if (p) GlobalUnlock(block);
    // The block is released on both paths, also when it could not be locked.
    GlobalFree(block);
    if (!p) return false;
    ExtractNoteSection(text->data(), kGeneralNoteSection);
    return true;
}

// Reads the step from element 0 of the current diagram, since DrawAnnotationText is given no
// element array. Yields 0 when the array is unavailable or too short.
int32_t AnnotationGridStep() {
    ElementArray array;
    return array.ok() && array.count() >= de::kFirstElement ? paint::GridStep(array.at(0)) : 0;
}

}  // namespace

// ---- Painting ----

void FillAnnotationCell(HDC dc, const uint8_t* elements, int32_t index) {
    // Paints with whatever brush the DC holds, so the caller selects it first. Without a pen,
    // Rectangle comes out one pixel smaller each way: a cell from 0 to 20 is filled from 1 to 18.
    // Does nothing when the element has no grid cell.
    RECT cell{};
    if (!ElementGridCell(elements, index, &cell)) return;
    paint::DcKeeper keep(dc);
    keep.pen(GetStockObject(NULL_PEN));
    Rectangle(dc, cell.left + 1, cell.top + 1, cell.right, cell.bottom);
}

// The page outline is drawn before the text is read, so it is already there when 0 comes back. A
// missing grid cell still returns the key, because the text itself was readable.
int32_t DrawAnnotationText(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t textKey, HFONT font) {
    {
        paint::DcKeeper keep(dc);
        keep.pen(CreatePen(PS_SOLID, 1, kSilver), true);
        DrawPageLines(dc, x1, y1, x2, y2);
    }
    std::vector<char> text;
    if (!ReadAnnotationText(textKey, &text)) return 0;
    RECT box{};
    // The text is laid out in the grid cell that holds the top-left corner, not in the x1 to y2
    // page rectangle.
    if (!GridCellAt(AnnotationGridStep(), x1, y1, &box)) return textKey;
    // Five pixels of margin on each side: a cell from 100 to 200 leaves 105 to 195 for the text.
    box = RECT{box.left + 5, box.top + 5, box.right - 5, box.bottom - 5};
    HFONT copy = 0;
    LOGFONTA description{};
    // Draws with a private copy, so the caller's font is neither selected nor deleted here.
    // Without a font, or when copying fails, the stock font is used, which must not be deleted.
    if (font && GetObjectA(font, sizeof(description), &description)) copy = CreateFontIndirectA(&description);
    HGDIOBJ previous = SelectObject(dc, copy ? static_cast<HGDIOBJ>(copy) : GetStockObject(ANSI_VAR_FONT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.data(), -1, &box, DT_NOPREFIX | DT_WORDBREAK | DT_CENTER);
    // The copy has to leave the DC before DeleteObject, as GDI does not delete a selected font.
    SelectObject(dc, previous);
    if (copy) DeleteObject(copy);
    return textKey;
}

// Draws right to left in pairs of pixels that alternate between y and y + 1. From x 10, y 5 with
// xEnd 6 it sets 10 and 9 on row 5, then 8 and 7 on row 6. With an odd distance the last pair
// reaches xEnd itself.
void DrawScribbleLine(HDC dc, COLORREF colour, int32_t x, int32_t y, int32_t xEnd) {
    int32_t step = 1;
    while (xEnd < x) {
        if (PtVisible(dc, x, y)) SetPixel(dc, x, y, colour);
        if (PtVisible(dc, x - 1, y)) SetPixel(dc, x - 1, y, colour);
        x -= 2;
        y += step;
        step = -step;
    }
}

void DrawAnnotationIcon(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t hasText) {
    if (!hasText) {
        paint::DcKeeper keep(dc);
        keep.pen(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), true);
        keep.brush(CreateSolidBrush(RGB(255, 0, 0)), true);
        // One scribble each three pixels, from the bottom up; a page 20 high gets five, at offsets
        // 3 to 15. The lowest starts at x2 - 6 to stay left of the fold, the others at the right
        // edge.
        for (int32_t o = 3; o < y2 - y1 - 3; o += 3) DrawScribbleLine(dc, kScribbleColour, o == 3 ? x2 - 6 : x2 - 1, y2 - o - 1, x1 + 1);
    }
    {
        paint::DcKeeper keep(dc);
        keep.pen(GetStockObject(BLACK_PEN));
        DrawPageLines(dc, x1, y1, x2, y2);
    }
    {
        paint::DcKeeper keep(dc);
        keep.brush(CreateSolidBrush(kSilver), true);
        // With the null pen the lines below leave no mark, so the silver shading along the fold
        // appears just when hasText is 0.
        if (hasText)
            keep.pen(GetStockObject(NULL_PEN));
        else
            keep.pen(CreatePen(PS_SOLID, 1, kSilver), true);
        MoveToEx(dc, x2 - 1, y2 - 6, nullptr);
        LineTo(dc, x2 - 6, y2 - 6);
        LineTo(dc, x2 - 6, y2);
        MoveToEx(dc, x2 - 1, y2 - 7, nullptr);
        LineTo(dc, x2 - 7, y2 - 7);
        LineTo(dc, x2 - 7, y2);
    }
    // The silver lines ran across the scribbles near the fold. This puts pixels back on top,
    // repeating the start of the second scribble, whose row is y2 - 7.
    if (!hasText) {
        SetPixel(dc, x2 - 6, y2 - 4, kScribbleColour);
        SetPixel(dc, x2 - 7, y2 - 3, kScribbleColour);
        DrawScribbleLine(dc, kScribbleColour, x2 - 1, y2 - 7, x2 - 9);
    }
}

void PaintAnnotation(HDC dc, const uint8_t* elements, int32_t index) {
    const uint8_t* e = paint::ElementAt(elements, index);
    const uint8_t* group = paint::Group(elements, kAnnotationGroup);
    COLORREF colour = paint::OptionHandle(group, dop::kFillColour);
    // A stored 0 counts as no colour chosen, so pure black cannot be used as the fill.
    if (colour == 0) colour = kAnnotationDefaultColour;
    {
        paint::DcKeeper keep(dc);
        keep.brush(CreateSolidBrush(colour), true);
        FillAnnotationCell(dc, elements, index);
    }
    const int32_t x1 = paint::Field(e, de::kLeft), y1 = paint::Field(e, de::kTop);
    const int32_t x2 = paint::Field(e, de::kRight), y2 = paint::Field(e, de::kBottom);
    const int32_t textKey = paint::Field(e, de::kAux1);
    const bool showText = group[dop::kUpperField] == 1;
    // A text that cannot be read shows the icon; its key stays (painting writes nothing back).
    int32_t shown = textKey;
    if (textKey != 0 && showText)
        shown = DrawAnnotationText(dc, x1, y1, x2, y2, textKey,
                                   static_cast<HFONT>(paint::OptionHandle(group, dop::kUpperFont)));
    // Readable text that is switched on needs no icon. A key with the text switched off gives the
    // plain page; no key, or an unreadable text, gives the scribbled one.
    if (shown == 0 || !showText) DrawAnnotationIcon(dc, x1, y1, x2, y2, shown != 0 ? 1 : 0);
    // Borders come last so that the fill and the page do not cover them; their flags are the low
    // byte of the field.
    DrawGridCellBorders(dc, elements, index, static_cast<uint8_t>(paint::Field(e, de::kAux2) & 0xFF));
}

// ---- The border dialog ----

int32_t ShowAnnotationDialog(HWND owner, uint8_t flags) {
    // The template must be registered before DialogBoxParamA looks it up by name. The flags travel
    // to and from AnotDlgProc through the shared editor state.
    RegisterAnnotationDialogTemplate();
    DiagramEditor().annotationBorders = flags;
    const INT_PTR result = DialogBoxParamA(GetModuleHandle(nullptr), kAnnotationDialogTemplate, owner, AnotDlgProc, 0);
    const uint8_t chosen = DiagramEditor().annotationBorders;
    // Anything but 1 keeps the old flags, which covers Cancel (0) as well as a dialog that could
    // not be created (-1).
    return result == 1 ? chosen : flags;
}

INT_PTR AnotDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: CheckBorderBoxes(dialog, DiagramEditor().annotationBorders); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id >= kLeftBox && id <= kBottomBox) {
            const bool checked = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
            CheckDlgButton(dialog, id, checked ? BST_UNCHECKED : BST_CHECKED);
            return TRUE;
        }
        if (id == IDOK) {
            // The boxes are read while the dialog still exists. Cancel leaves the shared flags as
            // they were.
            DiagramEditor().annotationBorders = CheckedBorderFlags(dialog);
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        const int32_t ids[1] = {kBorderFrame};
        DrawDialogControlFrames(dc, dialog, ids, 0, 0, 1);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    default: return FALSE;
    }
}

// ---- The editor ----

HWND CreateAnnotationEditor(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t* textKey) {
    HWND editor = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | WS_VSCROLL, x, y,
                                  width, height, parent, static_cast<HMENU>(kAnnotationEditorId),
                                  GetModuleHandle(nullptr), nullptr);
    if (!editor) return 0;
    // The control's own procedure is kept in the shared editor state, where AnnotationEditWndProc
    // finds it to pass messages on.
    DiagramEditor().annotationEditProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AnnotationEditWndProc)));
    if (textKey && *textKey > 0) {
        std::vector<char> text;
        if (ReadAnnotationText(*textKey, &text))
            SetWindowTextA(editor, text.data());
        else
            *textKey = 0;
    }
    return editor;
}

LRESULT AnnotationEditWndProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) {
    // GetKeyState is negative while a key is held, so this matches Enter alone; with Ctrl or Shift
    // it goes on to the edit control. The send is synchronous and the parent may destroy the
    // editor in it, so the window is not touched afterwards.
    if (message == WM_KEYDOWN && wParam == VK_RETURN && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0) {
        SendMessageA(GetParent(editor), kAnnotationEditDoneMessage, 0, 0);
        return 0;
    }
    WNDPROC own = DiagramEditor().annotationEditProc;
    return own ? CallWindowProcA(own, editor, message, wParam, lParam) : DefWindowProcA(editor, message, wParam, lParam);
}

// Also returns 0, storing nothing, when memory runs out or `index` is not an element.
int32_t StoreAnnotationText(HWND editor, int32_t index) {
    const int n = GetWindowTextLengthA(editor);
    if (n < 0) return 0;
    // Must hold at least n + 1 bytes, the count read and stored below: "abc" has n = 3, gets 13
    // zeroed bytes and is stored as 4 with its terminator.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(n) + 10);
    if (!block) return 0;
    if (char* p = static_cast<char*>(GlobalLock(block))) {
        GetWindowTextA(editor, p, n + 1);
        GlobalUnlock(block);
    }
    int32_t textKey = 0, objectId = 0;
    {
        // Key and object id are copied out and the array leaves scope before the store and dialog
        // calls; the element is looked up and checked again afterwards.
        ElementArray array;
        if (!array.isElement(index)) {
            GlobalFree(block);
            return 0;
        }
        textKey = ElementInt(array.at(index), de::kAux1);
        objectId = ElementObjectId(array.at(index));
    }
    if (textKey != 0) {
        // Both store calls take the block by address; whatever handle they leave in it is freed
        // below, and a null one is skipped.
        ReplaceLongText(textKey, &block, n + 1, 1);
    } else {
        textKey = StoreNewLongText(&block, n + 1, 1);
        // A record is created just for a first text on an element without an object id; an
        // existing id is kept.
        if (objectId == 0) {
            int32_t key = textKey, created = 0, second = 0;
            OpenObjectPropertyDialog(0, kNoteElementKind, &key, &created, &second, index);
            // Keeps the low word: 0x12345 would become 0x2345.
            objectId = created & 0xFFFF;
        }
    }
    if (block) GlobalFree(block);
    ElementArray array;
    if (array.isElement(index)) {
        uint8_t* e = array.at(index);
        SetElementInt(e, de::kAux1, textKey);
        // Checked anew, so an id that the element received in the meantime is not overwritten.
        if (objectId != 0 && ElementObjectId(e) == 0) SetElementInt(e, de::kObjectId, objectId);
    }
    return 1;
}
