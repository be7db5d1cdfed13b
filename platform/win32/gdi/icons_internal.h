// Internal to the platform layer: an icon's picture as an image, for drawing it and for the
// controls that show icons. Qt types appear here: only the parts that see Qt include it.
#pragma once

#include "platform/win32/icons.h"

#include <QImage>

namespace win32 {

// The icon (or cursor) as an ARGB image, at its own size when `size` is empty, else scaled to it
// (a stock icon is drawn at that size). A null image for a handle that is no icon or cursor.
QImage IconImage(HICON icon, QSize size = QSize());
// A stock icon (IDI_* number) at a size: the desktop's message icon while the GUI runs, else the
// glyph. A null image for a number that is no stock icon.
QImage StockIconImage(WORD id, int size);
// The glyph of a stock icon, drawn without the GUI.
QImage StockIconGlyph(WORD id, int size);

}  // namespace win32
