// Internal to the layer: how WIN.INI's [windows] "device" entry reads. The printing part installs
// the resolver at load, so the entry names a printer that exists (kernel has no printers of its own).
#pragma once

#include <string>

namespace win32 {

// stored: the entry as WIN.INI holds it, present: whether it holds one at all; the result is the
// entry the program reads.
using DeviceEntryResolver = std::string (*)(const std::string& stored, bool present);
void SetDeviceEntryResolver(DeviceEntryResolver resolver);

}  // namespace win32
