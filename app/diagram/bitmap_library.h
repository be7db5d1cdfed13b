// The bitmap library (table 51) of the organisation: table access by position in key order, icon
// import and the window's page model. The pictures painting fetches are app/diagram/model/shape_pictures.h.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

constexpr int32_t kLibraryPageSize = 50;
constexpr int32_t kLibraryPixelBytes = 512;

// Loads the library table for the window (keeping whatever another user loaded); 0 on success.
int32_t LoadLibraryTable();
// Writes the table back and undoes what LoadLibraryTable did.
void CloseLibraryTable();
void WriteBackLibraryTable();
// Adds a picture with the id 1 + the largest; the repository status.
int32_t AddLibraryBitmap(const uint8_t* pixels);
// The 512 pixel bytes of the picture at the position (key order) into `pixels`; false when none.
bool ReadLibraryPixelsAt(int32_t position, uint8_t* pixels);
bool WriteLibraryPixelsAt(const uint8_t* pixels, int32_t position);
int32_t DeleteLibraryBitmapAt(int32_t position);
int32_t LibraryPositionOfId(int32_t id);
int32_t LibraryIdAt(int32_t position);
int32_t LibraryCount();
int32_t LibraryPageCount();

// Imports the 32 x 32 images of an icon file (at most the first 6 of its directory); the number of
// pictures added. Unreadable or invalid files are told the user over `owner`.
int32_t ImportIconFile(HWND owner, const std::string& path);

// Tests: the library window's page state.
int32_t LibraryCurrentPage();
int32_t LibrarySelectedCell();
void SelectLibraryCell(int32_t cell);
// Tests: called after each step of a page sliding in, with the pixels of the new page shown so far.
using LibrarySlideObserver = void (*)(HWND window, int shownWidth);
void SetLibrarySlideObserver(LibrarySlideObserver observer);
