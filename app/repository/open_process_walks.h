// Walks over the open processes: those that refresh their diagrams after a program-wide setting
// changed, and the one that carries a changed repository object into them. Each makes every open
// process current in turn and the caller's process current again afterwards.
#pragma once

#include <cstdint>

// Repaints the diagram view of every open process; 0.
int32_t RepaintOpenProcessViews();
// Lays out the tool box of every open process whose record is readable and whose kind is not 10,
// by the record's diagram-kind byte; 0.
int32_t RefreshOpenProcessToolboxes();
// Carries a changed repository object (kind and key) into every open process that takes changes
// (its record's lock byte is not 1) and repaints its view; 0.
int32_t PropagateObjectChangeToOpenProcesses(int32_t kind, int32_t key);
// Tells the object window of every open process that has one about the changed object
// (NotifyProcessDialogOfChange); 0.
int32_t NotifyOpenProcessViews(int32_t kind, int32_t key);
// 1 when an open process other than the current one carries the text as its second name (byte 657
// of its record), else 0.
int32_t IsNameUsedByOtherOpenProcess(const char* text);
