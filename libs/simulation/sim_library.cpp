// The simulation library's load and its library-wide state: its kit windows register under the
// class name "OruSimDiag".
#include "libs/simulation/sim_library_state.h"

#include "shared/diagramkit/kit_window.h"

namespace {

struct SimvexLibraryLoad {
    SimvexLibraryLoad() { SetKitDefaultClassName("OruSimDiag"); }
};
const SimvexLibraryLoad kSimvexLibraryLoad;

}  // namespace

SimvexLibraryState& SimvexLibrary() {
    static SimvexLibraryState state;
    return state;
}

void ResetSimvexLibraryForTests() { SimvexLibrary() = SimvexLibraryState{}; }
