// The Communication Diagram's model: units, phis and the exchanges between units on one level.
#include "app/diagram/model/communication_model.h"

#include "app/base/library_bitmaps.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/memory.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kOrganisationUnitName = "The Organization";
constexpr size_t kCommunicationUnitNameChars = 36;
constexpr size_t kCommunicationLabelChars = 50;
constexpr uint32_t kCommunicationWhite = 0xFFFFFF;
// Stays in use when a phi has no type record to name another bitmap.
constexpr int32_t kCommunicationDefaultBitmap = 1;

// A copy of the record with the key through the index field; empty when there is none.
std::vector<uint8_t> FindCommunicationRecord(int32_t table, int32_t field, int32_t key, size_t bytes) {
    // Once the lock is held, every path runs down to the release at the end, so a failed search
    // does not leave the table locked.
    std::vector<uint8_t> copy;
    const int32_t lock = LockRepoTable(table, field);
    if (lock == repo_lock::Failed) return copy;
    RepoReply found = RunRepoRequest(repo_op::FindAll, table, 0, field, &key);
    if (found.status == 0 && found.block) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            copy.assign(p, p + std::min<size_t>(GlobalSize(found.block), bytes));
            // A record shorter than expected is padded with zeros, so a view of the full record
            // size can read every field of the copy.
            copy.resize(bytes, 0);
            GlobalUnlock(found.block);
        }
    }
    // Freed whatever the status was, since a reply can carry a block along with an error.
    if (found.block) GlobalFree(found.block);
    ReleaseRepoTable(lock, table, field);
    return copy;
}

std::vector<uint8_t> LoadCommunicationBits(int32_t bitmapId) {
    std::vector<uint8_t> bits;
    HGLOBAL block = LoadLibraryBitmapBits(bitmapId);
    if (!block) return bits;
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(block))) {
        bits.assign(p, p + kLibraryBitsBytes);
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return bits;
}

// Returns an index and not a pointer, because adding units can move the vector's storage. A unit
// without a record is still added, with an empty name and colour 0, so that its exchanges have an
// end to attach to.
int32_t FindOrAddUnit(CommunicationModel& m, int32_t key) {
    for (size_t i = 0; i < m.units.size(); ++i) {
        if (m.units[i].key == key) return static_cast<int32_t>(i);
    }
    namespace ou = records::org_unit_table;
    CommunicationUnit u;
    u.key = key;
    u.colour = 0;
    const std::vector<uint8_t> r = FindCommunicationRecord(ou::table.number, ou::key_index, key, ou::size.bytes);
    if (!r.empty()) {
        records::RecordView v(r.data(), ou::size);
        u.name = v.get(ou::name).substr(0, kCommunicationUnitNameChars);
        u.colour = static_cast<uint32_t>(v.get(ou::colour));
    }
    m.units.push_back(u);
    return static_cast<int32_t>(m.units.size()) - 1;
}

// Joins the name, a number other than zero and a copy digit: name "Order", number text "12" and
// state '3' give "Order 12 C3". Text that is not a number reads as 0 and is left out.
std::string CommunicationPhiLabel(const records::RecordView& use) {
    namespace pu = records::phi_use_record;
    std::string label = use.get(pu::name).substr(0, kCommunicationLabelChars);
    const int number = std::atoi(use.get(pu::number_text).c_str());
    char text[16];
    if (number != 0) {
        std::snprintf(text, sizeof text, " %d", number);
        label += text;
    }
    const uint8_t copy = use.get(pu::state);
    // The state is a character; only '1' to '9' add a copy mark.
    if (copy != '0' && copy >= '1' && copy <= '9') {
        std::snprintf(text, sizeof text, " C%d", copy - '0');
        label += text;
    }
    // Cut a second time, because the additions can push a long name past the limit.
    return label.substr(0, kCommunicationLabelChars);
}

// Follows the use record to its type and the type to colour and bitmap. A missing record ends the
// chain early and leaves the defaults set so far.
int32_t FindOrAddPhi(CommunicationModel& m, int32_t key) {
    for (size_t i = 0; i < m.phis.size(); ++i) {
        if (m.phis[i].key == key) return static_cast<int32_t>(i);
    }
    namespace pu = records::phi_use_record;
    namespace pt = records::phi_type_table;
    CommunicationPhi p;
    p.key = key;
    p.bitmapId = kCommunicationDefaultBitmap;
    const std::vector<uint8_t> use = FindCommunicationRecord(pu::table.number, pu::key_index, key, pu::size.bytes);
    if (!use.empty()) {
        records::RecordView v(use.data(), pu::size);
        p.label = CommunicationPhiLabel(v);
        p.phiType = v.get(pu::phi_type);
    }
    const std::vector<uint8_t> type =
        p.phiType != 0 ? FindCommunicationRecord(pt::table.number, pt::key_index, p.phiType, pt::size.bytes) : std::vector<uint8_t>{};
    if (!type.empty()) {
        records::RecordView v(type.data(), pt::size);
        p.colour = static_cast<uint32_t>(v.get(pt::colour));
        p.bitmapId = static_cast<uint16_t>(v.get(pt::bitmap));
    }
    // Bitmap id 0 means that there is no picture to load.
    if (p.bitmapId != 0) p.bits = LoadCommunicationBits(p.bitmapId);
    m.phis.push_back(p);
    return static_cast<int32_t>(m.phis.size()) - 1;
}

// The three indexes must already be valid. The exchange is stored once, and its index goes to the
// front of the sender's, receiver's and phi's lists, so these read newest first: exchanges 0 and
// then 3 of one sender are listed as 3, 0.
void AddExchange(CommunicationModel& m, int32_t phi, int32_t sender, int32_t receiver) {
    const int32_t index = static_cast<int32_t>(m.exchanges.size());
    CommunicationExchange e;
    e.phi = phi;
    e.sender = sender;
    e.receiver = receiver;
    m.exchanges.push_back(e);
    auto& sent = m.units[static_cast<size_t>(sender)].sent;
    sent.insert(sent.begin(), index);
    auto& received = m.units[static_cast<size_t>(receiver)].received;
    received.insert(received.begin(), index);
    auto& ofPhi = m.phis[static_cast<size_t>(phi)].exchanges;
    ofPhi.insert(ofPhi.begin(), index);
}

// An element of these kinds gives its link an additional exchange with the organisation, unit 0.
bool IsOutsideKind(uint8_t kind) { return kind == 3 || kind == 5; }

}  // namespace

void BuildCommunicationModel(CommunicationModel& m) {
    namespace cl = records::connector_link_table;
    namespace er = records::element_record;
    m.units.clear();
    m.phis.clear();
    m.exchanges.clear();
    CommunicationUnit organisation;
    organisation.name = kOrganisationUnitName;
    organisation.colour = kCommunicationWhite;
    // The organisation must be the first unit: exchanges with the outside name it by index 0, and
    // the layout treats that index specially.
    m.units.push_back(organisation);
    // An empty entry takes index 0, so the first phi added gets index 1.
    m.phis.emplace_back();
    std::vector<std::vector<uint8_t>> links;
    // On failure the model keeps just the organisation and the empty phi.
    if (CopyRecordsInIndexOrder(cl::table.number, cl::key_index, links) != 0) return;
    for (const auto& link : links) {
        records::RecordView l(link.data(), cl::size);
        const std::vector<uint8_t> target = FindCommunicationRecord(er::table.number, er::key_index, l.get(cl::target), er::size.bytes);
        const std::vector<uint8_t> source = FindCommunicationRecord(er::table.number, er::key_index, l.get(cl::source), er::size.bytes);
        // A link needs both of its elements; one with a missing end is skipped.
        if (target.empty() || source.empty()) continue;
        records::RecordView t(target.data(), er::size), s(source.data(), er::size);
        // The source unit is added before the link is judged, so a unit whose links are all
        // dropped still appears in the model.
        const int32_t from = FindOrAddUnit(m, s.get(er::unit));
        // Only links between different units inside the same container count as exchanges.
        if (t.get(er::container) != s.get(er::container) || t.get(er::unit) == s.get(er::unit)) continue;
        const int32_t to = FindOrAddUnit(m, t.get(er::unit));
        const int32_t phi = FindOrAddPhi(m, l.get(cl::passes_through));
        AddExchange(m, phi, from, to);
        // One link can give up to three exchanges: between the two units, from the organisation to
        // the receiver, and from the sender to the organisation.
        if (IsOutsideKind(t.get(er::kind))) AddExchange(m, phi, 0, to);
        if (IsOutsideKind(s.get(er::kind))) AddExchange(m, phi, from, 0);
    }
}

// Puts the chosen unit in column 2, the others in columns 0 and 4, and the arrows in columns 1 and
// 3 between them. An index outside the units leaves the model unchanged.
void LayOutCommunicationModel(CommunicationModel& m, int32_t response) {
    if (response < 0 || response >= static_cast<int32_t>(m.units.size())) return;
    m.response = response;
    for (size_t i = 0; i < m.units.size(); ++i) {
        CommunicationUnit& u = m.units[i];
        u.fromResponse.clear();
        u.toResponse.clear();
        u.height = 0;
        // These units keep height 0. The organisation therefore gets no rows when another unit is
        // the response.
        if (static_cast<int32_t>(i) == response || i == 0) continue;
        for (int32_t e : u.received) {
            if (m.exchanges[static_cast<size_t>(e)].sender != response) continue;
            m.exchanges[static_cast<size_t>(e)].direction = 0;
            u.fromResponse.push_back(e);
        }
        for (int32_t e : u.sent) {
            if (m.exchanges[static_cast<size_t>(e)].receiver != response) continue;
            m.exchanges[static_cast<size_t>(e)].direction = 1;
            u.toResponse.push_back(e);
        }
        // One row for each exchange with the response unit, in either direction.
        u.height = static_cast<int32_t>(u.fromResponse.size() + u.toResponse.size());
    }
    CommunicationUnit& r = m.units[static_cast<size_t>(response)];
    r.slot = 0;
    r.column = 2;
    int32_t left = 0, right = 0;
    // Each unit goes to the side that is shorter so far, left on a tie. Heights 3, 2 and 2 go
    // left, right, right, which makes the sides 3 and 4 rows high.
    for (size_t i = 0; i < m.units.size(); ++i) {
        if (static_cast<int32_t>(i) == response) continue;
        CommunicationUnit& u = m.units[i];
        // A reference, so adding the height below lengthens the chosen side itself.
        int32_t& total = left <= right ? left : right;
        u.column = left <= right ? 0 : 4;
        u.slot = total;
        total += u.height;
    }
    // The middle unit spans the longer side. At least one row keeps the vertical range from going
    // negative.
    r.height = std::max({left, right, 1});
    for (size_t i = 0; i < m.units.size(); ++i) {
        const CommunicationUnit& u = m.units[i];
        if (static_cast<int32_t>(i) == response || u.height <= 0) continue;
        int32_t slot = u.slot;
        // Exchanges from the response take the first rows, those to it the following ones: a unit
        // at slot 4 with two and one fills rows 4, 5 and 6.
        for (const std::vector<int32_t>* list : {&u.fromResponse, &u.toResponse}) {
            for (int32_t e : *list) {
                m.exchanges[static_cast<size_t>(e)].slot = slot++;
                m.exchanges[static_cast<size_t>(e)].arrowColumn = u.column == 0 ? 1 : 3;
            }
        }
    }
    // Five columns lie four cell widths apart from first to last; the rows are counted likewise,
    // one less than their number.
    m.rangeX = 4 * m.sizes.cellWidth;
    m.rangeY = (m.units[static_cast<size_t>(response)].height - 1) * m.sizes.cellHeight;
}

// Levels are held between 1 and 9, and false means that nothing changed. The current zoom is the
// divisor, so it must not be 0 on entry.
bool ZoomCommunicationModel(CommunicationModel& m, int32_t level) {
    level = std::clamp(level, 1, 9);
    if (level == m.zoom) return false;
    const int32_t old = m.zoom;
    // Multiplies before dividing to keep the fraction: 50 going from level 4 to 5 becomes 250 / 4
    // = 62, whereas 5 / 4 taken first would leave it at 50.
    auto scale = [&](int32_t& v) { v = v * level / old; };
    CommunicationSizes& s = m.sizes;
    for (int32_t* v : {&s.cellWidth, &s.cellHeight, &s.leftMargin, &s.rightMargin, &s.corner, &s.symbol, &s.topMargin,
                       &s.labelBand, &m.fontHeight, &m.fontWidth, &m.scrollX})
        scale(*v);
    m.zoom = level;
    // The ranges are worked out again from the scaled cells, using the height
    // LayOutCommunicationModel gave the response unit. An empty model has no such unit to read.
    if (!m.units.empty()) {
        m.rangeX = 4 * s.cellWidth;
        m.rangeY = (m.units[static_cast<size_t>(m.response)].height - 1) * s.cellHeight;
    }
    return true;
}
