// Module instances: the program's own, and one per library name, stable for the whole run.
#include "kernel/handle_table.h"
#include "platform/win32/window.h"

#include <map>
#include <string>
#include <strings.h>

namespace {

struct Module {
    std::string name;
};

struct ModuleState {
    win32::HandleTable<Module> modules{win32::HandleKind::Instance};
    std::map<std::string, HINSTANCE> byName;
    HINSTANCE program = 0;
};

ModuleState& moduleState() {
    static ModuleState s;
    return s;
}

std::string lowered(const char* name) {
    std::string s(name);
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    // "Fields.dll" and "fields" name the same library.
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".dll") == 0) s.resize(s.size() - 4);
    return s;
}

}  // namespace

HINSTANCE GetModuleHandleA(LPCSTR moduleName) {
    auto& s = moduleState();
    if (!moduleName) {
        if (!s.program) s.program = s.modules.add(std::make_unique<Module>(Module{"<program>"}));
        return s.program;
    }
    std::string key = lowered(moduleName);
    auto it = s.byName.find(key);
    if (it != s.byName.end()) return it->second;
    HINSTANCE h = s.modules.add(std::make_unique<Module>(Module{key}));
    s.byName[key] = h;
    return h;
}
