// Two small dialogs about diagrams: "Diagram Property" of a state or activity diagram or of a
// component diagram, and "New Component Diagram", which asks a new component diagram's name.
#pragma once

#include "platform/mfc/ui/dialogs.h"

class CMStateActivityDiagram;
class CMComDiagram;

namespace diagram_dialog {
inline constexpr UINT PropertyTemplate = 216;
inline constexpr UINT NewComponentTemplate = 224;
inline constexpr int Name = 1022;
inline constexpr int Type = 1043;
inline constexpr int Owner = 1004;
inline constexpr int Documentation = 1018;
inline constexpr int Visible = 1027;
inline constexpr int NewComponentName = 1003;
}  // namespace diagram_dialog

// The caller sets either the state or activity diagram (component mode 0) or the component diagram
// (component mode 1); the model changes only on an accepted OK.
class CActDiagramDlg : public CDialog {
public:
    explicit CActDiagramDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_name;
    CMStateActivityDiagram* m_pDiagram = nullptr;
    CMComDiagram* m_pComDiagram = nullptr;
    int m_componentMode = 0;
};

class AddCompdlg : public CDialog {
public:
    explicit AddCompdlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_name;
};

void RegisterDiagramDialogTemplates();
