// The in-place text editor: a borderless multi-line edit window of its own class "MYedit" (the
// platform's edit class under another name) that shows a text in its font, colour and alignment,
// grows and shrinks with what is typed, and takes font, size and colour changes from the Formatting
// bar while it is open. It ends when its window goes (Escape, or the view ending it); the view then
// takes its text, colour, font and alignment (the editor itself sends nothing).
#pragma once

#include "controls/flowdiagram/flowdiagram.h"
#include "platform/mfc/ui/wnd.h"

inline constexpr const char* kEditorClass = "MYedit";

class EditBox : public CEdit {
public:
    EditBox() = default;
    ~EditBox() override;

    LOGFONTA m_font{};
    COLORREF m_colour = 0;
    int m_zoom = 100;
    int m_colourIndex = 0;
    uint16_t m_alignment = 0;  // 0 left, 1 centred, 2 right
    HFONT m_hFont = 0;

    // Registers "MYedit" once (a copy of the edit class: class style 131, no background brush) and
    // makes the window; the font is made from the description and set.
    BOOL CreateEditor(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Takes a chosen font (its character set the system font's, its face name emptied; the editor's
    // height kept, width 0) or, with none, only makes the font anew from the description.
    void SetEditFont(const LOGFONTA* font);
    // Height -points, width 0.
    void SetEditSize(int points);
    // The next of the 16 text colours, after the last the first.
    void NextColour();
    // As wide as the text plus the width of "W" and 44, as high as the text plus 3; what a smaller
    // window uncovers is repainted in the parent.
    void FitToText();
    // Invalidates the parent under the editor's window.
    void InvalidateUnder();
    // The drawing context for the text: the zoom's mapping, the text colour, opaque; white behind.
    HBRUSH CtlColor(HDC dc) const;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override { delete this; }

private:
    void MakeFont();
    // The rectangle of the window in its parent's client coordinates.
    RECT RectInParent() const;
};

// The 16 colours of the editor's colour command, from black to white.
extern const COLORREF kEditorColours[16];
