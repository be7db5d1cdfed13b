// Command targets: the tables of command, notification and update handlers an object registers, and
// the command state of menu items that update handlers set through CCmdUI.
#include "platform/mfc/ui/wnd.h"

#include "platform/win32/menu.h"

// Keeps a flat list of handler entries per object and finds the right one for a command id and
// code. The Map calls append entries and OnCmdMsg searches them in the order they were added, so
// of two matching commands the earlier wins. CCmdUI::DoUpdate goes through the same search: it
// passes itself as the extra argument, and the handler calls back its Enable, SetCheck or SetText.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

void CCmdTarget::MapCommand(UINT id, std::function<void()> handler) {
    // A single id is stored as the range id to id, and the handler is wrapped to drop the id
    // argument, so one entry shape serves both kinds of map.
    commands_.push_back({id, id, CN_COMMAND, [h = std::move(handler)](UINT) { h(); }, nullptr});
}

void CCmdTarget::MapCommandRange(UINT first, UINT last, std::function<void(UINT id)> handler) {
    commands_.push_back({first, last, CN_COMMAND, std::move(handler), nullptr});
}

void CCmdTarget::MapControlNotify(UINT id, int code, std::function<void()> handler) {
    commands_.push_back({id, id, code, [h = std::move(handler)](UINT) { h(); }, nullptr});
}

void CCmdTarget::MapUpdateCommandUI(UINT id, std::function<void(CCmdUI*)> handler) {
    commands_.push_back({id, id, CN_UPDATE_COMMAND_UI, nullptr, std::move(handler)});
}

void CCmdTarget::MapUpdateCommandUIRange(UINT first, UINT last, std::function<void(CCmdUI*)> handler) {
    commands_.push_back({first, last, CN_UPDATE_COMMAND_UI, nullptr, std::move(handler)});
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
    for (const CommandEntry& entry : commands_) {
        // Both ends belong to the range: with 100 to 110, id 110 matches and 111 does not.
        if (entry.code != code || id < entry.first || id > entry.last) continue;
        // With info given this is a question, not a call: the target is reported and no handler
        // runs.
        if (info) {
            info->pTarget = this;
            return TRUE;
        }
        if (code == CN_UPDATE_COMMAND_UI) {
            auto* ui = static_cast<CCmdUI*>(extra);
            if (!ui) return FALSE;
            // Cleared before each handler, so one that wants routing to go on must set it itself.
            ui->m_bContinueRouting = FALSE;
            entry.update(ui);
            // A handler that asks for it lets the targets after this one have their say.
            if (ui->m_bContinueRouting) continue;
            return TRUE;
        }
        // Copied: a handler may add handlers to this table.
        std::function<void(UINT)> command = entry.command;
        command(id);
        return TRUE;
    }
    return FALSE;
}

// ---- Menu items --------------------------------------------------------------------------------------

void CCmdUI::Enable(BOOL on) {
    // Set even without a menu, since DoUpdate reads it to learn whether a handler decided the
    // state.
    m_bEnableChanged = TRUE;
    if (m_pMenu) EnableMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void CCmdUI::SetCheck(int check) {
    if (m_pMenu) CheckMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(const char* text) {
    if (!m_pMenu || !text) return;
    // ModifyMenuA replaces the item's flags along with its text, so the grey and check state is
    // read first and passed back in.
    UINT state = GetMenuState(m_pMenu, m_nIndex, MF_BYPOSITION);
    ModifyMenuA(m_pMenu, m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                m_nID, text);
}

void CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
    if (!target) return;
    m_bEnableChanged = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (handled || m_bEnableChanged || !disableIfNoHandler) return;
    AFX_CMDHANDLERINFO info;
    // No update handler spoke, so the item is enabled exactly when the target has a command
    // handler for it.
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, &info));
}
