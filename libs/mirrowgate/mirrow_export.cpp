// The run of a model export: the tool started, its new model named, the elements, the diagrams, the
// state models when the tool is of version 7 or later, the component model; and its end. An error
// the tool raises ends the run where it happens: its message is shown and the tool ends unsaved.
#include "libs/mirrowgate/mirrow_export.h"

#include "libs/mirrowgate/state_model_export.h"
#include "libs/mirrowgate/tool_version.h"
#include "libs/umlmodel/umlmodel.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/bridgekit/mirrow_dispids.h"

#include <exception>

namespace {

void ShowExportToolError(const COleDispatchException& error) {
    const CString text = ToolErrorText(error);
    ShowExportMessage(text.IsEmpty() ? export_text::ToolStopped : static_cast<const char*>(text));
}

}  // namespace

void ShowExportMessage(const char* text) { MessageBoxA(GetFocus(), text, export_text::Title, MB_OK); }

void DeleteRefIds(CPtrArray& pairs) {
    for (INT_PTR i = 0; i < pairs.GetSize(); ++i) delete static_cast<CMirrowRefIDs*>(pairs.GetAt(i));
    pairs.RemoveAll();
}

CMirrowExport::CMirrowExport(CMModel* model, CString toolFile, CItemViewList* itemViews) : m_pModel(model) {
    if (!m_pModel) {
        ShowExportMessage(export_text::NoModel);
        return;
    }
    Start(toolFile, itemViews);
}

CMirrowExport::CMirrowExport(CString modelFile, CString toolFile, CItemViewList* itemViews) {
    m_bOwnsModel = 1;
    m_pModel = CMModel::openModel(modelFile, 1);
    if (!m_pModel) {
        ShowExportMessage(export_text::CannotOpenModel);
        return;
    }
    Start(toolFile, itemViews);
}

void CMirrowExport::Start(const CString& toolFile, CItemViewList* itemViews) {
    m_strFile = toolFile;
    if (!m_app.CreateDispatch(kMirrowProgId)) {
        ShowExportMessage(export_text::NoTool);
        return;
    }
    try {
        m_toolModel = CallTool(m_app, app_dispid::NewModel);
        PutToolText(m_toolModel, tool_dispid::Name, "OutputFileName");
        m_rootCategory = GetToolObject(m_toolModel, model_dispid::RootCategory);
        m_pItemViews = itemViews;
        m_progressOpen = OpenProgress() != nullptr;
        Run();
        if (!m_bOwnsModel) {
            ToolObject rootSubsystem = GetToolObject(m_toolModel, model_dispid::RootSubsystem);
            ExportComponentPackage(rootSubsystem, m_pModel->getRootComCat());
        }
        m_completed = true;
    } catch (const COleDispatchException& error) {
        ShowExportToolError(error);
    } catch (const std::exception& error) {
        ShowExportMessage(error.what());
    }
}

CMirrowExport::~CMirrowExport() {
    EndTool();
    if (m_bOwnsModel && m_pModel) m_pModel->close();
    m_pModel = nullptr;
    DeleteRefIds(m_generalizationIds);
    DeleteRefIds(m_associationIds);
    if (m_progressOpen) CloseProgress();
}

// Only a completed run has the tool save over the target; every started tool is ended. An error in
// either call is shown and ends nothing else.
void CMirrowExport::EndTool() {
    if (IsNone(m_app)) return;
    if (m_completed) {
        try {
            m_app.InvokeHelper(app_dispid::SaveModelAs, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_BOOL,
                               static_cast<const char*>(m_strFile), FALSE);
        } catch (const COleDispatchException& error) {
            ShowExportToolError(error);
        }
    }
    try {
        CallToolVoid(m_app, app_dispid::Exit);
    } catch (const COleDispatchException& error) {
        ShowExportToolError(error);
    }
    m_rootCategory.ReleaseDispatch();
    m_toolModel.ReleaseDispatch();
    m_app.ReleaseDispatch();
}

int CMirrowExport::Run() {
    ExportModel();
    return 0;
}

void CMirrowExport::ExportModel() {
    CMCategory* root = m_pModel->getRootCategory();
    ExportPackage(m_rootCategory, root);
    ExportDiagrams(root);
    ToolObject application = GetToolObject(m_rootCategory, category_dispid::Application);
    if (MajorVersion(GetToolText(application, app_dispid::Version)) >= 7) {
        ExportPackageStateModels(m_rootCategory, root, m_pItemViews);
    }
}
