// The least of the property pages' services that saving needs: the cost figures are computed by
// the pages themselves, so until they exist a process is saved with the cost records it holds.
#include "app/objectpages/process_services.h"

#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"

void ComputeProcessTotals(int32_t /*processId*/) {}

int32_t SaveAndCloseProcess(int32_t processId) {
    const int32_t previous = CurrentProcessId();
    const int32_t status = SaveProcess(processId, true);
    if (status != 0) return status;
    CloseProcess(processId);
    if (previous != 0 && previous != processId) SelectCurrentProcess(previous);
    return 0;
}
