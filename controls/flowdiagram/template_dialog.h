// The templates dialog "Options": the stored templates of one diagram kind, listed by name, with the
// kind's default shown beside them. Add and Modify edit a template on the options sheet, Delete
// removes it, SetAsDefault marks it and Apply copies it over the diagram's current template. Every
// change but Apply is written to the file at once; templates of other kinds pass through untouched.
#pragma once

#include "controls/flowdiagram/template_store.h"
#include "platform/mfc/ui/dialogs.h"

#include <memory>
#include <vector>

class CMainView;

inline constexpr int kTemplatesDialog = 261;

namespace template_dialog {
inline constexpr int kList = 1027;
inline constexpr int kDefaultName = 1010;
inline constexpr int kAdd = 1006;
inline constexpr int kModify = 1007;
inline constexpr int kSetAsDefault = 1008;
inline constexpr int kDelete = 1009;
inline constexpr int kApply = 1011;
}  // namespace template_dialog

class COptionTemplates : public CDialog {
public:
    // `base` is the kind's built-in set; `target` the diagram's current template (Apply's target).
    COptionTemplates(int kind, const DiagramTemplate& base, DiagramTemplate* target, CMainView* view,
                     CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnOK() override;
    void OnCancel() override { OnOK(); }

    // Reads the file into the records; the kind's names and default. With a target, the kind's
    // default template is copied over it. A refused file leaves the lists empty.
    int ReadTemplates(DiagramTemplate* target);
    // Writes every record, the kind's default flag following m_defaultName. A write-protected file
    // is told in a message box and left as it was.
    int WriteTemplates();
    void LoadTemplateByName(const CString& name);
    bool NameExists(const CString& name) const;
    // Runs the options sheet on `options`; on OK stores the result (list index -1: a new template).
    BOOL EditTemplateWithSheet(DiagramTemplate& options, int listIndex);

    void OnAdd();
    void OnModify(bool fromDoubleClick = false);
    void OnSetAsDefault();
    void OnDelete();
    void OnApply();

    std::string m_path;  // where the file is written (the user's copy)
    std::unique_ptr<DiagramTemplate> m_base;
    DiagramTemplate* m_target = nullptr;
    std::unique_ptr<TemplateRecord> m_current;
    uint16_t m_kind = 0;
    int m_editIndex = 0;
    CMainView* m_view = nullptr;
    CString m_defaultName;
    std::vector<CString> m_names;
    TemplateRecords m_records;
    int m_readResult = kTemplatesRead;

private:
    void storeEdited(int listIndex);
    // The selected list item, or the only one when none is selected; -1 else.
    int chosenItem() const;
    void fillList();
    void selectItem(int index);
    void showDefault();
};

// The options sheet on a template: TRUE when the user left it with OK (then `options` holds the
// result). `reference` is the kind's built-in set, which resizing measures against.
BOOL RunOptionsSheet(CWnd* parent, CMainView* view, DiagramTemplate& options, const DiagramTemplate& reference,
                     int kind);
