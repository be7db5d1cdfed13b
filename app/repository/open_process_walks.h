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
