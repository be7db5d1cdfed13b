// Walks over the open processes that refresh their diagrams after a program-wide setting changed.
// Each makes every open process current in turn and the caller's process current again afterwards.
#pragma once

#include <cstdint>

// Repaints the diagram view of every open process; 0.
int32_t RepaintOpenProcessViews();
// Lays out the tool box of every open process whose record is readable and whose kind is not 10,
// by the record's diagram-kind byte; 0.
int32_t RefreshOpenProcessToolboxes();
