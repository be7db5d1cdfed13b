// Test support for the menu sets: a frame whose menus were built at start-up, organisations and
// processes opened as the menu codes expect, active view windows, a repository stand-in for the
// view tables, and a rendering of a menu as lines of text.
#pragma once

#include "app/frame/tests/frame_fixture.h"
#include "app/store/repository.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One line per item, submenus indented by two blanks under their own line: "-" a separator,
// "Text >" a submenu, "Text #id" a command; " (grey)" and " (check)" follow when set.
std::vector<std::string> RenderMenu(HMENU menu);
bool HasCommand(HMENU menu, UINT id);
std::string CommandText(HMENU menu, UINT id);
bool IsGreyed(HMENU menu, UINT id);
bool IsChecked(HMENU menu, UINT id);
bool IsGreyedAt(HMENU menu, int position);
// The texts of the greyed items, in menu order.
std::vector<std::string> GreyedTexts(HMENU menu);

class MenuSetsFixture : public FrameFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The top-level popup at the position after it was refreshed as the frame does when it opens.
    HMENU open(int position);
    // A new organisation, opened writable or read-only; the menu state follows.
    void openOrganisation(bool readOnly = false, const std::string& fileName = "TEST.ORG");
    // A new process made current and announced to the menus; its id.
    int32_t openProcess(const std::string& name, uint8_t kind = 3);
    // Writes byte 628 and the 32-bit value at 630 of an open process's record.
    static void setProcessRecord(int32_t id, uint8_t diagramKind, int32_t procedureKey);
    static void setMode(int32_t mode);
    // An active MDI child of the frame that is an open view with the kind and view number.
    HWND openView(uint8_t kind, const std::string& viewNumber = "007");

    HWND frame_ = 0;
};

// Answers the requests on the given view tables from records held here; every other request goes
// to the real server. Installed for its lifetime.
class ViewTablesStandIn {
public:
    using Record = std::vector<uint8_t>;
    explicit ViewTablesStandIn(std::map<int32_t, std::vector<Record>> tables);
    ~ViewTablesStandIn();
    ViewTablesStandIn(const ViewTablesStandIn&) = delete;
    ViewTablesStandIn& operator=(const ViewTablesStandIn&) = delete;

private:
    static void Serve(const RepoRequest& request, RepoReply& reply);
    static ViewTablesStandIn* active_;
    std::map<int32_t, std::vector<Record>> tables_;
    RepoServerEntryFn previous_ = nullptr;
};
