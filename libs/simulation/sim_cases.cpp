// Case records and choice lists.
#include "libs/simulation/sim_cases.h"

#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>

namespace {
namespace case_rec {
constexpr size_t probability = 0;
constexpr size_t splitFlag = 4;
constexpr size_t number = 5;
constexpr size_t elementByte = 9;
constexpr size_t firstValue = 10;
constexpr size_t secondValue = 14;
constexpr size_t choices = 18;
}  // namespace case_rec
}  // namespace

void SimCaseRecord::Store(uint8_t* out) const {
    std::memset(out, 0, kBytes);
    bytes::store_f32(out, case_rec::probability, probability);
    out[case_rec::splitFlag] = splitFlag;
    bytes::store_i32(out, case_rec::number, number);
    out[case_rec::elementByte] = elementByte;
    bytes::store_i32(out, case_rec::firstValue, elementValues[0]);
    bytes::store_i32(out, case_rec::secondValue, elementValues[1]);
    std::memcpy(out + case_rec::choices, choices.data(), choices.size());
}

SimCaseRecord SimCaseRecord::Load(const uint8_t* in) {
    SimCaseRecord r;
    r.probability = bytes::load_f32(in, case_rec::probability);
    r.splitFlag = in[case_rec::splitFlag];
    r.number = bytes::load_i32(in, case_rec::number);
    r.elementByte = in[case_rec::elementByte];
    r.elementValues[0] = bytes::load_i32(in, case_rec::firstValue);
    r.elementValues[1] = bytes::load_i32(in, case_rec::secondValue);
    std::memcpy(r.choices.data(), in + case_rec::choices, r.choices.size());
    return r;
}

SimCaseRecord SimCaseRecord::SplitCopy() const {
    SimCaseRecord copy = *this;
    copy.elementByte = 0;
    copy.elementValues[0] = copy.elementValues[1] = 0;
    return copy;
}

void MergeChoices(BranchChoiceList& list, const BranchChoiceList* incoming) {
    if (incoming == nullptr) return;
    for (const BranchChoice& choice : *incoming)
        if (std::find(list.begin(), list.end(), choice) == list.end()) list.push_back(choice);
    int32_t withoutDecision = 0;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->decision != nullptr) continue;
        if (++withoutDecision == 2) {
            list.erase(it);
            break;
        }
    }
}

void CopyChoices(BranchChoiceList& list, const BranchChoiceList* incoming, CSimPhi* phi) {
    if (incoming == nullptr) return;
    for (BranchChoice choice : *incoming) {
        choice.targetPhi = phi;
        list.push_back(choice);
    }
}
