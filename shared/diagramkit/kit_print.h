// A kit grid printed through the host's print set-up (message 1827): the grid hands the host a
// 30-byte movable block with its total size and a painter; the host writes the page size and the
// number of pages into the block and has the painter paint each page (CKitGrid::PaintPage reads the
// page geometry from the same block).
#pragma once

#include "shared/hostclient/host_client.h"

#include <cstdint>

class CKitGrid;

// wParam 1 and 0 select the host's two print modes. Nothing is sent without a host window or grid.
void KitPrintGrid(const HostServiceClient& host, CKitGrid* grid, int32_t mode);
