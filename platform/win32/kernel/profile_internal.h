// Internal to the layer: how WIN.INI's [windows] "device" entry reads. The printing part installs
// the resolver at load, so the entry names a printer that exists (kernel has no printers of its own).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace win32 {

// stored: the entry as WIN.INI holds it, present: whether it holds one at all; the result is the
// entry the program reads.
using DeviceEntryResolver = std::string (*)(const std::string& stored, bool present);
void SetDeviceEntryResolver(DeviceEntryResolver resolver);

// While one lives on this thread, each profile file is read and parsed once: the reads of one call
// chain (a printer list that asks for every device's entry) stay linear in the file. A write to a
// file drops its parsed copy. Batches nest; the outermost one ends the cache.
class ProfileReadBatch {
public:
    ProfileReadBatch();
    ~ProfileReadBatch();
    ProfileReadBatch(const ProfileReadBatch&) = delete;
    ProfileReadBatch& operator=(const ProfileReadBatch&) = delete;

private:
    bool owner_;
};

// The keys of a profile section in file order with their values (the first of a key named twice),
// from one read of the file (WIN.INI for a null or empty file name).
std::vector<std::pair<std::string, std::string>> ProfileSectionEntries(const char* section, const char* fileName);

}  // namespace win32
