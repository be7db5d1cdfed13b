// OpenProcessForQuery and RestoreCurrentProcess over the process slots of the documents layer.
#include "app/calc/reports/process_query.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"

#include <cstdint>

namespace {
constexpr int32_t kQueryHeaderBytes = 421;
constexpr int32_t kProcessAlreadyOpen = 10;
}  // namespace

int32_t OpenProcessForQuery(int32_t processId, int32_t currentId) {
    if (processId == 0 || processId == currentId) return process_query::NothingToOpen;
    uint8_t header[kQueryHeaderBytes] = {};
    const int32_t code = OpenProcess(processId, header, true, false);
    if (code != 0 && code != kProcessAlreadyOpen) {
        // A failed open may have left no process current: the caller's process stays current.
        if (currentId != 0 && CurrentProcessId() != currentId) SelectCurrentProcess(currentId);
        return process_query::NotOpened;
    }
    if (SelectCurrentProcess(processId) != 0) {
        if (code == 0) CloseProcess(processId);
        if (currentId != 0 && CurrentProcessId() != currentId) SelectCurrentProcess(currentId);
        return process_query::NotOpened;
    }
    return code;
}

void RestoreCurrentProcess(int32_t processId, int32_t previousId, int32_t openCode) {
    if (processId == 0 || processId == previousId) return;
    if (openCode == 0) CloseProcess(processId);
    if (previousId != 0 && CurrentProcessId() != previousId) SelectCurrentProcess(previousId);
}
