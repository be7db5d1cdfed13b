/*
 * Sets up a process with an empty diagram, fills the diagram table through repository requests and
 * reads the result back as raw bytes. The tests share their state through that table and through
 * the current diagram in ProcessSlots, whose last-connector index and element count draw has to
 * set itself after appending. Reading helpers lock the global memory, copy the bytes and unlock it
 * again, so a test holds a copy that later changes do not touch. Fields are addressed by byte
 * offset, not by struct member.
 */
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "app/diagram/diagram_window.h"
#include "app/diagram/mini_view.h"
#include "app/diagram/toolbox.h"
#include "app/documents/process_slots.h"
#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

namespace de = diagram_element;

// One WNDCLASSA is reused for the four registrations, so a field not rewritten keeps its earlier
// value: CS_DBLCLKS, set once, applies to all four classes.
void RegisterDiagramEditorClasses() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DiagramWndProc;
    wc.cbWndExtra = 20;
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "draw_Class";
    RegisterClassA(&wc);
    wc.lpfnWndProc = ToolboxWndProc;
    wc.cbWndExtra = 8;
    wc.lpszClassName = "Toolbox";
    RegisterClassA(&wc);
    wc.lpfnWndProc = StatusBoxWndProc;
    wc.cbWndExtra = 12;
    wc.lpszClassName = "Statusbox";
    RegisterClassA(&wc);
    wc.lpfnWndProc = MiniViewWndProc;
    wc.cbWndExtra = 0;
    wc.lpszClassName = "Zoomclass";
    RegisterClassA(&wc);
}

void DiagramFixture::SetUp() {
    OrganisationFixture::SetUp();
    createOrganisation();
    processId_ = newProcess("Flow");
    ASSERT_NE(processId_, 0);
    SetElementRecordDeleter(nullptr);
    SetPhiUseReleaser(nullptr);
    SetStaleMappingsCleanup(nullptr);
}

void DiagramFixture::setInt(int32_t index, int32_t offset, int32_t value) {
    ElementArray array;
    // An index outside the array is ignored without a failure, so a mistyped index shows up only
    // as an unchanged element.
    if (array.valid(index)) SetElementInt(array.at(index), offset, value);
}

void DiagramFixture::setByte(int32_t index, int32_t offset, uint8_t value) {
    ElementArray array;
    if (array.valid(index)) array.at(index)[offset] = value;
}

std::vector<uint8_t> DiagramFixture::link(int32_t key) {
    HGLOBAL found = ReadConnectorLink(key);
    if (!found) return {};
    std::vector<uint8_t> out;
    if (auto* p = static_cast<const uint8_t*>(GlobalLock(found))) {
        // The block must hold at least 137 bytes, as that many are copied whatever its size.
        out.assign(p, p + 137);
        GlobalUnlock(found);
    }
    // The block returned by the lookup belongs to the caller and is freed on the found path.
    GlobalFree(found);
    return out;
}

int32_t DiagramFixture::linkField(int32_t key, int32_t offset) {
    const std::vector<uint8_t> l = link(key);
    // A field that really holds -1 cannot be told from a missing record here; use link and test
    // for empty when that matters.
    return l.empty() ? -1 : bytes::load_i32(l.data(), static_cast<size_t>(offset));
}

std::vector<int32_t> DiagramFixture::draw(const std::vector<Shape>& connectors, const std::vector<Shape>& shapes) {
    std::vector<int32_t> indexes;
    auto add = [&](const Shape& s) {
        std::vector<uint8_t> e(de::kBytes, 0);
        bytes::store_i32(e.data(), de::kLeft, s.x1);
        bytes::store_i32(e.data(), de::kTop, s.y1);
        bytes::store_i32(e.data(), de::kRight, s.x2);
        bytes::store_i32(e.data(), de::kBottom, s.y2);
        e[de::kKind] = s.kind;
        bytes::store_i32(e.data(), de::kLevelId, s.level);
        bytes::store_i32(e.data(), de::kElementId, s.elementId);
        bytes::store_i32(e.data(), de::kObjectId, s.objectId);
        EXPECT_EQ(RunRepoRequest(repo_op::Add, kDiagramTable, 1, 0, e.data()).status, 0);
        // Add appends, so the new record is the last live one and its index is the count less one.
        indexes.push_back(elementCount() - 1);
    };
    for (const Shape& c : connectors) add(c);
    // This must run between the two loops. A second draw with connectors would place them after
    // the earlier shapes, and the index would then take in those shapes too.
    ProcessSlots().currentDiagram.lastConnector = elementCount() - 1;
    for (const Shape& s : shapes) add(s);
    ProcessSlots().currentDiagram.elementCount = elementCount();
    return indexes;
}

int32_t DiagramFixture::elementCount() {
    const RepoTableEntry* t = FindRepoTable(kDiagramTable);
    return t ? t->liveCount : 0;
}

int32_t DiagramFixture::lastConnector() { return ProcessSlots().currentDiagram.lastConnector; }

std::vector<uint8_t> DiagramFixture::element(int32_t index) {
    const RepoTableEntry* t = FindRepoTable(kDiagramTable);
    std::vector<uint8_t> out;
    if (auto* p = static_cast<const uint8_t*>(GlobalLock(t->records))) {
        // Copies the half-open range of one record; the index must be that of a live element.
        out.assign(p + static_cast<size_t>(index) * de::kBytes, p + static_cast<size_t>(index + 1) * de::kBytes);
        GlobalUnlock(t->records);
    }
    return out;
}

int32_t DiagramFixture::field(int32_t index, int32_t offset) {
    return bytes::load_i32(element(index).data(), static_cast<size_t>(offset));
}

int32_t DiagramFixture::addElementRecord(int32_t key, uint8_t kind, int32_t process, const char* name, const char* suffix) {
    namespace er = records::element_record;
    records::RecordBuffer r(er::size);
    r.set(er::key, key);
    r.set(er::kind, kind);
    r.set(er::name, name);
    r.set(er::number_text, suffix);
    r.set(er::process, process);
    return RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status;
}

int32_t DiagramFixture::addLinkRecord(int32_t key, int32_t source, int32_t target, int32_t through) {
    namespace cl = records::connector_link_table;
    records::RecordBuffer r(cl::size);
    r.set(cl::key, key);
    r.set(cl::source, source);
    r.set(cl::target, target);
    r.set(cl::passes_through, through);
    return RunRepoRequest(repo_op::Add, 17, 1, 0, r.data()).status;
}

bool DiagramFixture::recordExists(int32_t table, int32_t field, int32_t key) {
    RepoReply found = RunRepoRequest(repo_op::FindAll, table, 0, field, &key);
    // A successful search may hand over a block of records; only the status is wanted, so the
    // block is freed at once.
    if (found.block) GlobalFree(found.block);
    return found.status == 0;
}
