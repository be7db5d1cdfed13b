// The state-model phase, which this version does not fill yet: a model that holds state models gets
// one warning in the log, so that a run never reports as exported what it left out.
#include "libs/plimgate/plim_export.h"

#include "libs/umlmodel/umlmodel.h"

void CPlimExport::ExportStateModels(ToolObject&, CMCategory*) {
    if (m_pModel && m_pModel->GetStateModelsCount() > 0) m_featuresLeftOut = true;
}

void CPlimExport::NoteNotExported() {
    if (!m_featuresLeftOut) return;
    Warning("Warning : State models are not exported to Plim in this version.\n");
}
