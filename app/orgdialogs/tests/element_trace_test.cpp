// Tracing in the current diagram: the uses of the selected phi with their connectors and end
// elements, the elements carrying a classification value, the refusals (23, 186) and the clear,
// each told to the diagram's status box with message 1724.
#include "app/orgdialogs/org_services.h"

#include "app/base/message_boxes.h"
#include "app/documents/process_slots.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct StatusMessage {
    WPARAM kind;
    std::string text;
};
std::vector<StatusMessage>& StatusMessages() {
    static std::vector<StatusMessage> messages;
    return messages;
}
LRESULT CALLBACK StatusBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1724) {
        StatusMessages().push_back({wParam, reinterpret_cast<const char*>(lParam)});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class ElementTraceTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        EnsureGuiForTests();
        createOrganisation();
        ASSERT_NE(newProcess("Orders"), 0);
        // Diagram elements 35..: task 1, task 2, task 3, then the phi shapes and the connectors.
        for (int32_t key : {1, 2, 3}) ASSERT_EQ(addElement(key, "Task " + std::to_string(key), 1), 0);
        ASSERT_EQ(addElement(4, "Sub", 2), 0);
        addPhiUse(21, 500, "Order");
        addPhiUse(22, 500, "Order copy");
        addPhiUse(23, 600, "Invoice");
        addShape(6, 21);  // index 39
        addShape(6, 22);  // 40
        addShape(6, 23);  // 41
        addShape(7, 31);  // 42
        addShape(7, 32);  // 43
        addLink(31, 21, 1, 2);
        addLink(32, 23, 2, 3);
        WNDCLASSA wc{};
        wc.lpfnWndProc = StatusBoxProc;
        wc.lpszClassName = "TraceTestStatus";
        RegisterClassA(&wc);
        statusBox_ = CreateWindowExA(0, "TraceTestStatus", "STATUS", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ProcessSlots().currentDiagram.statusBoxWindow = statusBox_;
        StatusMessages().clear();
    }
    void TearDown() override {
        ProcessSlots().currentDiagram.statusBoxWindow = 0;
        DestroyWindow(statusBox_);
        OrganisationFixture::TearDown();
    }
    static void addShape(uint8_t kind, int32_t objectId) {
        std::vector<uint8_t> e(53, 0);
        e[20] = kind;
        bytes::store_u16(e.data(), 31, static_cast<uint16_t>(objectId));
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, e.data()).status, 0);
    }
    static void addPhiUse(int32_t key, int32_t phi, const char* name) {
        std::vector<uint8_t> r(126, ' ');
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, phi);
        std::memcpy(r.data() + 8, name, std::strlen(name));
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, r.data()).status, 0);
    }
    static void addLink(int32_t key, int32_t use, int32_t source, int32_t target) {
        std::vector<uint8_t> r(137, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, use);
        bytes::store_i32(r.data(), 12, source);
        bytes::store_i32(r.data(), 20, target);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, r.data()).status, 0);
    }
    static std::vector<int32_t> highlighted() {
        std::vector<int32_t> marked;
        const RepoTableEntry* table = FindRepoTable(14);
        const auto* d = static_cast<const uint8_t*>(GlobalLock(table->records));
        for (int32_t i = 35; i < table->liveCount; ++i)
            if (d[i * 53 + 22]) marked.push_back(i);
        GlobalUnlock(table->records);
        return marked;
    }
    static void setHighlight(int32_t index) {
        const RepoTableEntry* table = FindRepoTable(14);
        static_cast<uint8_t*>(GlobalLock(table->records))[index * 53 + 22] = 1;
        GlobalUnlock(table->records);
    }
    HWND statusBox_ = 0;
};

TEST_F(ElementTraceTest, TracePhi_TaskSelectedRefusedWith23AndHighlightsKept) {
    setHighlight(37);
    ProcessSlots().currentDiagram.selectedIndex = 35;  // task 1
    EXPECT_EQ(TraceElementsCommand(0, 0), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, FormatCatalogMessage(23, 0));
    EXPECT_EQ(highlighted(), std::vector<int32_t>{37});
    EXPECT_TRUE(StatusMessages().empty());
}

// Both uses of phi 500 are marked; the connector through the first and the tasks at its ends; not
// the other phi's use, its connector or task 3.
TEST_F(ElementTraceTest, TracePhi_UsesConnectorsAndEndsMarked) {
    setHighlight(41);
    ProcessSlots().currentDiagram.selectedIndex = 40;
    EXPECT_EQ(TraceElementsCommand(0, 0), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(highlighted(), (std::vector<int32_t>{35, 36, 39, 40, 42}));
    ASSERT_EQ(StatusMessages().size(), 1u);
    EXPECT_EQ(StatusMessages()[0].kind, 1u);
    EXPECT_EQ(StatusMessages()[0].text, "Phi: Order copy");
    // A phi whose uses lead to no connector: 187.
    addPhiUse(24, 700, "Lonely");
    addShape(6, 24);  // 44
    ProcessSlots().currentDiagram.selectedIndex = 44;
    EXPECT_EQ(TraceElementsCommand(0, 0), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, FormatCatalogMessage(187, 0));
}

TEST_F(ElementTraceTest, ClearTrace_AllHighlightsGoneAndTheBoxToldWithNine) {
    setHighlight(35);
    setHighlight(42);
    EXPECT_EQ(TraceElementsCommand(0, 9), 0);
    EXPECT_TRUE(highlighted().empty());
    ASSERT_EQ(StatusMessages().size(), 1u);
    EXPECT_EQ(StatusMessages()[0].kind, 9u);
    EXPECT_EQ(StatusMessages()[0].text, std::string(20, ' '));
    EXPECT_EQ(CurrentTraceTitle(), std::string(20, ' '));
}

// Classification 1 value 71 is carried by task 2; value 72 by nobody (186); no value chosen (186).
TEST_F(ElementTraceTest, TraceClassification_ValueCarriedOrNot) {
    for (const auto& [key, name] : {std::pair{71, "Adds value"}, std::pair{72, "Adds nothing"}}) {
        std::vector<uint8_t> code(69, 0);
        code[0] = 2;
        bytes::store_i32(code.data(), 1, key);
        std::strcpy(reinterpret_cast<char*>(code.data() + 5), name);
        bytes::store_i32(code.data(), 41, 1);
        ASSERT_EQ(addOrgRecord(6, code), 0);
    }
    std::vector<uint8_t> values(58, 0);
    bytes::store_i32(values.data(), 0, 1);
    bytes::store_i32(values.data(), 4, 2);
    bytes::store_i32(values.data(), 16, 71);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 18, 1, 0, values.data()).status, 0);

    std::vector<std::string> listed;
    auto choose = [&](const char* value) {
        presenter_->onDialog("PHICLASS", [&, value](HWND d) {
            SendDlgItemMessageA(d, 1013, CB_SETCURSEL, 0, 0);
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(1013, CBN_SELCHANGE), 0);
            listed.clear();
            const LRESULT n = SendDlgItemMessageA(d, 401, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; ++i) {
                char text[64] = "";
                SendDlgItemMessageA(d, 401, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                listed.push_back(text);
            }
            if (value)
                SendDlgItemMessageA(d, 401, LB_SETCURSEL,
                                    static_cast<WPARAM>(SendDlgItemMessageA(d, 401, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                                            reinterpret_cast<LPARAM>(value))),
                                    0);
            SendMessageA(d, WM_COMMAND, IDOK, 0);
        });
    };
    choose("Adds value");
    EXPECT_EQ(TraceElementsCommand(0, 1), 0);
    EXPECT_EQ(listed, (std::vector<std::string>{"Adds nothing", "Adds value"}));
    EXPECT_EQ(highlighted(), std::vector<int32_t>{36});
    ASSERT_EQ(StatusMessages().size(), 1u);
    EXPECT_EQ(StatusMessages()[0].text, "Classification:  1/ Adds value");

    choose("Adds nothing");
    EXPECT_EQ(TraceElementsCommand(0, 1), 1);
    choose(nullptr);
    EXPECT_EQ(TraceElementsCommand(0, 1), 1);
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    for (const auto& box : presenter_->boxes()) EXPECT_EQ(box.text, FormatCatalogMessage(186, 0));
    EXPECT_EQ(highlighted(), std::vector<int32_t>{36}) << "a refused trace leaves the highlights";
}

TEST(ElementTraceWithoutProcess, NotDoneAndNothingShown) {
    ScriptedPresenter presenter;
    for (int32_t mode : {0, 1, 9}) EXPECT_EQ(TraceElementsCommand(0, mode), 1);
    EXPECT_TRUE(presenter.boxes().empty());
    EXPECT_TRUE(presenter.dialogsShown().empty());
}

}  // namespace
