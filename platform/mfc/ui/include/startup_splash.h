// The splash window of a starting program: a captionless popup centred on the screen, gone a given
// time after the start-up has ended or at the first key or mouse press (client area or frame), which
// it swallows. A program started for embedding or automation disables it.
//
// Each program sets its look once (size, time, painting) before its frame shows the window. The
// time runs from StartCountdown, called at the end of the start-up: nothing reaches the screen
// before the message loop runs, so time counted from the window's creation could run out while the
// start-up opens documents and take the window away unseen.
#pragma once

#include "platform/mfc/ui/wnd.h"

struct SplashLook {
    int width = 360;
    int height = 200;
    UINT milliseconds = 1750;
    void (*paint)(HDC dc, int width, int height) = nullptr;
};

// The usual painting: the program's name over its maker's, each centred in white on a blue band.
void PaintSplashBand(HDC dc, int width, int height, const char* title, const char* maker);

class CStartupSplash : public CWnd {
public:
    static void SetLook(const SplashLook& look);
    static const SplashLook& Look();
    static void EnableSplashScreen(BOOL enable);
    static BOOL SplashScreenEnabled();
    // Shows the window over `parent` unless it is disabled or already shown.
    static void ShowSplashScreen(CWnd* parent);
    static void StartCountdown();
    // The application's first look at a message taken from the queue; TRUE swallows it.
    static BOOL PreTranslateAppMessage(MSG* msg);
    static CStartupSplash* Current();
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    static constexpr UINT_PTR kTimer = 1;

protected:
    void PostNcDestroy() override;

private:
    void HideSplashScreen();
};
