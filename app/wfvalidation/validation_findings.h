// The findings of the workflow validation: one finding record, the growable list of one check and
// the block of one run with every check's count and list.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// A finding: 912 bytes, zero-filled when appended. Object key at 0 and kind at 4 (32-bit), then
// three zero-terminated texts: the object text (275 bytes), the message (373) and the third text
// (256, the long-name check's limit).
namespace validation_finding {
constexpr size_t kObjectKey = 0;
constexpr size_t kKind = 4;
constexpr size_t kObjectText = 8;
constexpr size_t kObjectTextBytes = 275;
constexpr size_t kMessage = kObjectText + kObjectTextBytes;
constexpr size_t kMessageBytes = 373;
constexpr size_t kThirdText = kMessage + kMessageBytes;
constexpr size_t kThirdTextBytes = 256;
constexpr size_t kBytes = kThirdText + kThirdTextBytes;
}  // namespace validation_finding

// One check's findings in a movable block of consecutive records. Appending grows the block by one
// record; a growth that fails leaves the list as it was and marks it incomplete, and nothing more
// is appended to it. An empty list holds no block.
class FindingList {
public:
    FindingList() = default;
    ~FindingList();
    FindingList(const FindingList&) = delete;
    FindingList& operator=(const FindingList&) = delete;

    // Appends a finding; texts are cut to their fields. False when the list could not grow.
    bool append(int32_t objectKey, int32_t kind, const std::string& objectText, const std::string& message = {},
                const std::string& thirdText = {});
    int32_t count() const { return count_; }
    bool incomplete() const { return incomplete_; }
    HGLOBAL block() const { return block_; }
    int32_t objectKey(int32_t i) const;
    int32_t kind(int32_t i) const;
    std::string objectText(int32_t i) const;
    std::string message(int32_t i) const;
    std::string thirdText(int32_t i) const;
    // Frees the block; the list is empty and complete again.
    void clear();

private:
    std::string text(int32_t i, size_t at, size_t bytes) const;
    HGLOBAL block_ = 0;
    int32_t count_ = 0;
    bool incomplete_ = false;
};

// The most records any finding list may hold while a test sets it (0: no limit; negative: none);
// a growth beyond it fails as a failed reallocation does.
void SetFindingListLimitForTests(int32_t records);

// The steps of a run, in their order: ten error steps, then thirteen warning steps.
namespace validation_step {
constexpr int32_t kExpressions = 0, kMapping = 1, kInitValues = 2, kIndexValues = 3, kQueueManager = 4,
                  kInputContainer = 5, kGlobalContainers = 6, kInvalidPrexil = 7, kNoopApplication = 8,
                  kEndExpressions = 9;
constexpr int32_t kErrorSteps = 10;
constexpr int32_t kTaskNames = 10, kFieldNames = 11, kOrgUnits = 12, kResources = 13, kServers = 14,
                  kEmployees = 15, kManagers = 16, kConnections = 17, kApplications = 18, kPlatform = 19,
                  kPrexilNames = 20, kNoApplication = 21, kLongNames = 22;
constexpr int32_t kCount = 23;
}  // namespace validation_step

// The block of one run: every step's findings (the NOOP step counts without a list), the two
// monitor readiness flags, and which steps did not run (a step that could not read what it checks).
struct ValidationResults {
    FindingList lists[validation_step::kCount];
    int32_t noopCount = 0;
    int32_t auditFlagValid = 0;
    int32_t validFromValid = 0;
    bool notRun[validation_step::kCount] = {};

    int32_t count(int32_t step) const {
        return step == validation_step::kNoopApplication ? noopCount : lists[step].count();
    }
    // The sum of the counts of steps first..last - 1.
    int32_t total(int32_t first, int32_t last) const;
    // True when a list could not hold every finding or a step did not run.
    bool incomplete() const;
    void clear();
};
