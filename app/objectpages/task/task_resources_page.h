// The task's resource requirements page ("RESOURCEALLOC"): the additional resources of the first
// workstep and the task's concurrency. The workstep list and each workstep's resource block are
// loaded once when the dialog opens; the page commits its rows into the first block on validation,
// and its save writes every block, giving each new requirement the key its record got, so a second
// save of the same dialog updates the record instead of adding it again.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

constexpr int32_t kWorkstepBytes = 58;
constexpr int32_t kWorkstepEntryBytes = 16;
constexpr int32_t kRequirementBytes = 47;
constexpr int32_t kRequirementRowBytes = 18;
constexpr int32_t kRequirementRows = 200;

void RegisterTaskResourcesTemplate(HINSTANCE instance);
INT_PTR ResourceAllocDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The element's worksteps (table 18), by sequence number, into the task set's workstep list, and
// each one's resource block: the first workstep's starts with the role and the application, then
// the stored requirements (table 21) of each workstep. A task without worksteps gets one default
// workstep, its own definition with sequence number 1. The number of worksteps.
int32_t LoadTaskWorksteps();
// What the element's byte 352 says of the workstep list: 0 no workstep, 1 worksteps whose
// requirements name no resource, 3 a requirement (the role, the application or an additional
// resource) that names one.
uint8_t TaskRequirementsFlag();
// The rows the page edits: 200 of {resource key, float number, float duration, byte unit, int32 0,
// byte}.
uint8_t* TaskRequirementRows();
// A Num.Req. cell's text: 0 with `number` set (an empty text leaves it), 140 blank, zero or not a
// number, 141 seven characters or more or above 1000.
int32_t CheckRequirementNumber(const std::string& text, float* number);
// The concurrency edit into the element (int32 at 392): 0, 62 eight characters or more, 64 not a
// whole number; the focus then sits on the edit.
int32_t ReadConcurrency(HWND page);
// The filled rows into the first workstep's block after the role and the application: 117 a row
// filled after an empty one, 24 a resource twice, 20 a later row with number 0, 1 no memory. 0.
int32_t CommitRequirementRows();
// The rows and every workstep's records that name resource `from` name `to` instead.
void MoveRequirementResource(int32_t from, int32_t to);
// Writes every workstep's block against table 21. 0 or the first failing status.
int32_t StoreTaskRequirements();
// The first workstep's role and application records as the general page's validation leaves them:
// the role (kind 2) and, with `withApplication`, the application of kind `applicationKind`, each
// with number 1.0 and the element's working duration and unit. A record without a resource loses
// its key, so the save deletes its stored requirement. False when there is no first workstep.
bool WriteOwnRequirements(int32_t role, int32_t application, bool withApplication, uint8_t applicationKind);
