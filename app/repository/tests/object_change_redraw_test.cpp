// A changed organisation object repaints only the diagram shapes that show it, after its copies in
// the current process are refreshed: a process whose elements show object 7 as a task, decision,
// choice, unit, work performer, process, application and phi, drawn as one shape each beside
// shapes of the same ids and other kinds. Offsets and kinds are stated as numbers.
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/repository/record_writers.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using RedrawBytes = std::vector<uint8_t>;

struct RedrawShape {
    const char* label;
    uint8_t kind;
    int32_t objectId;
};

// The diagram: task 101, external process 102 drawn as kind 3 and as kind 5, decision 103, choice
// 104, unit user 105, work performer 106, process user 107, application user 108, an element of
// another task 109, a decision shape and a phi shape with the task element's id, and the phi shapes
// of the uses 201 and 202 and of id 301 (element 101's container).
constexpr RedrawShape kRedrawShapes[] = {
    {"T101", 1, 101}, {"X3-102", 3, 102}, {"X5-102", 5, 102}, {"D103", 8, 103}, {"C104", 12, 104},
    {"U105", 1, 105}, {"W106", 1, 106},   {"P107", 1, 107},   {"A108", 1, 108}, {"O109", 1, 109},
    {"D101", 8, 101}, {"F101", 6, 101},   {"F201", 6, 201},   {"F202", 6, 202}, {"F301", 6, 301},
};
constexpr int kRedrawColumns = 8;

RECT RedrawShapeRect(int i) {
    const int left = 10 + 40 * (i % kRedrawColumns);
    const int top = 10 + 40 * (i / kRedrawColumns);
    return RECT{left, top, left + 30, top + 20};
}

int32_t RedrawAdd(int32_t table, const RedrawBytes& r) {
    const int32_t field = RepoKeyField(table);
    const int32_t code = LockRepoTable(table, field);
    const int32_t status = WriteRepoRecord(repo_write::Add, table, r.data());
    ReleaseRepoTable(code, table, field);
    return status;
}

RedrawBytes RedrawNamed(size_t size, size_t keyOffset, int32_t key, size_t nameOffset, size_t width, const char* name) {
    RedrawBytes r(size, 0);
    bytes::store_i32(r.data(), keyOffset, key);
    std::memset(r.data() + nameOffset, ' ', width);
    std::memcpy(r.data() + nameOffset, name, std::strlen(name));
    return r;
}

// An element record named "Old" with the values the change kinds search on.
struct RedrawElement {
    int32_t key;
    uint8_t kind;
    int32_t container = 0, definition = 0, unit = 0, process = 0, application = 0, performer = 0;
};

RedrawBytes RedrawElementRecord(const RedrawElement& e) {
    RedrawBytes r = RedrawNamed(667, 4, e.key, 12, 236, "Old");
    bytes::store_i32(r.data(), 0, e.container);
    bytes::store_i32(r.data(), 8, e.definition);
    bytes::store_i32(r.data(), 251, e.unit);
    bytes::store_i32(r.data(), 273, e.process);
    r[350] = e.kind;
    bytes::store_i32(r.data(), 412, e.application);
    bytes::store_i32(r.data(), 559, e.performer);
    return r;
}

RedrawBytes RedrawPhiUse(int32_t key, int32_t phi, uint8_t kind) {
    RedrawBytes u = RedrawNamed(126, 0, key, 8, 36, "Old");
    bytes::store_i32(u.data(), 4, phi);
    u[47] = '0';
    u[78] = kind;
    return u;
}

LRESULT RedrawViewProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

struct RedrawCase {
    int32_t kind;
    std::set<std::string> repainted;
    std::set<int32_t> renamed;  // element keys and phi-use keys whose name left "Old"
};

void PrintTo(const RedrawCase& c, std::ostream* os) { *os << "kind " << c.kind; }

const std::set<int32_t> kByDefinition = {101, 102, 103, 104};

class ObjectChangeRedrawTest : public OrganisationFixture, public ::testing::WithParamInterface<RedrawCase> {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createSmallOrganisation();
        ASSERT_EQ(addOrgRecord(10, RedrawNamed(384, 0, 7, 5, 236, "Check order")), 0);
        ASSERT_EQ(addOrgRecord(10, RedrawNamed(384, 0, 9, 5, 236, "File order")), 0);
        ASSERT_EQ(addOrgRecord(39, RedrawNamed(56, 0, 7, 4, 35, "Approve")), 0);
        RedrawBytes choice = RedrawNamed(78, 0, 7, 4, 35, "Yes");
        bytes::store_i32(choice.data(), 40, 7);
        ASSERT_EQ(addOrgRecord(47, choice), 0);
        ASSERT_EQ(addOrgRecord(12, RedrawNamed(122, 0, 7, 4, 36, "Invoice")), 0);

        process_ = newProcess("Redraw");
        ASSERT_NE(process_, 0);
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        const RedrawElement elements[] = {
            {101, 1, 301, 7}, {102, 3, 0, 7}, {103, 8, 0, 7}, {104, 12, 0, 7},
            {105, 1, 0, 9, 7}, {106, 1, 0, 9, 0, 0, 0, 7}, {107, 1, 0, 9, 0, 7}, {108, 1, 0, 9, 0, 0, 7},
            {109, 1, 0, 9},
        };
        for (const RedrawElement& e : elements) ASSERT_EQ(RedrawAdd(15, RedrawElementRecord(e)), 0) << e.key;
        ASSERT_EQ(RedrawAdd(16, RedrawPhiUse(201, 7, 0)), 0);
        ASSERT_EQ(RedrawAdd(16, RedrawPhiUse(202, 0, 7)), 0);

        int32_t count = diagramCount();
        ProcessSlots().currentDiagram.lastConnector = count - 1;
        for (int i = 0; i < static_cast<int>(std::size(kRedrawShapes)); ++i) {
            RedrawBytes s(53, 0);
            const RECT r = RedrawShapeRect(i);
            bytes::store_i32(s.data(), 0, r.left);
            bytes::store_i32(s.data(), 4, r.top);
            bytes::store_i32(s.data(), 8, r.right);
            bytes::store_i32(s.data(), 12, r.bottom);
            s[20] = kRedrawShapes[i].kind;
            bytes::store_i32(s.data(), 31, kRedrawShapes[i].objectId);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, s.data()).status, 0);
        }
        count = diagramCount();
        ASSERT_EQ(count, ProcessSlots().currentDiagram.lastConnector + 1 + static_cast<int32_t>(std::size(kRedrawShapes)));
        ProcessSlots().currentDiagram.elementCount = count;

        WNDCLASSA wc{};
        wc.lpfnWndProc = RedrawViewProc;
        wc.lpszClassName = "ObjectChangeRedrawView";
        RegisterClassA(&wc);
        view_ = CreateWindowExA(0, "ObjectChangeRedrawView", "", WS_POPUP, 0, 0, 400, 120, 0, 0, 0, nullptr);
        ASSERT_TRUE(view_ != 0);
        ProcessSlots().currentDiagram.viewWindow = view_;
        ShowWindow(view_, SW_SHOW);
        UpdateWindow(view_);
        ValidateRect(view_, nullptr);
    }
    void TearDown() override {
        ProcessSlots().currentDiagram.viewWindow = 0;
        if (view_) DestroyWindow(view_);
        OrganisationFixture::TearDown();
    }

    static int32_t diagramCount() {
        const RepoTableEntry* t = FindRepoTable(14);
        return t ? t->liveCount : 0;
    }

    // The labels of the shapes whose centre lies in the view's pending update region.
    std::set<std::string> repainted() const {
        std::set<std::string> out;
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        if (GetUpdateRgn(view_, region, FALSE) != NULLREGION) {
            for (int i = 0; i < static_cast<int>(std::size(kRedrawShapes)); ++i) {
                const RECT r = RedrawShapeRect(i);
                if (PtInRegion(region, (r.left + r.right) / 2, (r.top + r.bottom) / 2)) out.insert(kRedrawShapes[i].label);
            }
        }
        DeleteObject(region);
        return out;
    }

    // The keys of the element and phi-use records whose name is no longer "Old".
    static std::set<int32_t> renamed() {
        std::set<int32_t> out;
        auto scan = [&](int32_t table, size_t keyOffset, size_t nameOffset) {
            std::vector<RedrawBytes> all;
            CopyRecordsInIndexOrder(table, RepoKeyField(table), all);
            for (const RedrawBytes& r : all)
                if (std::strncmp(reinterpret_cast<const char*>(r.data() + nameOffset), "Old ", 4) != 0)
                    out.insert(bytes::load_i32(r.data(), keyOffset));
        };
        scan(15, 4, 12);
        scan(16, 0, 8);
        return out;
    }

    int32_t process_ = 0;
    HWND view_ = 0;
};

TEST_P(ObjectChangeRedrawTest, RepaintsOnlyTheShapesOfTheObjectAfterRefreshingItsCopies) {
    const RedrawCase& c = GetParam();
    ASSERT_TRUE(repainted().empty());
    ApplyRepoObjectChange(c.kind, 7);
    EXPECT_EQ(repainted(), c.repainted);
    EXPECT_EQ(renamed(), c.renamed);
}

INSTANTIATE_TEST_SUITE_P(
    ByKind, ObjectChangeRedrawTest,
    ::testing::Values(
        // A task: its task and external-process elements, the latter as kind 5 only; not the
        // decision and choice elements that share the definition key.
        RedrawCase{2, {"T101", "X5-102"}, kByDefinition},
        RedrawCase{8, {"D103"}, kByDefinition},
        RedrawCase{9, {"C104"}, kByDefinition},
        // A unit: the elements of the unit and of the work performer; its copies as a task.
        RedrawCase{10, {"U105", "W106"}, kByDefinition},
        RedrawCase{11, {"P107"}, {107}},
        RedrawCase{4, {"A108"}, {108}},
        // A phi: its uses' phi shapes and that of the container of each element defined by it.
        RedrawCase{1, {"F201", "F301"}, {201}},
        RedrawCase{12, {"F202"}, {}},
        // Task values reach the task elements but repaint nothing; an unknown kind does nothing.
        RedrawCase{13, {}, {101, 102}},
        RedrawCase{27, {}, {}}));

}  // namespace
