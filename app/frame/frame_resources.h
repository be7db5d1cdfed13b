// The frame's resources by name: its menu, accelerators, bitmaps and dialog templates. The program
// registers them once under its instance before the frame is created (tests do the same).
#pragma once

#include "platform/win32/types.h"

constexpr const char* kMainMenuName = "OruMENU";
constexpr const char* kAcceleratorsName = "OruACC";
constexpr const char* kSplashBitmapName = "INITBMP35";
constexpr const char* kAboutBitmapName = "HELP_BITMAP";
constexpr const char* kGreyBitmapName = "GREY";
constexpr const char* kGrey2BitmapName = "GREY2";
constexpr int kSplashWidth = 500;
constexpr int kSplashHeight = 333;

// Registers everything below; calling it again changes nothing that matters.
void RegisterFrameResources(HINSTANCE instance);

void RegisterMainMenu(HINSTANCE instance);
void RegisterFrameAccelerators(HINSTANCE instance);
// Draws the splash picture, the about-box picture and the grey patterns, and registers them.
void RegisterFrameBitmaps(HINSTANCE instance);
