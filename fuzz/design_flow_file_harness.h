// The harness of the design-flow file (".adf") that Debug Exported File reads: the input is the
// file. A file whose header and size disagree is refused and no text is written; an accepted one
// is written out whole, and only a size that its counts explain is accepted. Seeds are files as the
// export writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the file was dumped, 1 when it was refused; a broken property aborts. `folder` ends with a
// separator.
int RunDesignFlowFileInput(const std::string& folder, const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> DesignFlowFileSeeds();
