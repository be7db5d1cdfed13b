// The simulation library's load: its kit windows register under the class name "OruSimDiag".
#include "shared/diagramkit/kit_window.h"

namespace {

struct SimvexLibraryLoad {
    SimvexLibraryLoad() { SetKitDefaultClassName("OruSimDiag"); }
};
const SimvexLibraryLoad kSimvexLibraryLoad;

}  // namespace
