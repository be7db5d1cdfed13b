// The process property dialog. It comes with the object property dialogs; until then it tells the
// user so and changes nothing.
#include "app/objectpages/object_dialogs.h"

#include "app/base/message_boxes.h"

void OpenProcessObjectDialog() { ShowNotAvailable(0, "The process information dialog"); }
