// The form document, its child frame and its view: the code page at the end of the form file, the
// locale checks, the object bar's tabs and the run-mode and script-window items.
#include "programs/formdesigner/form_document.h"

#include "programs/formdesigner/form_locale.h"
#include "programs/formdesigner/panelcraft_app.h"
#include "programs/formdesigner/panelcraft_ids.h"

#include "platform/win32/menu.h"
#include "platform/win32/strings.h"

#include <cstring>
#include <string>

namespace id = panelcraft_id;

namespace {

// The item's caption follows the state; the key shown after it stays as the menu has it.
void SetCaptionKeepingKey(CCmdUI* ui, const char* caption) {
    // If the menu shows "Run Mode\tF5" and the caption is "Edit Mode", the result is "Edit
    // Mode\tF5". Without a menu, or without a tab in its text, the caption is used alone.
    std::string text = caption;
    char shown[128] = {};
    if (ui->m_pMenu && GetMenuStringA(ui->m_pMenu, ui->m_nIndex, shown, sizeof shown, MF_BYPOSITION) > 0)
        if (const char* key = std::strchr(shown, '\t')) text += key;
    ui->SetText(text.c_str());
}

}  // namespace

// ---- Document ---------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPanelcraftDoc, CHyperDoc)

CPanelcraftDoc::CPanelcraftDoc() {
    MapCommand(id::FileSave, [this] {
        // The handlers test m_writable themselves, so a save command that arrives without the menu
        // item having been updated is still refused.
        if (m_writable) DoFileSave();
    });
    MapCommand(id::FileSaveAs, [this] {
        if (m_writable) DoSave(nullptr);
    });
    MapCommand(id::FileClose, [this] {
        if (SaveModified()) OnCloseDocument();
    });
    auto update = [this](CCmdUI* ui) {
        ui->Enable(m_writable);
        // Clearing the flag with each menu update keeps edits to a read-only form from counting as
        // changes to be saved on closing.
        if (!m_writable) SetModifiedFlag(FALSE);
    };
    MapUpdateCommandUI(id::FileSave, update);
    MapUpdateCommandUI(id::FileSaveAs, update);
}

BOOL CPanelcraftDoc::OnNewDocument() {
    if (!CHyperDoc::OnNewDocument()) return FALSE;
    m_writable = TRUE;
    return TRUE;
}

BOOL CPanelcraftDoc::OnOpenDocument(const char* path) {
    // This must come before the base opens the file: the view's Serialize runs during the load and
    // may set m_writable to FALSE, which a later assignment would undo.
    m_writable = TRUE;
    // The form is read, not written back: a file is only ever written by the user's save.
    return CHyperDoc::OnOpenDocument(path);
}

BOOL CPanelcraftDoc::OnSaveDocument(const char* path) {
    if (!m_writable) return FALSE;
    // Holders are told only after the base has written the file, so that they take the new
    // contents.
    if (!CHyperDoc::OnSaveDocument(path)) return FALSE;
    // Holders of every open form that show this file take it again.
    if (CDocTemplate* docTemplate = GetDocTemplate())
        for (POSITION p = docTemplate->GetFirstDocPosition(); p;) {
            CDocument* document = docTemplate->GetNextDoc(p);
            for (POSITION v = document->GetFirstViewPosition(); v;) {
                CView* view = document->GetNextView(v);
                if (view->IsKindOf(RUNTIME_CLASS(CHyperRunView))) static_cast<CHyperRunView*>(view)->OnFileSaved(path);
            }
        }
    return TRUE;
}

void CPanelcraftDoc::OnCloseDocument() {
    // Closing may destroy this document, so no member is touched afterwards; the menu is reached
    // through the application.
    CHyperDoc::OnCloseDocument();
    if (CPanelcraftApp* app = PanelcraftApp()) app->SyncMenu();
}

void CPanelcraftDoc::Serialize(CArchive& ar) {
    if (CPanelcraftApp* app = PanelcraftApp())
        if (app->m_startingUp) app->m_locked = TRUE;
    CHyperDoc::Serialize(ar);
}

// ---- Child frame ------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CXObjectBar, CTabsObjectBar)
IMPLEMENT_DYNCREATE(CPanelcraftFrame, CHyperFrame)

CPanelcraftFrame::CPanelcraftFrame() {
    MapUpdateCommandUI(id::ScriptWindow, [this](CCmdUI* ui) {
        CHyperRunView* view = GetRunView();
        if (!IsScriptShowing()) {
            SetCaptionKeepingKey(ui, "Script Window");
            // Going to the script is refused in run mode, while the way back to the layout stays
            // open.
            ui->Enable(view && !view->IsRunMode());
        } else {
            SetCaptionKeepingKey(ui, "Layout Window");
            ui->Enable(TRUE);
        }
    });
    MapUpdateCommandUI(id::RunMode, [this](CCmdUI* ui) {
        CHyperRunView* view = GetRunView();
        if (!IsScriptShowing()) {
            SetCaptionKeepingKey(ui, view && view->IsRunMode() ? "Edit Mode" : "Run Mode");
            ui->Enable(view != nullptr);
        } else {
            SetCaptionKeepingKey(ui, "Run Mode");
            ui->Enable(TRUE);
        }
    });
    MapCommand(id::ScriptWindow, [this] {
        OnViewScript();
        SetTextFont(0);
    });
}

CHyperFrameOb* CPanelcraftFrame::CreateFrameObject() {
    m_pFrameOb = new CXFrameOb;
    m_pFrameOb->SetParentView(GetRunView());
    return m_pFrameOb;
}

CTabsObjectBar* CPanelcraftFrame::CreateFormObjectBar() {
    auto* bar = new CXObjectBar;
    // The 3 matches the tabs that GetObjectBarTab answers for, numbered from 1.
    if (!bar->Create(this, 3, id::ObsTab)) {
        delete bar;
        return nullptr;
    }
    return bar;
}

ObjectBarTab CPanelcraftFrame::GetObjectBarTab(int tab) {
    // Each tab's tool list starts with six 0 entries, and the entry count passed to the helper
    // includes them: tab 1 has 6 + 9 = 15, tab 2 has 6 + 10 = 16 and tab 3 has 6 + 3 = 9. Adding a
    // tool means raising that count too.
    const std::vector<UINT> lead(6, 0);
    auto with = [&](UINT bitmap, int entries, std::vector<UINT> tools) {
        ObjectBarTab result{bitmap, entries, lead};
        result.tools.insert(result.tools.end(), tools.begin(), tools.end());
        return result;
    };
    switch (tab) {
    case 1: return with(132, 15, {60447, 60450, 60472, 60473, 60478, 60471, 60448, 60451, 60462});
    case 2: return with(145, 16, {60447, 60454, 60466, 60460, 60461, 60467, 60453, 60468, 60464, 60465});
    case 3: return with(146, 9, {60447, 32779, 60469});
    default: return ObjectBarTab{};
    }
}

void CPanelcraftFrame::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CHyperRunView* view = GetRunView();
        // Text still in the script editor is fetched before the base writes, or the latest edits
        // would be missing from the file.
        if (IsScriptShowing() && view) GetCodeFromEditor();
        CHyperFrame::Serialize(ar);
        return;
    }
    CHyperFrame::Serialize(ar);
    // The frame object just read has to be tied to this window and its view again before it is
    // positioned. After a failed read nothing is attached.
    if (ar.HasFailed() || !m_pFrameOb) return;
    m_pFrameOb->SetFrameWnd(this);
    if (CHyperRunView* view = GetRunView()) m_pFrameOb->SetParentView(view);
    m_pFrameOb->SetWindowPos(0x10);
}

// ---- View -------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPanelcraftView, CXProView)

CPanelcraftView::CPanelcraftView() = default;

void CPanelcraftView::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        m_busy = TRUE;
        CVersionInfo::Mark(ar, 1);
        ar << CString();
        ar << static_cast<int>(m_viewSettingA) << static_cast<WORD>(0) << static_cast<int>(m_viewSettingB);
        ar.Write(m_rawViewData, sizeof m_rawViewData);
        for (LONG setting : m_viewSettings) ar << static_cast<int>(setting);
        // Objects a holder brought in while the form runs belong to the other form's file.
        std::vector<CHyperOb*> own;
        for (CHyperOb* object : m_objects)
            if (!IsHolderObject(object)) own.push_back(object);
        // The count is taken after holder objects are filtered out, so it equals the number of
        // objects that follow.
        ar << static_cast<WORD>(own.size());
        for (CHyperOb* object : own) ar << 0 << static_cast<CObject*>(object);
        // The record always holds a view object, so one is created if the form has none yet.
        if (!m_pViewOb) CreateViewObject();
        ar << 0 << static_cast<CObject*>(m_pViewOb);
        // A form with no code page yet takes the system's. The number must stay the last item
        // written, because the reading part fails a file that has more bytes after it.
        if (m_codePage <= 0) m_codePage = static_cast<int>(GetACP());
        ar << m_codePage;
        m_busy = FALSE;
        return;
    }
    if (!ReadViewSection(ar)) return;
    BYTE next[4] = {};
    // Peek leaves the bytes in the archive, so the code page can still be read below. No bytes at
    // all means that the form has none recorded.
    const UINT available = ar.Peek(next, sizeof next);
    int codePage = 0;
    if (available == 0) {
        // A form from before the code page was recorded.
        if (m_readingHolder) return;
        // With 1252 as the system's code page both answers in the dialog would give the same
        // result, so the user is not asked.
        if (GetACP() == 1252) {
            codePage = 1252;
        } else {
            CLocaleOptionDlg dialog;
            dialog.DoModal();
            // Choosing Latin on a system with code page 1250 gives 1252, which differs from the
            // system's, so the check below warns and makes the form read-only. Choosing the
            // system's own gives 1250 and the form stays writable.
            codePage = dialog.m_choice == 1 ? static_cast<int>(GetACP()) : 1252;
        }
    } else {
        ar >> codePage;
        BYTE more = 0;
        if (!ar.HasFailed() && ar.Peek(&more, 1) != 0) ar.Fail(CArchiveException::generic);  // not a form's end
        if (ar.HasFailed() || m_readingHolder) return;
        // This holds only until the comparison below, which takes it back when the code pages
        // differ.
        if (auto* document = dynamic_cast<CPanelcraftDoc*>(GetDocument())) document->m_writable = TRUE;
    }
    m_codePage = codePage;
    if (m_codePage != static_cast<int>(GetACP())) {
        ShowLocaleMismatchWarning(m_codePage);
        if (auto* document = dynamic_cast<CPanelcraftDoc*>(GetDocument())) {
            document->SetModifiedFlag(FALSE);
            document->m_writable = FALSE;
        }
    }
    if (!IsPreview()) m_loadedFlag = 1;
}
