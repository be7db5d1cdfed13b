// Finding lists on movable blocks that grow one record at a time, with a checked reallocation.
#include "app/wfvalidation/validation_findings.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <cstring>

namespace vf = validation_finding;

namespace {

int32_t g_findingLimit = 0;

void PutText(uint8_t* record, size_t at, size_t bytes, const std::string& text) {
    const size_t n = std::min(text.size(), bytes - 1);
    std::memcpy(record + at, text.data(), n);
    record[at + n] = 0;
}

}  // namespace

void SetFindingListLimitForTests(int32_t records) { g_findingLimit = records; }

FindingList::~FindingList() { clear(); }

void FindingList::clear() {
    if (block_) GlobalFree(block_);
    block_ = 0;
    count_ = 0;
    incomplete_ = false;
}

bool FindingList::append(int32_t objectKey, int32_t kind, const std::string& objectText, const std::string& message,
                         const std::string& thirdText) {
    if (incomplete_) return false;
    const size_t bytes = static_cast<size_t>(count_ + 1) * vf::kBytes;
    HGLOBAL grown = 0;
    if (g_findingLimit == 0 || count_ < g_findingLimit)
        grown = block_ ? GlobalReAlloc(block_, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)
                       : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!grown) {
        incomplete_ = true;
        return false;
    }
    block_ = grown;
    auto* base = static_cast<uint8_t*>(GlobalLock(block_));
    if (!base) {
        incomplete_ = true;
        return false;
    }
    uint8_t* record = base + static_cast<size_t>(count_) * vf::kBytes;
    std::memset(record, 0, vf::kBytes);
    bytes::store_i32(record, vf::kObjectKey, objectKey);
    bytes::store_i32(record, vf::kKind, kind);
    PutText(record, vf::kObjectText, vf::kObjectTextBytes, objectText);
    PutText(record, vf::kMessage, vf::kMessageBytes, message);
    PutText(record, vf::kThirdText, vf::kThirdTextBytes, thirdText);
    GlobalUnlock(block_);
    ++count_;
    return true;
}

std::string FindingList::text(int32_t i, size_t at, size_t bytes) const {
    if (i < 0 || i >= count_ || !block_) return {};
    const auto* base = static_cast<const uint8_t*>(GlobalLock(block_));
    if (!base) return {};
    const char* p = reinterpret_cast<const char*>(base + static_cast<size_t>(i) * vf::kBytes + at);
    std::string out(p, strnlen(p, bytes));
    GlobalUnlock(block_);
    return out;
}

int32_t FindingList::objectKey(int32_t i) const {
    if (i < 0 || i >= count_ || !block_) return 0;
    const auto* base = static_cast<const uint8_t*>(GlobalLock(block_));
    const int32_t value = base ? bytes::load_i32(base + static_cast<size_t>(i) * vf::kBytes, vf::kObjectKey) : 0;
    if (base) GlobalUnlock(block_);
    return value;
}

int32_t FindingList::kind(int32_t i) const {
    if (i < 0 || i >= count_ || !block_) return 0;
    const auto* base = static_cast<const uint8_t*>(GlobalLock(block_));
    const int32_t value = base ? bytes::load_i32(base + static_cast<size_t>(i) * vf::kBytes, vf::kKind) : 0;
    if (base) GlobalUnlock(block_);
    return value;
}

std::string FindingList::objectText(int32_t i) const { return text(i, vf::kObjectText, vf::kObjectTextBytes); }
std::string FindingList::message(int32_t i) const { return text(i, vf::kMessage, vf::kMessageBytes); }
std::string FindingList::thirdText(int32_t i) const { return text(i, vf::kThirdText, vf::kThirdTextBytes); }

int32_t ValidationResults::total(int32_t first, int32_t last) const {
    int32_t sum = 0;
    for (int32_t s = first; s < last; ++s) sum += count(s);
    return sum;
}

bool ValidationResults::incomplete() const {
    for (int32_t s = 0; s < validation_step::kCount; ++s)
        if (lists[s].incomplete() || notRun[s]) return true;
    return false;
}

void ValidationResults::clear() {
    for (FindingList& list : lists) list.clear();
    noopCount = 0;
    auditFlagValid = 0;
    validFromValid = 0;
    for (bool& n : notRun) n = false;
}
