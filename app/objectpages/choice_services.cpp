// Record helpers of the decision and procedure pages that libraries reach through host services.
#include "app/objectpages/choice_services.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"

#include <vector>

namespace {

constexpr int32_t kProcedureDetails = 80;
constexpr int32_t kProcessField = 5;
constexpr int32_t kChoices = 47;

int32_t AddChoice(int32_t decisionKey, const char* name, uint8_t outcome, int32_t percentage) {
    namespace c = records::choice_table;
    records::RecordBuffer r(c::size);
    r.set(c::key, NextRepoKey(kChoices));
    r.set(c::name, name);
    r.set(c::decision, decisionKey);
    r.set(c::percentage, static_cast<float>(percentage));
    r.set(c::outcome, outcome);
    return WriteRepoRecord(repo_write::Add, kChoices, r.data());
}

}  // namespace

int32_t FindPairedRecordId(int32_t key, int32_t id) {
    if (key == 0) return 0;
    int32_t code = LockRepoTable(kProcedureDetails, kProcessField);
    if (code == repo_lock::Failed) return 0;
    std::vector<std::vector<uint8_t>> found;
    int32_t result = 0;
    if (FindRecords(kProcedureDetails, kProcessField, &key, found) == repo_status::Ok) {
        for (const auto& r : found) {
            int32_t other = records::RecordView(r.data(), r.size()).get(records::procedure_detail_table::procedure);
            if (other != id) result = other;
        }
    }
    ReleaseRepoTable(code, kProcedureDetails, kProcessField);
    return result;
}

int32_t AddYesNoChoices(int32_t decisionKey, int32_t yesPercentage, int32_t noPercentage) {
    int32_t status = AddChoice(decisionKey, "Yes", 1, yesPercentage);
    if (status != repo_status::Ok) return status;
    return AddChoice(decisionKey, "No", 0, noPercentage);
}
