// The calculation commands. Process times, costs, the critical path and the process data dialog
// come with the process calculation; until then each tells the user so and stores nothing.
#include "app/calc/process_calculation.h"

#include "app/base/message_boxes.h"
#include "platform/win32/presenter.h"

void CalculateProcess(int32_t) { ShowNotAvailable(0, "The process calculation"); }
void TraceCriticalPath(int32_t, int32_t) { ShowNotAvailable(0, "The critical path"); }
int32_t ShowProcessEditDialog(HWND owner) {
    ShowNotAvailable(owner, "The process data edit dialog");
    return IDCANCEL;
}
