// The modelling tool's module stereotypes of the component element kinds 1 to 4: the export writes
// them and the import maps them back to the kind (with the name the import gives that kind).
#pragma once

struct ModuleKind {
    const char* stereotype;
    int kind;
    const char* name;
};

inline constexpr ModuleKind kModuleKinds[] = {{"Subprogram Specification", 1, "Subprogram"},
                                              {"Package Specification", 2, "Package"},
                                              {"Task Specification", 3, "Task"},
                                              {"Database", 4, "Data base"}};
