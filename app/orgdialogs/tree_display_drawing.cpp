// The tree display's drawing: across (roots side by side, each level a row of folder boxes with
// staggered coloured connectors) and down (an indented list), the hit tests, the zoom steps and the
// measuring and page drawing of printing.
#include "app/orgdialogs/tree_display.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kYellow = RGB(255, 255, 0), kLightGrey = RGB(192, 192, 192),
                   kDarkGrey = RGB(128, 128, 128), kCyan = RGB(0, 255, 255), kBlack = RGB(0, 0, 0);
// A level's connectors fill the 54 units between two rows of boxes: the shared horizontal line
// lies 42 below the parent, which leaves 12 for the drops to the children.
constexpr int32_t kBoxGap = 4, kLevelGap = 54, kBusDrop = 42;

// The connector colours by counter 0 .. 4.
constexpr COLORREF kConnectorColours[5] = {RGB(0, 0, 255), RGB(255, 0, 0), RGB(255, 0, 255), RGB(0, 0, 0),
                                           RGB(128, 0, 0)};

// A pen and brush selected for one figure, deleted afterwards.
class PenAndBrush {
public:
    // Takes over the brush and deletes it with the pen, so callers pass a newly created brush and
    // do not keep it. With brush 0 the one already in the device context stays selected.
    PenAndBrush(HDC dc, int style, int width, COLORREF pen, HBRUSH brush) : dc_(dc) {
        pen_ = CreatePen(style, width, pen);
        brush_ = brush;
        oldPen_ = SelectObject(dc, pen_);
        oldBrush_ = brush ? SelectObject(dc, brush) : 0;
    }
    ~PenAndBrush() {
        // The old objects are selected back before the deletes, because GDI does not delete a pen
        // or brush properly while it is selected.
        SelectObject(dc_, oldPen_);
        if (brush_) SelectObject(dc_, oldBrush_);
        DeleteObject(pen_);
        if (brush_) DeleteObject(brush_);
    }
    PenAndBrush(const PenAndBrush&) = delete;
    PenAndBrush& operator=(const PenAndBrush&) = delete;

private:
    HDC dc_;
    HPEN pen_ = 0;
    HBRUSH brush_ = 0;
    HGDIOBJ oldPen_ = 0, oldBrush_ = 0;
};

// Right and bottom are exclusive, as in Rectangle: left 0 and right 4 colour the four columns 0 to
// 3. Pen and brush share the colour, so no border shows.
void SolidRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour) {
    PenAndBrush pb(dc, PS_SOLID, 1, colour, CreateSolidBrush(colour));
    Rectangle(dc, left, top, right, bottom);
}

void Line(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// Drops the fraction: 0.75 * 22 = 16.5 gives 16.
int32_t Cut(double v) { return static_cast<int32_t>(v); }

}  // namespace

// Starts from the system's GUI font, so face and character set follow it, and replaces size and
// weight. The caller owns the font and must select another one before deleting it.
HFONT CTreeDisplay::CreateTreeFont(int32_t width, int32_t height, bool bold) const {
    LOGFONTA font{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfWeight = bold ? 700 : 400;
    return CreateFontIndirectA(&font);
}

// Later rectangles cover parts of earlier ones, so the order counts: the light strips are 4 wide,
// the face then covers their inner half, and the dark edges go on last. Swapping light and dark
// makes the panel look sunken. A face of 0 means light grey, so black cannot be chosen as the
// face.
void CTreeDisplay::Draw3DPanel(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool raised, COLORREF face) {
    const COLORREF light = raised ? kWhite : kDarkGrey, dark = raised ? kDarkGrey : kWhite;
    const COLORREF outline = raised ? kBlack : kLightGrey;
    SolidRect(dc, left, top, right, top + 4, light);
    SolidRect(dc, left, top, left + 4, bottom, light);
    SolidRect(dc, left + 2, top + 2, right - 2, bottom - 2, face ? face : kLightGrey);
    SolidRect(dc, right - 2, top + 2, right, bottom, dark);
    SolidRect(dc, left + 2, bottom - 2, right, bottom, dark);
    {
        PenAndBrush pb(dc, PS_SOLID, 1, dark, CreateSolidBrush(dark));
        // Small triangles split the top right and bottom left corners diagonally between the light
        // and the dark edges.
        const POINT upper[] = {{right - 2, top + 2}, {right, top}, {right, top + 2}};
        const POINT lower[] = {{left + 2, bottom - 2}, {left, bottom}, {left + 2, bottom}};
        Polygon(dc, upper, 3);
        Polygon(dc, lower, 3);
    }
    PenAndBrush pb(dc, PS_SOLID, 1, outline, 0);
    const POINT frame[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    Polyline(dc, frame, 5);
}

SIZE CTreeDisplay::PadlockSize(int32_t printing) const {
    if (!printing) return SIZE{10, 11};
    // Printing enlarges the text for the page; the padlock keeps to the height of a line of it.
    const int32_t height = std::max(11, Cut(0.75 * charHeight));
    // Keeps the 10 to 11 shape in whole numbers: charHeight 40 gives height 30 and width 300 / 11
    // = 27.
    return SIZE{height * 10 / 11, height};
}

void CTreeDisplay::StretchBitmapAt(HDC dc, HBITMAP bitmap, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (!bitmap) return;
    BITMAP info{};
    if (!GetObjectA(bitmap, sizeof info, &info)) return;
    HDC memory = CreateCompatibleDC(dc);
    // The memory context takes the target's mapping mode, so that source and target sizes are read
    // in the same units.
    SetMapMode(memory, GetMapMode(dc));
    HGDIOBJ old = SelectObject(memory, bitmap);
    StretchBlt(dc, left, top, width, height, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // The bitmap is selected out before the context is deleted; it belongs to the display and is
    // used again for the next node.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void CTreeDisplay::DrawFolderShape(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t value,
                                   int32_t printing) {
    const int32_t x = left, y = top + 2, d = right, e = bottom - 3;
    // g is the width of the folder's back and front, h the height of the front flap and o the
    // flap's top. A 58 by 58 box at 0,0 gives y = 2, e = 55, W = 58, H = 53, g = 46, h = 39 and o
    // = 16; the flap's top is shifted right by W - g = 12, which gives the open look.
    const int32_t W = d - x, H = e - y, g = Cut(0.8 * W), h = Cut(0.75 * H), o = y + H - h;
    // The pattern needs a fitting tree kind, a value of 0 or 3 and a loaded bitmap; otherwise the
    // folder is plain yellow. PenAndBrush deletes either brush, while the bitmap stays with the
    // display.
    const bool pattern = TreeKind() >= 1 && TreeKind() <= 4 && (value == 0 || value == 3) &&
                         bitmaps[tree_bitmap::ProcedurePattern] != 0;
    HBRUSH brush = pattern ? CreatePatternBrush(bitmaps[tree_bitmap::ProcedurePattern]) : CreateSolidBrush(kYellow);
    {
        PenAndBrush pb(dc, PS_SOLID, 1, kBlack, brush);
        const POINT back[] = {{x, e},
                              {x, y},
                              {x + (W - g) / 2, y},
                              {x + (W - g) / 2, y - 1},
                              {x + 2 * W - 2 * g, y - 1},
                              {x + 2 * W - 2 * g + 1, y},
                              {x + g - 1, y},
                              {x + g, y + 1},
                              {x + g, o + 1},
                              {x + W - g, o + 1}};
        Polygon(dc, back, 10);
        Line(dc, x + 1, y, x + 1, e);
        const POINT flap[] = {{x + 2, e - 1}, {x + W - g, o}, {d - 1, o}, {d, o + 1}, {x + g, e}, {x, e}};
        Polygon(dc, flap, 6);
        Line(dc, x + 3, e - 1, x + W - g + 1, o);
        Line(dc, x + g - 1, e - 1, x + 1, e - 1);
    }
    {
        PenAndBrush pb(dc, PS_SOLID, 1, kWhite, 0);
        Line(dc, x + W - g + 2, o + 1, d - 1, o + 1);
    }
    if (!printing && orientation == 0) {
        PenAndBrush pb(dc, PS_SOLID, 1, kLightGrey, 0);
        const POINT outer[] = {{x, e - 1}, {x, y}, {d, y}};
        const POINT inner[] = {{x + 1, e - 1}, {x + 1, y + 1}, {d, y + 1}};
        Polyline(dc, outer, 3);
        Polyline(dc, inner, 3);
    }
}

void CTreeDisplay::DrawCollapsedBox(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The same insets as in DrawFolderShape, so a node covers the same area whether it is shown as
    // a box or as a folder.
    const int32_t l = left, t = top + 2, r = right, b = bottom - 3;
    Draw3DPanel(dc, l, t, r, b, true, kLightGrey);
    {
        PenAndBrush pb(dc, PS_SOLID, 1, kBlack, CreateSolidBrush(kYellow));
        Rectangle(dc, l, t, r, b);
    }
    const int32_t middle = (l + r) / 2;
    {
        PenAndBrush pb(dc, PS_SOLID, 1, kWhite, 0);
        Line(dc, l + 2, t, middle, t);
        const POINT edge[] = {{l + 1, b - 1}, {l + 1, t + 1}, {r - 1, t + 1}};
        Polyline(dc, edge, 3);
    }
    {
        PenAndBrush pb(dc, PS_SOLID, 1, kBlack, 0);
        Line(dc, l + 2, t - 1, middle, t - 1);
        const POINT edge[] = {{r - 1, t}, {r - 1, b - 1}, {l, b - 1}};
        Polyline(dc, edge, 3);
    }
    SetPixel(dc, r, t, kWhite);
    SetPixel(dc, l, b, kWhite);
}

// Draws the lines from one parent to its row of children. The caller keeps elbow across calls, so
// successive parents turn sideways at different heights and their lines stay apart. With penWidth
// 1 the step is 3: elbow runs 6, 9 and so on to 39, and at 42, the height of the shared line, it
// goes back to 3. The colour moves on as well, so after a reset to 0 the first connector uses
// entry 1.
void CTreeDisplay::DrawChildConnectors(HDC dc, int32_t count, int32_t parentX, int32_t parentBottom, int32_t firstChildX,
                                       int32_t& elbow, int32_t printing) {
    if (count <= 0) return;
    const int32_t start = 2 * penWidth + 1;
    elbow += start;
    if (elbow >= 42) elbow = start;
    colourCounter = (colourCounter + 1) % 5;
    // With penWidth 1 and a parent bottom of 58, y0 is 59, the shared line lies at 101 and the
    // drops end at 113. firstChildX is the centre of the first child's box, not its left edge.
    const int32_t y0 = parentBottom + penWidth, bus = y0 + kBusDrop, childTop = y0 + kLevelGap;
    const int32_t lastX = firstChildX + (count - 1) * (boxWidth + kBoxGap);
    auto draw = [&](int32_t shift) {
        // A single child needs no shared line: the path goes down, sideways and straight on to the
        // child.
        if (count == 1) {
            const POINT path[] = {{parentX + shift, y0},
                                  {parentX + shift, y0 + elbow - penWidth},
                                  {firstChildX + start + shift, y0 + elbow - penWidth},
                                  {firstChildX + start + shift, childTop}};
            Polyline(dc, path, 4);
            return;
        }
        Line(dc, firstChildX + shift, bus + shift, lastX + shift, bus + shift);
        // With an odd count the middle of the shared line is also the middle child's centre, so
        // the parent's line is moved a quarter box aside to stay clear of that child's drop. With
        // an even count the middle falls between two boxes.
        const int32_t m = (firstChildX + lastX) / 2, q = count % 2 == 1 ? boxWidth / 4 : 0;
        const POINT path[] = {{parentX + shift, y0},
                              {parentX + shift, y0 + elbow - penWidth},
                              {m + start + q + shift, y0 + elbow - penWidth},
                              {m + start + q + shift, bus}};
        Polyline(dc, path, 4);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t cx = firstChildX + i * (boxWidth + kBoxGap) + shift;
            Line(dc, cx, bus, cx, childTop);
        }
    };
    {
        PenAndBrush pb(dc, PS_SOLID, penWidth, kConnectorColours[colourCounter], 0);
        draw(0);
    }
    if (!printing) {
        // The second pass is a shadow, one pen width off. R2_MASKPEN combines pen and screen by
        // AND, so light grey shows on white but leaves black lines and text black. Paper gets no
        // shadow.
        const int old = SetROP2(dc, R2_MASKPEN);
        {
            PenAndBrush pb(dc, PS_SOLID, penWidth, kLightGrey, 0);
            draw(penWidth);
        }
        SetROP2(dc, old);
    }
}

// Draws a row's horizontal stub and, below the top level, the vertical line upward. rowsBack is
// the distance to the previous sibling: 0 ends the line at the top of this row, just under the
// parent, while 2 with rowHeight 16 carries it 32 higher, to that sibling's row. A root's stub
// starts at the left edge.
void CTreeDisplay::DrawRowConnector(HDC dc, int32_t x, int32_t y, int32_t rowsBack, bool root) {
    PenAndBrush pb(dc, PS_SOLID, 1, kDarkGrey, 0);
    const int32_t mid = y + rowHeight / 2;
    const int32_t x0 = root ? 0 : x - indent / 2 - 4;
    Line(dc, x0, mid, x - 1, mid);
    if (!root) Line(dc, x0, mid, x0, y - rowsBack * rowHeight);
}

void CTreeDisplay::DrawTreeNode(int32_t x, int32_t y, int32_t node, int32_t id, HDC dc, int32_t collapsed,
                                int32_t childCount, int32_t printing, int32_t) {
    SIZE w{};
    GetTextExtentPoint32A(dc, "W", 1, &w);
    // Kept for HitTestVertical, which estimates the clickable text width from it, so that test
    // relies on an earlier drawing.
    TreeHitCharWidth() = w.cx + 3;
    const bool vertical = orientation == 1;
    const int32_t right = x + (vertical ? indent : boxWidth), bottom = y + (vertical ? rowHeight : boxHeight);
    // Turns the drawing position back into a row number: scrollV 5, rowHeight 16 and y 32 give row
    // 7. This holds only while scrollV is the first row drawn, which PaintVerticalTree arranges.
    const int32_t r = scrollV + (rowHeight > 0 ? y / rowHeight : 0);
    const TreeNode& n = nodes[static_cast<size_t>(node)];
    COLORREF back = vertical ? kWhite : kLightGrey;
    // A row mark takes precedence over the selection: a structure field row that is both is drawn
    // cyan.
    if (title_ == tree_kind::StructureFields && IsRowMarked(y)) back = kCyan;
    else if (n.selected || r == selectedRow) back = kYellow;
    COLORREF textBack = back;
    if (collapsed && childCount > 0) {
        DrawCollapsedBox(dc, x, y, right, bottom);
    } else {
        DrawFolderShape(dc, x, y, right, bottom, n.value, printing);
        if (!IsFieldTitle()) textBack = n.selected ? kYellow : kWhite;
    }
    std::string text;
    // A copy shows the text of the field it stands for, an occurrence group shows that text with
    // brackets, and other nodes show their own. Synthetic ids thus stay out of the display for
    // copies and groups.
    if (n.baseId != 0) text = NodeText(n.baseId);
    else if (n.groupId != 0) text = NodeText(n.groupId) + " []";
    else text = NodeText(id);
    SetBkColor(dc, textBack);
    if (vertical) {
        // Occurrences are stored from 1, with 0 for a member that is not repeated, and shown from
        // 0: a stored 1 appears as [0].
        if (r >= 0 && r < static_cast<int32_t>(rows.size()) && rows[static_cast<size_t>(r)].occurrence != 0)
            text += "[" + std::to_string(rows[static_cast<size_t>(r)].occurrence - 1) + "]";
        SIZE extent{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        if (n.lock) {
            const SIZE lock = PadlockSize(printing);
            StretchBitmapAt(dc, bitmaps[tree_bitmap::Padlock], x + indent + 6 + extent.cx + charWidth,
                            printing ? y + 2 : y + rowHeight / 2 + 7 - Cut(0.75 * charHeight), lock.cx, lock.cy);
        }
        TextOutA(dc, x + indent + 6, y + 2, text.c_str(), static_cast<int>(text.size()));
    } else {
        RECT area{x + 7, y + 7, right - 5, bottom - 5};
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_WORDBREAK);
        if (n.lock) {
            const SIZE lock = PadlockSize(printing);
            StretchBitmapAt(dc, bitmaps[tree_bitmap::Padlock], right - lock.cx, bottom - lock.cy, lock.cx, lock.cy);
        }
    }
}

// Places the roots side by side, each centred over a band of bandWidths[r] columns; s is the
// centre line of the current band. With boxWidth 58 the step is 62, and a band of 3 puts s at 93:
// the root's left is 62, three children start at 0, 62 and 124, and the next band begins at 186.
// HitTestHorizontal repeats this arithmetic, so a change here has to be made there too.
void CTreeDisplay::PaintHorizontalTree(HWND window, HDC dc, int32_t firstColumn, int32_t firstLevel, int32_t printing) {
    HFONT font = CreateTreeFont(Cut(0.75 * charWidth), Cut(0.75 * charHeight), false);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT client{};
    if (window) GetClientRect(window, &client);
    POINT oldOrigin{};
    // The origin is zeroed first so that the white fill covers the visible client area, and moved
    // only then to scroll. Nodes are afterwards drawn at their full tree coordinates, and
    // scrolling goes by whole columns and levels.
    SetWindowOrgEx(dc, 0, 0, &oldOrigin);
    SolidRect(dc, client.left, client.top, client.right, client.bottom, kWhite);
    SetWindowOrgEx(dc, firstColumn * (boxWidth + kBoxGap), firstLevel * (boxHeight + kLevelGap), nullptr);
    CollectTreeRoots();
    BuildRootLayouts();
    const int32_t step = boxWidth + kBoxGap;
    int32_t s = 0;
    for (size_t r = 0; r < rootIds.size(); ++r) {
        // Colour and elbow start afresh for each root, so a tree's connectors look the same
        // whatever stands to its left.
        colourCounter = 0;
        int32_t elbow = 2 * penWidth + 1;
        const int32_t band = bandWidths[r];
        s += step * band / 2;
        const int32_t root = FindTreeNode(rootIds[r]);
        if (root < 0) continue;
        const TreeNode& rn = nodes[static_cast<size_t>(root)];
        const int32_t rootLeft = s - step / 2;
        DrawTreeNode(rootLeft, 0, root, rn.id, dc, rn.collapsed, static_cast<int32_t>(rn.children.size()), printing, -1);
        const int32_t rootChildren = static_cast<int32_t>(rn.children.size());
        if (!rn.collapsed)
            DrawChildConnectors(dc, rootChildren, rootLeft + boxWidth / 2, boxHeight,
                                boxWidth / 2 + s - rootChildren * step / 2, elbow, printing);
        const RootLayout& layout = layouts[r];
        // Runs on through the levels: slots holds the nodes of a root level after level, and
        // widths[k] says how many of them belong to level k.
        size_t at = 0;
        for (size_t k = 0; k < layout.widths.size(); ++k) {
            const int32_t w = layout.widths[k];
            const int32_t top = static_cast<int32_t>(k + 1) * (boxHeight + kLevelGap);
            const int32_t nextW = k + 1 < layout.widths.size() ? layout.widths[k + 1] : 0;
            // Counts the places on the next level already used by parents further left. If the
            // first parent has 2 children, the second one's connectors start at place 2. A
            // collapsed node takes no places, so the layout has to leave out its children as well.
            int32_t placed = 0;
            for (int32_t i = 0; i < w && at < layout.slots.size(); ++i, ++at) {
                const int32_t left = s - step * w / 2 + i * step;
                const int32_t node = FindTreeNode(layout.slots[at].first);
                if (node < 0) continue;
                const TreeNode& sn = nodes[static_cast<size_t>(node)];
                DrawTreeNode(left, top, node, sn.id, dc, sn.collapsed, static_cast<int32_t>(sn.children.size()), printing, 0);
                if (!sn.collapsed && nextW > 0) {
                    const int32_t count = static_cast<int32_t>(sn.children.size());
                    DrawChildConnectors(dc, count, left + boxWidth / 2, top + boxHeight,
                                        placed * step + boxWidth / 2 + s - step * nextW / 2, elbow, printing);
                    placed += count;
                }
            }
        }
        s += step * band / 2;
    }
    SetWindowOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

void CTreeDisplay::PaintVerticalTree(HWND window, HDC dc, int32_t firstColumn, int32_t firstRow, int32_t printing) {
    RECT client{};
    if (window) GetClientRect(window, &client);
    // Printing has no window to ask for a client area, so the page height gives the lower limit.
    if (printing) client.bottom = pageHeight;
    HFONT font = CreateTreeFont(Cut(0.75 * charWidth), Cut(0.75 * charHeight), true);
    HGDIOBJ oldFont = SelectObject(dc, font);
    POINT oldOrigin{};
    SetWindowOrgEx(dc, 0, 0, &oldOrigin);
    SolidRect(dc, client.left, client.top, client.right, client.bottom, kWhite);
    SetWindowOrgEx(dc, firstColumn * (indent + 4), 0, nullptr);
    const int32_t savedFirst = scrollV;
    // Set for the duration of the drawing because DrawTreeNode works out the row, and with it
    // selection and occurrence, from scrollV. The saved value is put back at the end, so printing
    // a page does not scroll the screen.
    scrollV = firstRow;
    int32_t y = 0;
    for (int32_t row = std::max(0, firstRow); row < static_cast<int32_t>(rows.size()); ++row) {
        const TreeRow& r = rows[static_cast<size_t>(row)];
        // Each level moves the row by indent + 4: with indent 16, levels 1, 2 and 3 start at 4, 24
        // and 44. HitTestVertical uses the same formula.
        const int32_t L = r.level, x = (L - 1) * indent + 4 * L;
        const TreeNode& n = nodes[static_cast<size_t>(r.node)];
        DrawTreeNode(x, y, r.node, r.id, dc, n.collapsed, static_cast<int32_t>(n.children.size()), printing,
                     L == 1 ? -1 : r.parentNode);
        // Looks upward for the previous sibling. A row of the same level gives its distance, a row
        // one level higher is the parent and gives 0, and deeper rows are passed over. For levels
        // 2, 3, 3, 2 the last row gets 3. If neither turns up among the drawn rows, the line runs
        // to the top of the view.
        int32_t back = 0, scanned = 0;
        bool stopped = false;
        for (int32_t above = row - 1; above >= std::max(0, firstRow); --above) {
            ++scanned;
            const int32_t level = rows[static_cast<size_t>(above)].level;
            if (level == L) {
                back = scanned;
                stopped = true;
                break;
            }
            if (level == L - 1) {
                back = 0;
                stopped = true;
                break;
            }
        }
        if (!stopped) back = scanned;
        DrawRowConnector(dc, x, y - 2, back, L == 1);
        y += rowHeight;
        if (printing) {
            // A page ends before a row that would not fit whole: with pageHeight 100 and rowHeight
            // 16, y is 96 after the sixth row, and 112 exceeds 100. On screen drawing goes on past
            // the lower edge, so a partly visible last row is shown.
            if (pageHeight < y + rowHeight) {
                SolidRect(dc, client.left, y, client.right, y + 50 * rowHeight, kWhite);
                break;
            }
        } else if (client.bottom < y) {
            break;
        }
    }
    scrollV = savedFirst;
    SetWindowOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

// Rebuilds the layout and tests the boxes as PaintHorizontalTree places them, with the scroll
// offset subtracted from each box instead of moved into the origin. Box edges count as hits, the
// gaps between boxes do not. Returns the node's id, or 0 for no hit.
int32_t CTreeDisplay::HitTestHorizontal(int32_t x, int32_t y) {
    CollectTreeRoots();
    BuildRootLayouts();
    const int32_t step = boxWidth + kBoxGap, levelStep = boxHeight + kLevelGap;
    const int32_t ox = step * scrollH, oy = levelStep * scrollV;
    int32_t s = 0;
    for (size_t r = 0; r < rootIds.size(); ++r) {
        const int32_t band = bandWidths[r];
        s += step * band / 2;
        const int32_t rootLeft = s - step / 2 - ox;
        if (rootLeft <= x && x <= rootLeft + boxWidth && -oy <= y && y <= -oy + boxHeight) return rootIds[r];
        const RootLayout& layout = layouts[r];
        size_t at = 0;
        for (size_t k = 0; k < layout.widths.size(); ++k) {
            const int32_t w = layout.widths[k];
            const int32_t top = static_cast<int32_t>(k + 1) * levelStep - oy;
            for (int32_t i = 0; i < w && at < layout.slots.size(); ++i, ++at) {
                const int32_t left = s - step * w / 2 + i * step - ox;
                if (left <= x && x <= left + boxWidth && top <= y && y <= top + boxHeight) return layout.slots[at].first;
            }
        }
        s += step * band / 2;
    }
    return 0;
}

// Returns the id of the row at the point, or 0. With keep nonzero the selection is left alone.
// Otherwise the old selected row is remembered even when nothing is hit, and in a field display a
// hit toggles the row: a second click on the same row sets it to -1.
int32_t CTreeDisplay::HitTestVertical(int32_t x, int32_t y, int32_t keep) {
    if (!keep) previousSelectedRow = selectedRow;
    RECT client{};
    if (tree) GetClientRect(tree, &client);
    const int32_t ox = (indent + 4) * scrollH;
    int32_t top = 0;
    for (int32_t row = std::max(0, scrollV); row < static_cast<int32_t>(rows.size()) && rowHeight > 0; ++row, top += rowHeight) {
        if (tree && top > client.bottom) break;
        const int32_t L = rows[static_cast<size_t>(row)].level;
        const int32_t left = (L - 1) * indent + 4 * L - ox;
        // The text is not measured here: its width is taken as indent times the stored character
        // width, so 16 and 12 allow 192 units after the row's symbol.
        const int32_t right = (indent + 4) * L + indent * TreeHitCharWidth() - ox;
        if (left <= x && x <= right && top <= y && y < top + rowHeight) {
            if (!keep && IsFieldTitle()) selectedRow = selectedRow == row ? -1 : row;
            return rows[static_cast<size_t>(row)].id;
        }
    }
    return 0;
}

// Works on the across layout only and keeps the boxes square. From 58 the sizes run 62, 66 and so
// on to 82, the first value at or above 80. Returns 0 when nothing changed.
int32_t CTreeDisplay::ZoomBoxesIn() {
    if (orientation != 0 || boxHeight >= 80) return 0;
    boxWidth += 4;
    boxHeight = boxWidth;
    return 1;
}

int32_t CTreeDisplay::ZoomBoxesOut() {
    if (orientation != 0 || boxWidth <= 58) return 0;
    boxWidth -= 4;
    boxHeight = boxWidth;
    return 1;
}

int32_t CTreeDisplay::ZoomFontIn() {
    if (orientation != 1 || charHeight >= 40) return 0;
    charWidth += 1;
    // Character height, indent and row height are tied to twice the character width, so rows and
    // text scale together. The last step reaches width 20 and height 40.
    charHeight = indent = rowHeight = 2 * charWidth;
    return 1;
}

int32_t CTreeDisplay::ZoomFontOut() {
    // Stops at width 2, so the row height that other methods divide by does not reach zero through
    // zooming.
    if (orientation != 1 || charWidth <= 2) return 0;
    charWidth -= 1;
    charHeight = indent = rowHeight = 2 * charWidth;
    return 1;
}

int32_t CTreeDisplay::MeasureVerticalTree() {
    int32_t deepest = 0;
    for (const TreeRow& r : rows) deepest = std::max<int32_t>(deepest, r.level);
    contentHeight[1] = static_cast<int32_t>(rows.size()) * rowHeight;
    contentWidth[1] = rowHeight * deepest;
    // Height in the upper and width in the lower 16 bits. Larger sizes do not fit this packed
    // result, so CountTreePages takes the full values from contentWidth and contentHeight.
    return static_cast<int32_t>((static_cast<uint32_t>(contentHeight[1]) << 16) | (static_cast<uint32_t>(contentWidth[1]) & 0xFFFFu));
}

// The width reaches the end of the last root's band: that is where the drawing ends.
int32_t CTreeDisplay::MeasureHorizontalTree() {
    if (layouts.size() != rootIds.size()) {
        CollectTreeRoots();
        BuildRootLayouts();
    }
    const int32_t step = boxWidth + kBoxGap;
    int32_t height = 0, width = 0;
    for (size_t r = 0; r < layouts.size(); ++r) {
        // One level more than widths holds, for the root's own row: with two levels below the root
        // and boxes of 58 that is 3 * 112 = 336, and the tallest root decides.
        height = std::max(height, static_cast<int32_t>(layouts[r].widths.size() + 1) * (boxHeight + kLevelGap));
        // Halved and doubled in whole numbers to match the drawing, which adds the truncated half
        // band twice.
        width += step * bandWidths[r] / 2 * 2;
    }
    contentHeight[0] = height + boxHeight;
    contentWidth[0] = width;
    return static_cast<int32_t>((static_cast<uint32_t>(contentHeight[0]) << 16) | (static_cast<uint32_t>(contentWidth[0]) & 0xFFFFu));
}

int32_t CTreeDisplay::CountTreePages(int32_t pageWidth, int32_t pageHeightArg) {
    if (orientation == 1) MeasureVerticalTree();
    else MeasureHorizontalTree();
    const int32_t w = contentWidth[orientation], h = contentHeight[orientation];
    // Rounds up: content 1000 on pages of 400 needs 3, content 800 needs 2. Empty content still
    // takes one page, and a page size of 0 or less gives 0 instead of a division by zero.
    auto pages = [](int32_t content, int32_t page) {
        if (page <= 0) return 0;
        return content <= page ? 1 : (content + page - 1) / page;
    };
    const int32_t across = pages(w, pageWidth), down = pages(h, pageHeightArg);
    pagesDown = down;
    return static_cast<int32_t>((static_cast<uint32_t>(down) << 16) | static_cast<uint32_t>(across));
}

// Remembers the width and zooms in until ZoomFontIn refuses: 8 becomes 20. In the across layout
// ZoomFontIn refuses at once, so nothing changes. Each call needs a matching
// RestoreFontAfterPrint.
int32_t CTreeDisplay::EnlargeFontForPrint() {
    savedCharWidth = charWidth;
    while (ZoomFontIn()) {
    }
    return charWidth;
}

int32_t CTreeDisplay::RestoreFontAfterPrint() {
    // Both conditions are needed: the width test stops at the remembered size, and the result of
    // ZoomFontOut ends the loop if it can no longer shrink the font.
    while (charWidth > savedCharWidth && ZoomFontOut()) {
    }
    return charWidth;
}

// Pages count from 1, and down chooses the one direction in which the page number advances; the
// other start stays 0. In the list, page 3 with pageHeight 800 and rowHeight 40 starts at row 2 *
// 800 / 40 = 40. pageHeight must have been set by LayoutTreePrintPages beforehand.
void CTreeDisplay::PrintTreePage(HDC dc, int32_t page, int32_t down) {
    const int32_t screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    if (orientation == 1) {
        int32_t firstRow = 0, firstColumn = 0;
        if (down) firstRow = rowHeight > 0 ? (page - 1) * pageHeight / rowHeight : 0;
        else firstColumn = (page - 1) * screenW / (indent + 4);
        PaintVerticalTree(0, dc, firstColumn, firstRow, 1);
    } else {
        int32_t firstLevel = 0, firstColumn = 0;
        if (down) firstLevel = (page - 1) * screenH / (boxHeight + kLevelGap);
        else firstColumn = (page - 1) * screenW / (boxWidth + kBoxGap);
        PaintHorizontalTree(0, dc, firstColumn, firstLevel, 1);
    }
}
