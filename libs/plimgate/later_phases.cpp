// The parts of the diagram and state-model phases this version does not fill yet: a
// model that holds what they would export gets one warning in the log, so that a run never reports
// as exported what it left out.
#include "libs/plimgate/plim_export.h"

#include "libs/umlmodel/umlmodel.h"

namespace {

bool HasComponentDiagrams(const CMComCat* category) {
    if (!category) return false;
    if (category->getComDiagramsCount() > 0) return true;
    for (int i = 0; i < category->getComCatsCount(); ++i) {
        if (HasComponentDiagrams(category->getComCatAt(i))) return true;
    }
    return false;
}

}  // namespace

void CPlimExport::ExportComponentDiagrams(ToolObject&, CMComCat* category) {
    if (HasComponentDiagrams(category)) m_featuresLeftOut = true;
}

void CPlimExport::ExportStateModels(ToolObject&, CMCategory*) {
    if (m_pModel && m_pModel->GetStateModelsCount() > 0) m_featuresLeftOut = true;
}

void CPlimExport::NoteNotExported() {
    if (!m_featuresLeftOut) return;
    Warning("Warning : Sequence diagrams, component diagrams and state models are not exported to Plim in "
            "this version.\n");
}
