// Internal to the platform layer: image lists as the controls that show them read them. A list is
// pictures cut from bitmaps and drawn through GDI, so it lives with GDI (image_lists.cpp); the
// common controls and their native widgets only ask. Qt types are only named here.
#pragma once

#include "platform/win32/commctrl.h"

class QImage;

namespace win32 {

bool IsImageList(HIMAGELIST list);
bool ImageListSize(HIMAGELIST list, int* cx, int* cy);  // false for a handle that is no image list
// An image of an image list with its mask as transparency; a null image for a bad list or index.
QImage ImageListImage(HIMAGELIST list, int index);

}  // namespace win32
