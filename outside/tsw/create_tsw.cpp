// The view entry of Tsw: the current process as the imaging workflow takes it, one row per step in
// the order the flow reaches them, with what the step is, where it leads and the documents (phis)
// it hands on. The view is a report list that fills the child the main program made; the drawing
// settings block handed over is not needed and goes at once.
#include "outside/tsw/tsw.h"

#include "shared/hostclient/host_client.h"
#include "shared/hostclient/host_process_steps.h"

#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <string>
#include <vector>

namespace {

constexpr size_t kChildContentWindow = 5;  // of the child's view record: the window that fills it
constexpr uint8_t kSubProcess = 4, kDecision = 8, kChoice = 12;

const char* KindText(const HostProcessStep& s) {
    if (s.kind == kDecision) return "Decision";
    if (s.kind == kSubProcess || s.subProcess != 0) return "Sub-process";
    return "Task";
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string text;
    for (const std::string& t : texts) text += (text.empty() ? "" : ", ") + t;
    return text;
}

void AddOnce(std::vector<std::string>& texts, const std::string& text) {
    if (text.empty()) return;
    for (const std::string& t : texts)
        if (t == text) return;
    texts.push_back(text);
}

std::string StepName(const HostProcessStep& s) { return s.name.empty() ? "(unnamed " + s.number + ")" : s.name; }

// One row of the view: number, step, kind, where it leads and what it hands on.
std::vector<std::string> StepRow(const HostProcessFlow& flow, const HostProcessStep& s, size_t number) {
    std::vector<std::string> leads, items;
    for (const HostProcessLink& l : flow.links) {
        if (l.source != s.key) continue;
        const HostProcessStep* to = flow.step(l.target);
        AddOnce(items, l.item);
        if (to == nullptr) {
            AddOnce(leads, "(end)");
        } else if (to->kind != kChoice) {
            AddOnce(leads, StepName(*to));
        } else {
            // A decision's branches: the choice's name and the step it leads to.
            for (const HostProcessLink& c : flow.links) {
                if (c.source != to->key) continue;
                const HostProcessStep* beyond = flow.step(c.target);
                AddOnce(leads, to->name + ": " + (beyond ? StepName(*beyond) : "(end)"));
                AddOnce(items, c.item);
            }
        }
    }
    if (leads.empty()) leads.push_back("(end)");
    return {std::to_string(number), StepName(s), KindText(s), Joined(leads), Joined(items)};
}

void AddColumns(HWND list) {
    static const struct {
        const char* title;
        int width;
    } kColumns[] = {{"No.", 40}, {"Step", 180}, {"Kind", 90}, {"Leads To", 220}, {"Hands On", 220}};
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = kColumns[i].width;
        column.pszText = const_cast<char*>(kColumns[i].title);
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
}

void AddRow(HWND list, int index, const std::vector<std::string>& cells) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<char*>(cells[0].c_str());
    const int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    for (size_t c = 1; c < cells.size(); ++c) {
        LVITEMA cell{};
        cell.iSubItem = static_cast<int>(c);
        cell.pszText = const_cast<char*>(cells[c].c_str());
        SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&cell));
    }
}

// The list becomes the child's content window, which the child sizes with itself.
void MakeContentOf(HWND child, HWND list) {
    auto record = static_cast<HGLOBAL>(GetWindowLongA(child, 0));
    if (!record || GlobalSize(record) < kChildContentWindow + 4) return;
    if (auto* r = static_cast<uint8_t*>(GlobalLock(record))) {
        bytes::store_u32(r, kChildContentWindow, static_cast<uint32_t>(list));
        GlobalUnlock(record);
    }
}

}  // namespace

extern "C" int32_t _Create_Tsw(HINSTANCE instance, HWND host, HWND child, HGLOBAL processHeader) {
    if (processHeader) GlobalFree(processHeader);
    if (!child || !IsWindow(child)) return 1;
    HostServiceClient client;
    client.setHostWindow(host);
    const HostProcessFlow flow = ReadHostProcessFlow(client, client.RequestCurrentProcessId());
    if (flow.status != 0) {
        MessageBoxA(child, "The current process could not be read.", "Tessaway View", MB_OK | MB_ICONSTOP);
        return 1;
    }
    RECT area{};
    GetClientRect(child, &area);
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 0,
                                0, area.right, area.bottom, child, 0, instance, nullptr);
    if (!list) return 1;
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    AddColumns(list);
    const std::vector<const HostProcessStep*> steps = flow.inFlowOrder();
    for (size_t i = 0; i < steps.size(); ++i) AddRow(list, static_cast<int>(i), StepRow(flow, *steps[i], i + 1));
    MakeContentOf(child, list);
    return 0;
}
