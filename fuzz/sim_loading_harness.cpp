#include "fuzz/sim_loading_harness.h"

#include "fuzz/fuzz_base.h"

#include "libs/simulation/sim_element.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_process_loading.h"
#include "libs/simulation/sim_view.h"
#include "libs/tests/recording_host.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

// The tables loading reads, with the size of their records. Table 14 is the drawn diagram of a
// process (request 1724); the others are repository tables. Tables 14 to 18, 21 and 64 are kept
// per process, the others by the organisation.
struct SimTable {
    uint8_t table;
    uint16_t bytes;
    bool perProcess;
};
constexpr SimTable kSimTables[] = {
    {1, 15, false},   {3, 218, false}, {4, 21, false},  {5, 64, false},  {8, 312, false}, {9, 46, false},
    {14, 53, true},   {15, 667, true}, {16, 126, true}, {17, 137, true}, {18, 58, true},  {21, 47, true},
    {47, 80, false},  {64, 56, true},
};
constexpr int32_t kProcesses = 4;
constexpr size_t kMostRecords = 15;

struct SimTableRecords {
    size_t size = 0;
    std::vector<uint8_t> bytes;
    size_t count() const { return size == 0 ? 0 : bytes.size() / size; }
};

// The organisation an input describes, answered as the repository and the main program answer.
class SimLoadingHost {
public:
    explicit SimLoadingHost(const uint8_t* data, size_t size) {
        size_t at = 0;
        while (at + 3 <= size) {
            const SimTable& t = kSimTables[data[at] % std::size(kSimTables)];
            const int32_t process = t.perProcess ? 1 + data[at + 1] % kProcesses : 0;
            const size_t count = data[at + 2] % (kMostRecords + 1);
            at += 3;
            SimTableRecords& records = tables_[{t.table, process}];
            records.size = t.bytes;
            for (size_t i = 0; i < count; ++i) {
                std::vector<uint8_t> record(t.bytes, 0);
                const size_t taken = std::min<size_t>(t.bytes, size - at);
                std::memcpy(record.data(), data + at, taken);
                at += taken;
                records.bytes.insert(records.bytes.end(), record.begin(), record.end());
            }
        }
        host_.answer = [this](const RecordedRequest& r) { return answer(r); };
        host_.onMessage = [this](UINT m, WPARAM wp, LPARAM lp) -> LRESULT { return message(m, wp, lp); };
    }
    ~SimLoadingHost() {
        for (HGLOBAL block : kept_) GlobalFree(block);
    }
    HWND window() const { return host_.window(); }

private:
    const SimTableRecords* find(int32_t table) const {
        const bool perProcess = std::any_of(std::begin(kSimTables), std::end(kSimTables), [table](const SimTable& t) {
            return t.table == table && t.perProcess;
        });
        const auto it = tables_.find({table, perProcess ? current_ : 0});
        return it != tables_.end() && it->second.count() > 0 ? &it->second : nullptr;
    }
    HGLOBAL kept(HGLOBAL block) {
        kept_.push_back(block);
        return block;
    }
    static HGLOBAL blockOf(const uint8_t* bytes, size_t size) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(size, 1));
        if (size > 0) std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        return block;
    }
    ScriptedReply answer(const RecordedRequest& r) {
        if (r.operation != 311 && r.operation != 301) return ScriptedReply{0};
        const SimTableRecords* t = find(r.table);
        if (t == nullptr) return ScriptedReply{23};
        const auto count = static_cast<int32_t>(t->count());
        if (r.operation == 311) {
            // The records and their order stay the server's, as the repository's do.
            std::vector<uint8_t> order(static_cast<size_t>(count) * 4 + 4, 0);
            for (int32_t i = 0; i < count; ++i) bytes::store_i32(order.data(), static_cast<size_t>(i) * 4, i);
            const HGLOBAL records = kept(blockOf(t->bytes.data(), t->bytes.size()));
            return ScriptedReply{0, count, static_cast<int32_t>(t->size), static_cast<uint32_t>(records),
                                 static_cast<uint32_t>(kept(blockOf(order.data(), order.size())))};
        }
        // A search by key: the records whose first field holds it.
        const void* keyBytes = ResolveAddressToken(r.key);
        const int32_t key = keyBytes != nullptr ? bytes::load_i32(keyBytes, 0) : 0;
        std::vector<uint8_t> found;
        for (size_t i = 0; i < t->count(); ++i) {
            const uint8_t* record = t->bytes.data() + i * t->size;
            if (bytes::load_i32(record, 0) == key) found.insert(found.end(), record, record + t->size);
        }
        if (found.empty()) return ScriptedReply{23};
        return ScriptedReply{0, static_cast<int32_t>(found.size() / t->size), 0, 0,
                             static_cast<uint32_t>(blockOf(found.data(), found.size()))};
    }
    LRESULT message(UINT m, WPARAM wp, LPARAM lp) {
        switch (m) {
        case 1329: return current_;
        case 1330: current_ = static_cast<int32_t>(wp); return 0;
        // A called process opens when the organisation has it.
        case 1331: return wp >= 1 && wp <= static_cast<WPARAM>(kProcesses) ? 0 : 2;
        case 1724: {
            const SimTableRecords* diagram = find(14);
            if (diagram == nullptr || lp == 0) return 0;
            const HGLOBAL block = kept(blockOf(diagram->bytes.data(), diagram->bytes.size()));
            auto* reply = reinterpret_cast<uint8_t*>(lp);
            bytes::store_u32(reply, 0, static_cast<uint32_t>(block));
            bytes::store_i32(reply, 4, static_cast<int32_t>(diagram->count()));
            // The connectors end where the first record says (any value a damaged file holds).
            bytes::store_i32(reply, 8, bytes::load_i32(diagram->bytes.data(), 8));
            return 0;
        }
        default: return 0;
        }
    }

    RecordingHost host_;
    std::map<std::pair<int32_t, int32_t>, SimTableRecords> tables_;
    std::vector<HGLOBAL> kept_;  // the blocks the harness answered with and keeps, as the server does
    int32_t current_ = 1;
};

// Sections of an input, for the seeds.
class SimInput {
public:
    uint8_t* add(uint8_t table, int32_t process) {
        size_t index = 0;
        while (kSimTables[index].table != table) ++index;
        bytes_.push_back(static_cast<char>(index));
        bytes_.push_back(static_cast<char>(process - 1));
        bytes_.push_back(1);
        last_ = bytes_.size();
        bytes_.resize(bytes_.size() + kSimTables[index].bytes, '\0');
        return reinterpret_cast<uint8_t*>(bytes_.data() + last_);
    }
    // An element (table 15): key at 4, name at 12, number text at 248, kind at 350, called process at 273.
    void element(int32_t process, uint8_t kind, int32_t key, const char* name, int32_t calls = 0) {
        uint8_t* r = add(15, process);
        bytes::store_i32(r, 4, key);
        std::memset(r + 12, ' ', 36);
        std::memcpy(r + 12, name, std::strlen(name));
        std::memcpy(r + 248, "00", 2);
        r[350] = kind;
        bytes::store_i32(r, 273, calls);
    }
    // A connector (table 17): key at 0, source at 12, target at 20.
    void connector(int32_t process, int32_t key, int32_t source, int32_t target) {
        uint8_t* r = add(17, process);
        bytes::store_i32(r, 0, key);
        bytes::store_i32(r, 12, source);
        bytes::store_i32(r, 20, target);
    }
    std::string bytes() const { return bytes_; }

private:
    std::string bytes_;
    size_t last_ = 0;
};

}  // namespace

int RunSimLoadingInput(const uint8_t* data, size_t size) {
    SimLoadingHost host(data, size);
    int32_t status = 1;
    {
        CSimulationView view(host.window(), 0);
        status = LoadAndExpandProcess(&view);
        // Every process element loaded is the view's, each once, and the top process is the first.
        FuzzRequire(!view.processes.empty(), "the top process is loaded");
        for (CSimProcess* process : view.processes) {
            FuzzRequire(process != nullptr, "every loaded process is there");
            FuzzRequire(std::count(view.processes.begin(), view.processes.end(), process) == 1, "a process is listed once");
            for (CSimElement* child : process->children) FuzzRequire(child != nullptr, "every child is there");
        }
    }
    return status == 0 ? 0 : 1;
}

int RunSimLoadingFuzzInput(const uint8_t* data, size_t size) {
    static LiveHandleCounts started = [] {
        FuzzRequire(FuzzSetUpBase(), "the fuzz environment is set up");
        // The view's fonts, pens and bitmaps of the first view are made once for the library.
        RunSimLoadingInput(nullptr, 0);
        return CountLiveHandles();
    }();
    const int result = RunSimLoadingInput(data, size);
    FuzzRequireNoMoreHandlesThan(started);
    return result;
}

std::vector<std::pair<std::string, std::string>> SimLoadingSeeds() {
    std::vector<std::pair<std::string, std::string>> seeds;
    {
        SimInput in;
        in.element(1, 1, 10, "Check");
        in.element(1, 1, 11, "Approve");
        in.element(1, 1, 12, "Ship");
        in.connector(1, 50, 10, 11);
        in.connector(1, 51, 11, 12);
        seeds.emplace_back("three-tasks", in.bytes());
    }
    {
        SimInput in;
        in.element(1, 1, 10, "Take");
        in.element(1, 8, 11, "In stock?");
        in.element(1, 1, 12, "Ship");
        in.element(1, 1, 13, "Order");
        in.connector(1, 50, 10, 11);
        in.connector(1, 51, 11, 12);
        in.connector(1, 52, 11, 13);
        uint8_t* choice = in.add(47, 1);
        bytes::store_i32(choice, 0, 12);
        seeds.emplace_back("decision", in.bytes());
    }
    {
        SimInput in;
        in.element(1, 1, 10, "Take");
        in.element(1, 4, 11, "Shipping", 2);
        in.connector(1, 50, 10, 11);
        in.element(2, 1, 20, "Pack");
        in.element(2, 1, 21, "Send");
        in.connector(2, 60, 20, 21);
        seeds.emplace_back("sub-process", in.bytes());
    }
    {
        SimInput in;
        in.element(1, 1, 10, "Serve");
        uint8_t* resource = in.add(3, 1);
        bytes::store_i32(resource, 0, 7);
        std::memcpy(resource + 4, "Server", 6);
        bytes::store_f32(resource, 41, 40.0f);
        uint8_t* assignment = in.add(21, 1);
        bytes::store_i32(assignment, 4, 10);
        bytes::store_i32(assignment, 12, 7);
        bytes::store_f32(assignment, 17, 1.0f);
        uint8_t* calendar = in.add(8, 1);
        bytes::store_i32(calendar, 0, 1);
        uint8_t* currency = in.add(5, 1);
        bytes::store_i32(currency, 0, 1);
        std::memcpy(currency + 40, "$", 1);
        bytes::store_f32(currency, 45, 1.0f);
        seeds.emplace_back("resources", in.bytes());
    }
    return seeds;
}
