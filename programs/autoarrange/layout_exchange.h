// The least auto-arrange program's work on a layout exchange file: a 12-byte header (node count,
// link count, the window to notify), 16-byte node records (element id, column, row, kind) and
// 20-byte link records. Until the arranging itself is built every node keeps its column and row;
// the header and node records are written back in place, as the arranged file would be.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct LayoutExchangeResult {
    int32_t status = 1;   // 0 rewritten; 1 the file could not be read or written; 2 a broken header
    HWND notify = 0;      // the window of the header (0 when the header could not be read)
    int32_t nodes = 0;    // node records rewritten
};

// The header and node records of the bytes, arranged in place (no node moves yet). A header whose
// counts are negative, or that promises more node records than the bytes hold, arranges nothing.
LayoutExchangeResult ArrangeLayoutBytes(std::vector<uint8_t>& bytes);

// Reads the file at the path, arranges it and writes the header and node records back at the same
// place; the link records stay as they are.
LayoutExchangeResult ArrangeLayoutFile(const std::string& path);
