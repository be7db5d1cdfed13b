// The owner-drawn lists of the Shape Style bar: each item is a 32-bit value (a colour, a pattern
// number 0 to 31, a line style number 0 to 6) and is drawn from it.
#pragma once

#include "platform/mfc/ui/wnd.h"

class CStyleCombo : public CComboBox {
public:
    // The item's value is stored as its data; the position is returned.
    int AddItem(DWORD value);
    void MeasureItem(MEASUREITEMSTRUCT* item) override;
    void DrawItem(DRAWITEMSTRUCT* item) override;

protected:
    // Paints the sample of the value (0xFFFFFFFF: no entry) into the rectangle inside the white box.
    virtual void DrawSample(HDC dc, const RECT& rect, DWORD value) = 0;
    // The frame of a selected entry and of one that loses the selection.
    virtual COLORREF SelectedFrame(DWORD value) const;
    virtual COLORREF PlainFrame(DWORD value) const;
};

class CColorCombo : public CStyleCombo {
protected:
    void DrawSample(HDC dc, const RECT& rect, DWORD value) override;
    COLORREF SelectedFrame(DWORD value) const override;
    COLORREF PlainFrame(DWORD value) const override;
};

class CPatternCombo : public CStyleCombo {
protected:
    void DrawSample(HDC dc, const RECT& rect, DWORD value) override;
};

class CLineCombo : public CStyleCombo {
protected:
    void DrawSample(HDC dc, const RECT& rect, DWORD value) override;
};
