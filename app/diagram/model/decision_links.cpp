// Decision links (table 41) added for a decision's or a choice's element and deleted with it.
#include "app/diagram/model/decision_links.h"

#include "app/documents/record_getters.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <vector>

namespace {

// Ties an element to a choice and its decision through records of table 41. An element of kind 8
// gets two records from one call, one for each binary choice of its definition, while kind 12 with
// the flag set gets one record from its own fields. Deletion goes the other way, from the
// element's key to the records that hold it.
constexpr int32_t kDecisionLinks = 41;

int32_t AddOneLink(int32_t choice, int32_t decision, int32_t decisionElement, int32_t element, float percent) {
    uint8_t link[28] = {};
    // The table stays locked from before the key is drawn until the record is added, so the new
    // key and its record belong to one locked step.
    const int32_t code = LockRepoTable(kDecisionLinks, RepoKeyField(kDecisionLinks));
    bytes::store_i32(link, 0, choice);
    bytes::store_i32(link, 4, decision);
    bytes::store_i32(link, 8, decisionElement);
    bytes::store_i32(link, 12, element);
    bytes::store_f32(link, 16, percent);
    bytes::store_i32(link, 20, NextRepoKey(kDecisionLinks));
    const int32_t status = WriteRepoRecord(repo_write::Add, kDecisionLinks, link);
    ReleaseRepoTable(code, kDecisionLinks, RepoKeyField(kDecisionLinks));
    return status;
}

}  // namespace

int32_t AddDecisionLink(const uint8_t* element, int32_t single) {
    const uint8_t kind = element[350];
    if (kind != 8 && kind != 12) return 0;
    const int32_t elementKey = bytes::load_i32(element, 4);
    const int32_t definition = bytes::load_i32(element, 8);
    if (single != 0) {
        return AddOneLink(definition, bytes::load_i32(element, 259), bytes::load_i32(element, 384), elementKey,
                          bytes::load_f32(element, 263));
    }
    // Both keys start at 0 and are filled by GetBinaryChoices. The first choice takes its
    // percentage from offset 263, the second from 360; if the first add fails, its status is
    // returned and the second is not tried.
    int32_t yes = 0;
    int32_t no = 0;
    GetBinaryChoices(definition, &yes, &no);
    const int32_t status = AddOneLink(yes, definition, 0, elementKey, bytes::load_f32(element, 263));
    if (status != repo_status::Ok) return status;
    return AddOneLink(no, definition, 0, elementKey, bytes::load_f32(element, 360));
}

int32_t DeleteDecisionLinks(int32_t elementKey) {
    std::vector<std::vector<uint8_t>> links;
    if (!FindRecordsLocked(kDecisionLinks, 3, elementKey, links)) return repo_status::NotLoaded;
    int32_t status = 0;
    for (const auto& l : links) status = WriteRepoRecordLocked(repo_write::Delete, kDecisionLinks, l.data());
    return status;
}
