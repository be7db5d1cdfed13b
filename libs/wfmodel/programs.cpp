// A program's platforms: one per kind, made, found and removed by kind.
#include "libs/wfmodel/programs.h"

namespace {

// Manages the platform list of a CProgram, which is searched by kind, so that each kind occurs at
// most once. DestroyPlatform turns the kind back into the concrete class; its cases must match
// those in addPlatform, or a platform would be leaked or deleted as the wrong class.
void DestroyPlatform(CPlatform* platform) {
    switch (platform->getPFType()) {
    case PF_UNIX:
    case PF_UNIX_OTHER: delete static_cast<CPFUnix*>(platform); break;
    case PF_WINDOWS:
    case PF_WINDOWS_OTHER: delete static_cast<CPFWindows*>(platform); break;
    case PF_ORVIOS: delete static_cast<CPFORVIOS*>(platform); break;
    case PF_EXTERNAL: delete static_cast<CPFExernal*>(platform); break;
    }
}

}  // namespace

CProgram::~CProgram() {
    for (CPlatform* platform : platforms_) DestroyPlatform(platform);
}

CPlatform* CProgram::addPlatform(PLATFORM_TYPE type) {
    if (getPlatform(type) != nullptr) return nullptr;
    CPlatform* platform = nullptr;
    switch (type) {
    case PF_UNIX:
    case PF_UNIX_OTHER: platform = new CPFUnix(this, type); break;
    case PF_WINDOWS:
    case PF_WINDOWS_OTHER: platform = new CPFWindows(this, type); break;
    case PF_ORVIOS: platform = new CPFORVIOS(this); break;
    case PF_EXTERNAL: platform = new CPFExernal(this); break;
    // Leaves before push_back, so the list never receives a null entry.
    default: return nullptr;
    }
    platforms_.push_back(platform);
    return platform;
}

CPlatform* CProgram::getPlatform(PLATFORM_TYPE type) const {
    for (CPlatform* platform : platforms_)
        if (platform->getPFType() == type) return platform;
    return nullptr;
}

bool CProgram::removePlatform(PLATFORM_TYPE type) {
    for (auto it = platforms_.begin(); it != platforms_.end(); ++it) {
        if ((*it)->getPFType() == type) {
            CPlatform* platform = *it;
            // The pointer is saved first because erase invalidates the iterator; the platform is
            // destroyed once it is out of the list.
            platforms_.erase(it);
            DestroyPlatform(platform);
            return true;
        }
    }
    return false;
}
