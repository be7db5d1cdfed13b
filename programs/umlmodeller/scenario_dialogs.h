// The dialogs of the collaboration and sequence views: a scenario object's properties ("Object
// Properties", with its class, which may rebuild the object), a message's ("Message Properties",
// with the operations at both ends) and a condition's operation ("Condition Properties"). Each
// edits the model at once; the calling view then writes its objects again.
#pragma once

#include "platform/mfc/ui/dialogs.h"

class CDiagramView;
class CMClass;
class CMMessage;
class CMOperation;
class CMScenarioDiagram;
class CMScenarioObject;

namespace scenario_dialog {
inline constexpr UINT ConditionTemplate = 114;
inline constexpr UINT MessageTemplate = 171;
inline constexpr UINT ObjectTemplate = 172;
}  // namespace scenario_dialog

void RegisterScenarioDialogTemplates();

class CSobjectDlg : public CDialog {
public:
    // mode 1 collaboration, 2 sequence.
    CSobjectDlg(CMScenarioDiagram* diagram, CMScenarioObject* object, CDiagramView* view, int mode);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    // The object edited; another one once the object was rebuilt with a new class.
    CMScenarioObject* m_object;
    CMScenarioDiagram* m_diagram;
    CDiagramView* m_view;
    int m_mode;

private:
    void FillClasses();
    void ShowPackageOf(const CString& className);
};

// Gives the object another class (or none): a new object takes its place with copies of its
// messages, the view's objects follow, the old object and its messages go. The new object.
CMScenarioObject* RebuildScenarioObject(CMScenarioDiagram* diagram, CMScenarioObject* object, CMClass* cls, CDiagramView* view);

class CMessageDlg : public CDialog {
public:
    explicit CMessageDlg(CMMessage* message);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    CMMessage* m_message;

private:
    void Fill();
    void FillSide(bool sender);
};

class COprationList : public CDialog {
public:
    COprationList(CMClass* cls, CMOperation* operation);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Stays open without a real operation chosen.
    void OnOK() override;

    CMClass* m_class;
    CMOperation* m_operation;

private:
    void FillOperations(const CString& select);
};
