// The kit's shape objects: each draws one outline filled into a rectangle, the same outline centred
// on a point, and the four selection handles, with plain GDI calls in the context's current pen and
// brush (only the twin ellipse changes the brush, and puts it back). The owning view makes one
// shape per element look and hands it to its elements. Lengths are whole pixels; "12 %" of a length
// is the product truncated, at least 3.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

#include <cstdint>

class CKitShape {
public:
    explicit CKitShape(float scale) : scale(scale) {}
    virtual ~CKitShape() = default;
    CKitShape(const CKitShape&) = delete;
    CKitShape& operator=(const CKitShape&) = delete;

    virtual void Draw(HDC, const RECT&) {}
    virtual void DrawOutline(HDC dc, const RECT& r) { Draw(dc, r); }
    virtual void DrawCentred(HDC, int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
    // Four 4 x 4 squares: above, below, left and right of the rectangle, centred on its middles.
    virtual void DrawHandles(HDC dc, const RECT& r);
    // Shapes with state pictures draw state 0 or 1 into the rectangle and answer 0; any other state
    // draws nothing and answers state - 1. Others draw nothing.
    virtual int32_t DrawStateBitmap(HDC, int32_t, const RECT&) { return 0; }

    float scale;  // 0.2 for the plain shapes, 0.1 for those that carry pictures
};

// 12 % of a length: truncated, at least 3.
int KitCornerCut(int length);

// A shape with two state pictures (the bitmaps belong to the view that gives them).
class CKitStateBitmapShape : public CKitShape {
public:
    using CKitShape::CKitShape;
    void SetStateBitmaps(HBITMAP state0, HBITMAP state1) {
        stateBitmaps[0] = state0;
        stateBitmaps[1] = state1;
    }
    int32_t DrawStateBitmap(HDC dc, int32_t state, const RECT& r) override;

    HBITMAP stateBitmaps[2] = {0, 0};
};

class CRectShape : public CKitShape {
public:
    explicit CRectShape(float scale = 0.2f) : CKitShape(scale) {}
    void Draw(HDC dc, const RECT& r) override;
    void DrawCentred(HDC dc, int x, int y, int width, int height) override;  // a square of side width
};

class CEllipseShape : public CKitShape {
public:
    explicit CEllipseShape(float scale = 0.2f) : CKitShape(scale) {}
    void Draw(HDC dc, const RECT& r) override;
    void DrawCentred(HDC dc, int x, int y, int width, int height) override;
};

class CRingShape : public CEllipseShape {
public:
    explicit CRingShape(float scale = 0.2f) : CEllipseShape(scale) {}
    void Draw(HDC dc, const RECT& r) override;
};

class COctagonShape : public CKitStateBitmapShape {
public:
    explicit COctagonShape(float scale = 0.1f) : CKitStateBitmapShape(scale) {}
    void Draw(HDC dc, const RECT& r) override;
    void DrawCentred(HDC dc, int x, int y, int width, int height) override;
};

class CTwinEllipseShape : public CKitShape {
public:
    explicit CTwinEllipseShape(float scale = 0.2f) : CKitShape(scale) {}
    void Draw(HDC dc, const RECT& r) override;
    void DrawCentred(HDC dc, int x, int y, int width, int height) override;
};

class CSpindleShape : public CTwinEllipseShape {
public:
    explicit CSpindleShape(float scale = 0.2f) : CTwinEllipseShape(scale) {}
    void Draw(HDC dc, const RECT& r) override;
};

class CDiamondShape : public CKitShape {
public:
    explicit CDiamondShape(float scale = 0.2f) : CKitShape(scale) {}
    void Draw(HDC dc, const RECT& r) override;
    void DrawCentred(HDC dc, int x, int y, int width, int height) override;
};

class CCutCornerShape : public CKitShape {
public:
    explicit CCutCornerShape(float scale = 0.2f) : CKitShape(scale) {}
    void Draw(HDC dc, const RECT& r) override;
    void DrawCentred(HDC dc, int x, int y, int width, int height) override;
};

class CNotchedShape : public CKitShape {
public:
    explicit CNotchedShape(float scale = 0.2f) : CKitShape(scale) {}
    void Draw(HDC dc, const RECT& r) override;
    void DrawCentred(HDC dc, int x, int y, int width, int height) override;
};

class CBarredHexagonShape : public CKitShape {
public:
    explicit CBarredHexagonShape(float scale = 0.2f) : CKitShape(scale) {}
    void Draw(HDC dc, const RECT& r) override;
    void DrawCentred(HDC dc, int x, int y, int width, int height) override;
};

class CFlowIconShape : public CKitStateBitmapShape {
public:
    explicit CFlowIconShape(float scale = 0.1f) : CKitStateBitmapShape(scale) {}
    void Draw(HDC dc, const RECT& r) override;
    void DrawCentred(HDC dc, int x, int y, int width, int height) override;
};

// A picture: a block of 32 x 32 four-bit pixels (stretched 3 pixels beyond the rectangle on every
// side) or, without one, a bitmap stretched into the rectangle.
class CBitmapShape : public CKitShape {
public:
    explicit CBitmapShape(float scale = 0.1f) : CKitShape(scale) {}
    ~CBitmapShape() override;
    // The shape keeps the movable block (at least kKitPixelBlockBytes) and frees it; 0 for none.
    void SetPixelBlock(HGLOBAL block);
    void SetBitmap(HBITMAP picture) { bitmap = picture; }
    void Draw(HDC dc, const RECT& r) override;
    void DrawOutline(HDC dc, const RECT& r) override;
    void DrawCentred(HDC dc, int x, int y, int width, int height) override;

    HGLOBAL pixelBlock = 0;
    HBITMAP bitmap = 0;  // belongs to the view

private:
    bool stretchPixels(HDC dc, const RECT& r);
};
