// The about box "ABOUTBOX35" (command 904) and the small "HELLO" box (command 1000), both over one
// dialog procedure: the picture, a version line and the build number taken from the upper 16 bits
// of the dialog's parameter.
#pragma once

#include "platform/win32/types.h"

constexpr const char* kAboutBoxTemplate = "ABOUTBOX35";
constexpr const char* kHelloTemplate = "HELLO";
constexpr int kBuildNumberControl = 11223;
// The program's release number shown as the build.
constexpr WORD kReleaseNumber = 1;

void RegisterAboutBoxTemplates(HINSTANCE instance);
// Runs "ABOUTBOX35" owned by `owner` with the parameter (release << 16) | 1; returns its result.
INT_PTR ShowAboutBox(HWND owner);
// Runs "HELLO" with parameter 0.
INT_PTR ShowHelloBox(HWND owner);

INT_PTR AboutBoxDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
