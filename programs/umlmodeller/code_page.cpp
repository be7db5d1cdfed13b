// The code page checks and the switching of the save commands.
#include "programs/umlmodeller/code_page.h"

#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/main_frame.h"

#include "platform/mfc/file.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

void WarnLocaleMismatch(int documentCodePage, bool import) {
    CString text;
    text.Format("The saved locale in this document is %s but your system locale is %s%s", GetLocaleName(documentCodePage),
                GetLocaleName(0),
                import ? ". The import porcess is aborted."
                       : ". The document will open as read only, changes can not be saved and data may not be displayed "
                         "correctly.");
    MessageBoxA(0, text, classora_text::WarningCaption, MB_OK);
}

int ReadXmlCodePage(const char* path) {
    std::vector<char> text;
    {
        CFile file;
        if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return 0;
        text.resize(static_cast<size_t>(file.GetLength()));
        if (text.empty()) return 0;
        text.resize(file.Read(text.data(), static_cast<UINT>(text.size())));
    }
    // The text has no terminator: every search stays inside its length.
    const std::string_view whole(text.data(), text.size());
    constexpr std::string_view kAttribute = "CodePage=\"";
    const size_t start = whole.find(kAttribute);
    if (start == std::string_view::npos) return 0;
    const size_t valueStart = start + kAttribute.size();
    const size_t end = whole.find('"', valueStart);
    const std::string value(whole.substr(valueStart, end == std::string_view::npos ? std::string_view::npos : end - valueStart));
    return std::atoi(value.c_str());
}

void CKorApp::EnableModelSave() {
    CMainFrame* frame = MainFrame();
    // By command through the whole bar: while a diagram window is maximised, the bar's first popup
    // is that window's system menu, not the File menu.
    if (frame)
        if (HMENU bar = GetMenu(frame->GetSafeHwnd())) {
            EnableMenuItem(bar, classora_id::SaveModel, MF_BYCOMMAND | MF_ENABLED);
            EnableMenuItem(bar, classora_id::SaveModelAs, MF_BYCOMMAND | MF_ENABLED);
            DrawMenuBar(frame->GetSafeHwnd());
        }
    m_bWritable = true;
    if (frame) {
        frame->m_bAutoMenuEnable = TRUE;
        frame->m_wndToolBar.SendMessage(TB_ENABLEBUTTON, classora_id::SaveModel, TRUE);
    }
}

void CKorApp::DisableModelSave() {
    CMainFrame* frame = MainFrame();
    if (frame) {
        frame->m_bAutoMenuEnable = FALSE;
        if (HMENU bar = GetMenu(frame->GetSafeHwnd())) {
            EnableMenuItem(bar, classora_id::SaveModel, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
            EnableMenuItem(bar, classora_id::SaveModelAs, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
            DrawMenuBar(frame->GetSafeHwnd());
        }
        frame->m_wndToolBar.SendMessage(TB_ENABLEBUTTON, classora_id::SaveModel, FALSE);
    }
    m_bWritable = false;
}
