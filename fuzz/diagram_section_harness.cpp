// The diagram section harness. Properties: a refused section leaves the control's objects as they
// were (it already holds one); a section read well keeps every count within its array and, written
// and read into a fresh control, gives the same bytes again. The controls are made by class id,
// without a window, as a host makes one before it is placed.
#include "fuzz/diagram_section_harness.h"

#include "fuzz/fuzz_base.h"

#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/shape_sets.h"
#include "platform/mfc/archive.h"
#include "platform/mfc/file.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <cstdlib>
#include <cstring>

namespace {

// A control without a window, released when it goes out of scope.
class Control {
public:
    explicit Control(int16_t kind) {
        void* made = nullptr;
        if (CoCreateInstance(CLSID_FlowDiagramControl, IID_IDispatch, &made) != S_OK) return;
        dispatch_ = static_cast<IDispatch*>(made);
        control_ = static_cast<CQz_FlowCtrl*>(dispatch_);
        control_->DiagramInit(kind);
    }
    ~Control() {
        if (dispatch_) dispatch_->Release();
    }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    CQz_FlowCtrl* operator->() const { return control_; }
    explicit operator bool() const { return control_ != nullptr; }

private:
    IDispatch* dispatch_ = nullptr;
    CQz_FlowCtrl* control_ = nullptr;
};

std::string store(CQz_FlowCtrl* control) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    control->Serialize(ar);
    ar.Close();
    const size_t size = static_cast<size_t>(file.GetLength());
    BYTE* data = file.Detach();
    std::string out(reinterpret_cast<const char*>(data), size);
    std::free(data);
    return out;
}

// True when the section was read.
bool load(CQz_FlowCtrl* control, const uint8_t* data, size_t size) {
    std::string copy(reinterpret_cast<const char*>(data), size);
    CMemFile file(reinterpret_cast<BYTE*>(copy.data()), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    control->Serialize(ar);
    return !ar.HasFailed();
}

bool load(CQz_FlowCtrl* control, const std::string& bytes) {
    return load(control, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

const ShapeDefinition* shapeOf(CQz_FlowCtrl* control, ShapeKindFlags kind) {
    for (const ShapeDefinition& d : control->m_template.shapes)
        if (d.kindFlags == kind && d.active) return &d;
    return nullptr;
}

CNode* place(CQz_FlowCtrl* control, uint16_t id, ShapeKindFlags kind, int x, int y) {
    const ShapeDefinition* d = shapeOf(control, kind);
    if (!d) return nullptr;
    auto* node = new CNode(x, y, kind, *d, nullptr, control->m_template.gridWidth);
    node->m_id = id;
    node->m_name = CString(d->name) + ":" + std::to_string(id).c_str();
    control->m_nodes.SetAt(id, node);
    return node;
}

void join(CQz_FlowCtrl* control, uint16_t id, ShapeKindFlags kind, CNode* from, CNode* to) {
    const ShapeDefinition* d = shapeOf(control, kind);
    if (!d || !from || !to) return;
    const RECT a = from->m_rect, b = to->m_rect;
    const int fromPort = from->AddPort(POINT{a.right, (a.top + a.bottom) / 2});
    const int toPort = to->AddPort(POINT{b.left, (b.top + b.bottom) / 2});
    auto* link = new CNode(from->m_ports[fromPort], to->m_ports[toPort], kind, *d, nullptr);
    link->m_id = id;
    link->m_fromId = from->m_id;
    link->m_toId = to->m_id;
    link->m_fromPort = static_cast<uint16_t>(fromPort);
    link->m_toPort = static_cast<uint16_t>(toPort);
    control->m_nodes.SetAt(id, link);
}

// One shape with every array full (8 texts, 100 parts, 201 connection points, a name of 300
// characters) and a link with 10 route points, of kinds whose halves differ.
std::string fullArrays() {
    Control control(kClassDiagram);
    if (!control) return {};
    CNode* full = place(control.operator->(), 1, shape_kind::kClass, 300, 300);
    CNode* other = place(control.operator->(), 2, shape_kind::kClass, 700, 300);
    if (!full || !other) return {};
    full->m_name = CString(std::string(300, 'n').c_str());
    full->m_textCount = kNodeTextCount;
    for (int i = 0; i < kNodeTextCount; ++i) full->m_texts[i].text = CString(std::string(254 + i % 2, 't').c_str());
    full->m_partCount = kNodePartCount;
    for (int i = 0; i < kNodePartCount; ++i) full->m_parts[i] = NodePart{RECT{i, i, i + 10, i + 10}, 0, 20};
    while (full->AddPort(POINT{full->m_rect.right, full->m_rect.top + full->m_lastPort + 1}) >= 0) {
    }
    join(control.operator->(), 3, 0x0200000000000000ull, other, other);
    if (CNode* link = control->m_nodes.Find(3)) {
        link->m_routeCount = kRoutePointCount;
        for (int i = 0; i < kRoutePointCount; ++i) link->m_route[i] = POINT{700 + 10 * i, 250 - 5 * i};
    }
    return store(control.operator->());
}

std::string classDiagram() {
    Control control(kClassDiagram);
    if (!control) return {};
    CNode* order = place(control.operator->(), 1, shape_kind::kClass, 200, 200);
    CNode* line = place(control.operator->(), 2, shape_kind::kClass, 500, 200);
    if (order) {
        order->m_texts[0].text = "Order";
        order->m_modelOid = 12;
    }
    join(control.operator->(), 3, 0x0080000000000000ull, order, line);
    return store(control.operator->());
}

}  // namespace

int RunDiagramSection(const uint8_t* data, size_t size) {
    Control control(kClassDiagram);
    FuzzRequire(static_cast<bool>(control), "the control is made by its class id");
    const CNode* held = place(control.operator->(), 0xFFFF, shape_kind::kClass, 100, 100);
    FuzzRequire(held != nullptr, "the control holds an object before it reads");
    if (!load(control.operator->(), data, size)) {
        FuzzRequire(control->m_nodes.GetCount() == 1 && control->m_nodes.Find(0xFFFF) == held,
                    "a refused section leaves the objects as they were");
        return 1;
    }
    for (const auto& [id, node] : control->m_nodes) {
        FuzzRequire(node->m_textCount <= kNodeTextCount && node->m_partCount <= kNodePartCount &&
                        node->m_lastPort >= -1 && node->m_lastPort < kConnectionPointCount,
                    "every count of an object read lies within its array");
        FuzzRequire(!node->IsLink() || (node->m_routeCount >= 2 && node->m_routeCount <= kRoutePointCount),
                    "a link read has 2 to 10 route points");
    }
    const std::string first = store(control.operator->());
    Control fresh(kClassDiagram);
    FuzzRequire(load(fresh.operator->(), first), "a section written reads back");
    FuzzRequire(store(fresh.operator->()) == first, "a section read back is written as it was");
    return 0;
}

int RunDiagramSectionFuzzInput(const uint8_t* data, size_t size) {
    // The platform and the diagram module (its bitmaps, cursors and colours, made with the first
    // control) start once: an input only reads into a control of its own, which goes with it, and
    // may leave no handle of the layer behind.
    static LiveHandleCounts started = [] {
        FuzzRequire(FuzzSetUpBase(), "the fuzz environment is set up");
        FuzzRequire(static_cast<bool>(Control(kClassDiagram)), "the control is made by its class id");
        return CountLiveHandles();
    }();
    const int result = RunDiagramSection(data, size);
    FuzzRequireNoMoreHandlesThan(started);
    return result;
}

std::vector<std::pair<std::string, std::string>> DiagramSectionSeeds() {
    std::vector<std::pair<std::string, std::string>> seeds;
    {
        Control empty(kClassDiagram);
        if (empty) seeds.emplace_back("empty-class-diagram", store(empty.operator->()));
    }
    seeds.emplace_back("two-classes-and-a-link", classDiagram());
    seeds.emplace_back("every-array-full", fullArrays());
    {
        Control activity(kActivityDiagram);
        if (activity) {
            place(activity.operator->(), 1, shape_kind::kSwimlane, 300, 200);
            place(activity.operator->(), 2, shape_kind::kStart, 300, 100);
            seeds.emplace_back("activity-with-a-swimlane", store(activity.operator->()));
        }
    }
    return seeds;
}

std::vector<std::pair<std::string, std::string>> DiagramSectionReproducers() {
    const std::string good = classDiagram();
    std::vector<std::pair<std::string, std::string>> found;
    if (good.size() < 64) return found;
    auto with = [&](const char* name, size_t at, std::string bytes) {
        std::string damaged = good;
        damaged.replace(at, bytes.size(), bytes);
        found.emplace_back(name, damaged);
    };
    // The first object: after the count and id (2 + 2), its class tag (0xFFFF, schema at 6, name
    // "CNode"), then its head from 15: its text count 26 bytes on, its name 6 after that.
    with("schema-11", 6, std::string("\x0B\x00", 2));
    with("text-count-9", 15 + 26, std::string("\x09\x00", 2));
    with("name-longer-than-the-data", 15 + 26 + 6, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7));
    // The link, last of the three objects: its route count 80 bytes before the template items.
    Control control(kClassDiagram);
    const size_t templateAt = good.size() - (store(control.operator->()).size() - 2);
    with("route-count-11", templateAt - 80, std::string("\x0B\x00\x00\x00", 4));
    with("route-count-1", templateAt - 80, std::string("\x01\x00\x00\x00", 4));
    const size_t linkEntry = good.find(std::string("\x03\x00\x01\x80", 4));
    if (linkEntry != std::string::npos) {
        with("link-as-a-reference-to-the-first-object", linkEntry + 2, std::string("\x02\x00", 2));
        // The second class ends with its one connection point and its three parts; before them its
        // rule (20), route point 1 (8), resizable flag and part count, and before that its last point.
        const size_t partCountAt = linkEntry - 3 * 20 - 8 - 20 - 8 - 2 - 2;
        with("part-count-101", partCountAt, std::string("\x65\x00", 2));
        with("last-connection-point-201", partCountAt - 4, std::string("\xC9\x00\x00\x00", 4));
    }
    with("grid-width-0", templateAt + 2, std::string(4, '\0'));
    return found;
}
