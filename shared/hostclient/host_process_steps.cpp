#include "shared/hostclient/host_process_steps.h"

#include "shared/hostclient/host_table_lock.h"
#include "shared/records/process_records.h"

#include "platform/win32/bytes.h"

#include <algorithm>
#include <array>
#include <deque>
#include <set>

namespace {

namespace el = records::element_record;
namespace cl = records::connector_link_table;
namespace pu = records::phi_use_record;

constexpr uint8_t kTask = 1, kSubProcess = 4, kDecision = 8, kChoice = 12;
constexpr int32_t kAlreadyOpen = 10;
constexpr size_t kLinkItemAt = 4;  // of a connector link: the phi use it carries

bool IsStep(uint8_t kind) { return kind == kTask || kind == kSubProcess || kind == kDecision; }

void ReadSteps(const HostServiceClient& host, HostProcessFlow& flow) {
    for (const std::vector<uint8_t>& r : HostTableLock(host, el::table.number, el::key_index).records(el::size.bytes)) {
        const uint8_t kind = r[el::kind.offset];
        if (!IsStep(kind) && kind != kChoice) continue;
        HostProcessStep s;
        s.key = bytes::load_i32(r.data(), el::key.offset);
        s.kind = kind;
        s.name = bytes::load_trimmed(r.data(), el::name.offset, el::name.width);
        s.number = bytes::load_trimmed(r.data(), el::number_text.offset, el::number_text.width);
        s.definition = bytes::load_i32(r.data(), el::definition.offset);
        s.application = bytes::load_i32(r.data(), el::application.offset);
        s.subProcess = bytes::load_i32(r.data(), el::process.offset);
        flow.steps.push_back(std::move(s));
    }
}

void ReadLinks(const HostServiceClient& host, HostProcessFlow& flow) {
    std::vector<std::pair<int32_t, std::string>> items;
    for (const std::vector<uint8_t>& r : HostTableLock(host, pu::table.number, pu::key_index).records(pu::size.bytes))
        items.emplace_back(bytes::load_i32(r.data(), pu::key.offset),
                           bytes::load_trimmed(r.data(), pu::name.offset, pu::name.width));
    for (const std::vector<uint8_t>& r : HostTableLock(host, cl::table.number, cl::key_index).records(cl::size.bytes)) {
        HostProcessLink l;
        l.key = bytes::load_i32(r.data(), cl::key.offset);
        l.source = bytes::load_i32(r.data(), cl::source.offset);
        l.target = bytes::load_i32(r.data(), cl::target.offset);
        const int32_t item = bytes::load_i32(r.data(), kLinkItemAt);
        for (const auto& [key, name] : items)
            if (item != 0 && key == item) l.item = name;
        flow.links.push_back(std::move(l));
    }
}

}  // namespace

const HostProcessStep* HostProcessFlow::step(int32_t key) const {
    for (const HostProcessStep& s : steps)
        if (s.key == key) return &s;
    return nullptr;
}

std::vector<int32_t> HostProcessFlow::nextOf(int32_t key) const {
    std::vector<int32_t> next;
    const HostProcessStep* from = step(key);
    if (from == nullptr) return next;
    for (const HostProcessLink& l : links) {
        if (l.source != key) continue;
        const HostProcessStep* to = step(l.target);
        if (to == nullptr) continue;
        if (to->kind != kChoice) {
            if (std::find(next.begin(), next.end(), to->key) == next.end()) next.push_back(to->key);
            continue;
        }
        // A choice hands its decision's flow on to where its own connectors lead.
        for (const HostProcessLink& c : links) {
            const HostProcessStep* beyond = c.source == to->key ? step(c.target) : nullptr;
            if (beyond != nullptr && IsStep(beyond->kind) && std::find(next.begin(), next.end(), beyond->key) == next.end())
                next.push_back(beyond->key);
        }
    }
    return next;
}

std::vector<const HostProcessStep*> HostProcessFlow::starts() const {
    std::set<int32_t> reached;
    for (const HostProcessStep& s : steps)
        if (IsStep(s.kind))
            for (int32_t n : nextOf(s.key))
                if (n != s.key) reached.insert(n);
    std::vector<const HostProcessStep*> out;
    for (const HostProcessStep& s : steps)
        if (IsStep(s.kind) && reached.count(s.key) == 0) out.push_back(&s);
    return out;
}

std::vector<const HostProcessStep*> HostProcessFlow::ends() const {
    std::vector<const HostProcessStep*> out;
    for (const HostProcessStep& s : steps) {
        if (!IsStep(s.kind)) continue;
        const std::vector<int32_t> next = nextOf(s.key);
        if (std::none_of(next.begin(), next.end(), [&](int32_t n) { return n != s.key; })) out.push_back(&s);
    }
    return out;
}

std::vector<int32_t> HostProcessFlow::reachedFrom(int32_t start) const {
    std::vector<int32_t> order;
    std::deque<int32_t> queue{start};
    std::set<int32_t> seen{start};
    while (!queue.empty()) {
        const int32_t key = queue.front();
        queue.pop_front();
        order.push_back(key);
        for (int32_t n : nextOf(key))
            if (seen.insert(n).second) queue.push_back(n);
    }
    return order;
}

std::vector<const HostProcessStep*> HostProcessFlow::inFlowOrder() const {
    std::vector<const HostProcessStep*> out;
    std::set<int32_t> placed;
    for (const HostProcessStep* start : starts())
        for (int32_t key : reachedFrom(start->key))
            if (placed.insert(key).second) out.push_back(step(key));
    for (const HostProcessStep& s : steps)
        if (IsStep(s.kind) && placed.insert(s.key).second) out.push_back(&s);
    return out;
}

HostProcessFlow ReadHostProcessFlow(const HostServiceClient& host, int32_t processId) {
    HostProcessFlow flow;
    const int32_t current = host.RequestCurrentProcessId();
    std::array<uint8_t, records::process_header::size.bytes> header{};
    const int32_t opened = host.RequestOpenProcess(processId, header.data(), 0, 0);
    if (opened != 0 && opened != kAlreadyOpen) {
        flow.status = opened;
        return flow;
    }
    host.RequestSelectCurrentProcess(processId);
    char name[288] = {};
    host.RequestReadProcessName(processId, name);
    flow.name = name;
    while (!flow.name.empty() && flow.name.back() == ' ') flow.name.pop_back();
    flow.kind = static_cast<uint8_t>(host.RequestGetProcessDiagramKind(processId));
    ReadSteps(host, flow);
    ReadLinks(host, flow);
    if (opened == 0) host.RequestCloseProcess(processId);
    if (current != 0) host.RequestSelectCurrentProcess(current);
    return flow;
}
