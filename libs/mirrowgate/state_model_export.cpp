// The state-model export is not built yet: a model whose classes or use cases hold state models is
// exported without them, and the user is told so once, instead of the export passing them over in
// silence.
#include "libs/mirrowgate/state_model_export.h"

#include "libs/umlmodel/umlmodel.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

namespace {

bool HoldsStateModels(const CMCategory* package) {
    CTypedPtrArray<CPtrArray, CMClass*> classes;
    package->getAllClassesList(&classes);
    for (INT_PTR i = 0; i < classes.GetSize(); ++i) {
        if (classes[i] && classes[i]->HasStateModel()) return true;
    }
    CTypedPtrArray<CPtrArray, CMUseCase*> useCases;
    package->getAllUseCasesList(&useCases);
    for (INT_PTR i = 0; i < useCases.GetSize(); ++i) {
        if (useCases[i] && useCases[i]->HasStateModel()) return true;
    }
    return false;
}

}  // namespace

void ExportPackageStateModels(ToolObject&, CMCategory* package, CItemViewList*) {
    if (!package || !HoldsStateModels(package)) return;
    MessageBoxA(GetFocus(), "The export of state models to Sorbeck Mirrow is not available in this version.",
                "Export", MB_OK | MB_ICONINFORMATION);
}
