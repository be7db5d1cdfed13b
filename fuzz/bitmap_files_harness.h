// The harness of the picture files the program reads: a .bmp file loaded as a bitmap (LoadImage
// from a file) and an icon file imported into the bitmap library of an open organisation. A bitmap
// made has the size its file gave and is freed whole; an import adds at most six pictures, each of
// which reads back, and one that adds none leaves the library as it was. Seeds are .bmp files made
// from the rows GetDIBits gives and icon files of one and of several images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Loads the bitmap library table of the open organisation (when it is not loaded).
void SetUpBitmapLibrary();
// 0 when the input loaded as a bitmap or added a picture, else 1; a broken property aborts. Needs
// the library loaded; `folder` ends with a separator.
int RunBitmapFileInput(const std::string& folder, const uint8_t* data, size_t size);
// Named inputs.
std::vector<std::pair<std::string, std::string>> BitmapFileSeeds();
