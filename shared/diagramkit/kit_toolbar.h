// Tool bars of up to 20 bitmap buttons, their buttons, and the scrolling pane that shows a kit
// grid. A command button reports 1224 with its id to the tool bar's parent and springs back; mode
// buttons are exclusive: the one chosen stays pressed and reports 1124 with its id, and choosing it
// again reports nothing. Each button joins the host's hover tips while it lives (1125).
#pragma once

#include "shared/diagramkit/kit_window.h"

#include <cstdint>

class CKitGrid;
class CKitToolBar;

enum KitButtonKind : uint8_t { KitModeButton = 0, KitCommandButton = 1 };
enum KitButtonState : uint8_t { KitButtonNormal = 0, KitButtonPressed = 1, KitButtonDisabled = 2 };

struct KitButtonDescriptor {
    uint8_t kind = KitCommandButton;
    int32_t x = 0;
    HBITMAP bitmaps[3] = {0, 0, 0};  // normal, pressed, disabled; the button deletes them
    int32_t commandId = 0;
    int32_t helpTextId = 0;
    HWND hostWindow = 0;             // receives the hover-tip registration
};

class CKitToolButton : public CKitWindow {
public:
    static constexpr int32_t kWidth = 26;
    static constexpr int32_t kHeight = 20;

    CKitToolButton(CKitToolBar* toolBar, const KitButtonDescriptor& descriptor);
    ~CKitToolButton() override;

    int32_t CreateKitWindow() override;
    LRESULT OnAfterDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    // The button's pictures, each once (two faces may share one); none is kept.
    void DeletePictures();
    LRESULT OnLButtonUp(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnLButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    void Paint(HDC dc, PAINTSTRUCT paint) override;
    // Follows the mouse while the button tracks it: pressed inside, normal outside, let go when no
    // button is down. The kit procedure does not call it; the owner does.
    virtual void TrackMouse(WPARAM keyState, POINT point);
    virtual void SetState(uint8_t newState);

    uint8_t state = KitButtonNormal;
    bool tracking = false;
    HBITMAP bitmaps[3];
    CKitToolBar* toolBar;
    HWND hostWindow;
    uint8_t kind;
    int32_t commandId;
    int32_t helpTextId;

private:
    void redraw(bool erase);
};

class CKitToolBar : public CKitWindow {
public:
    static constexpr int32_t kMaximumButtons = 20;
    static constexpr int32_t kHeight = 22;
    static constexpr int32_t kRememberedButton = 5;

    // One button per descriptor, in order, at most 20.
    CKitToolBar(CKitWindow* parent, const KitButtonDescriptor* descriptors, int32_t count);
    // Buttons whose windows were never made go with the bar; the others go with their windows.
    ~CKitToolBar() override;

    int32_t CreateKitWindow() override;
    void Paint(HDC dc, PAINTSTRUCT paint) override;
    // A hidden bar's buttons leave the hover tips (a tip shown for one goes with it) and join them
    // again when the bar is shown.
    virtual int32_t Hide();
    virtual int32_t Show();
    // Index 5's state is remembered by the bar as well.
    virtual void SetButtonState(int32_t index, uint8_t state);
    virtual void HideButton(int32_t index);

    CKitToolButton* buttons[kMaximumButtons] = {};
    CKitToolButton* currentModeButton = nullptr;
    uint8_t rememberedState = 0;

private:
    // Sends each button's tip (or 0, leaving the tips) to its host.
    void tellTips(bool join);
    bool tipsLeft = false;
};

// What a press of the button does (the button's mouse release calls it).
void PressToolButton(CKitToolBar* toolBar, CKitToolButton* button);
// Presses the first button with that command id; nothing when none has it.
void PressToolButtonById(CKitToolBar* toolBar, int32_t commandId);

class CKitScrollPane : public CKitWindow {
public:
    // Units of 80 x 80 pixels, 1000 units each way, line steps 1, page steps 5.
    CKitScrollPane(CKitWindow* ownerView, CKitWindow* parent, int32_t x, int32_t y, int32_t width, int32_t height);

    int32_t CreateKitWindow() override;
    void Paint(HDC dc, PAINTSTRUCT paint) override;
    virtual int32_t Hide();
    virtual int32_t Show();
    void SetContent(CKitGrid* grid) { content = grid; }

    CKitWindow* ownerView;
    CKitGrid* content = nullptr;
};
