// The clipboard format "Node Object": a signed 32-bit count, then that many diagram objects, each in
// its stored form exactly as CNode::Serialize writes it, with no class tag before it. The block may
// be longer than what was written (the memory file grows in steps); a reader stops after the last
// record. Beside it the clipboard holds the first object's name and texts as plain text.
//
// The block comes from outside (another program may have put it there), so the reader is bounded:
// a count larger than the block, or any record that fails its own checks, refuses the whole block.
#pragma once

#include "platform/win32/types.h"

#include <memory>
#include <string>
#include <vector>

class CNode;

// The block's bytes for the objects in their order.
std::vector<BYTE> WriteNodeObjectBlock(const std::vector<const CNode*>& nodes);
// The objects of a block. FALSE (and `out` empty) when the block is refused; a count of 0 or less
// reads as no objects.
BOOL ReadNodeObjectBlock(const BYTE* data, size_t size, std::vector<std::unique_ptr<CNode>>* out);
// The plain text of an object: its name, then CR LF and each of its texts.
std::string NodeObjectText(const CNode& node);
