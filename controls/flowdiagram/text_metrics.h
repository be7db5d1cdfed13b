// Where the texts of diagram objects get their sizes. The control measures through the window
// system's fonts; tests put in a provider of their own so that layout rules, not a font's pixels,
// decide what they see. Sizes are in diagram units at the zoom, measured in the texts' mapping
// (window extent 1440 x 1440, viewport extent (zoom / 10) x 144 on both axes).
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // The whole text: lines only at its own line breaks, tabs expanded.
    virtual SIZE TextSize(const LOGFONTA& font, const char* text, int zoom) = 0;
    // One line's tabbed extent.
    virtual SIZE LineSize(const LOGFONTA& font, const char* line, int zoom) = 0;
};

// The provider in use: the window system's unless one was set.
TextMetrics& CurrentTextMetrics();
// Puts a provider in place (null: the window system's again) and returns the one it replaces.
TextMetrics* SetTextMetrics(TextMetrics* metrics);
