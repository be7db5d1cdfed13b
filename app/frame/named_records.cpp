// The deletion of a decision with its choices, and the catalogue box of a repository status.
#include "app/frame/named_records.h"

#include "app/base/message_boxes.h"
#include "app/calc/expression_services.h"
#include "app/documents/long_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/window.h"

#include <vector>

// Deletes a table 39 record and what hangs on it: the table 47 records found by the same key, and
// the expression rows and long text each of them refers to. A failure to lock the tables is shown
// in the error box.
void ShowErrorCode(int32_t status) { ShowCatalogError(GetFocus(), 0, status); }

int32_t DeleteTable39Record(int32_t decisionKey) {
    std::vector<uint8_t> decision;
    // An unknown key returns here, before anything is deleted.
    int32_t status = FindFirstRecord(39, 0, &decisionKey, decision);
    if (status != repo_status::Ok) return status;
    status = RunRepoRequest(repo_op::Delete, 39, 1, 0, decision.data()).status;
    if (status != repo_status::Ok) return status;
    int32_t choicesCode = LockRepoTable(47, 2);
    int32_t rowsCode = LockRepoTable(61, 0);
    if (choicesCode == repo_lock::Failed || rowsCode == repo_lock::Failed) {
        ReleaseRepoTable(rowsCode, 61, 0);
        ReleaseRepoTable(choicesCode, 47, 2);
        ShowErrorCode(1);
        return 1;
    }
    std::vector<std::vector<uint8_t>> choices;
    // When the search finds nothing, status is still Ok from the first delete.
    if (FindRecords(47, 2, &decisionKey, choices) == repo_status::Ok) {
        for (auto& choice : choices) {
            status = RunRepoRequest(repo_op::Delete, 47, 1, 0, choice.data()).status;
            if (status != repo_status::Ok) break;
            // A key of 0 means the choice has no expression; the text key below works alike.
            int32_t expression = bytes::load_i32(choice.data(), 50);
            if (expression != 0) DeleteExpressionRows(expression);
            int32_t text = bytes::load_i32(choice.data(), 55);
            if (text != 0) DeleteLongText(text, 0);
        }
    }
    // Also reached after a failed delete, so choices already removed are written back and both
    // locks released.
    for (int32_t table : {47, 61}) RunRepoRequest(repo_op::WriteBack, table, 0, 0, nullptr);
    SaveOrgTextsTable();
    ReleaseRepoTable(rowsCode, 61, 0);
    ReleaseRepoTable(choicesCode, 47, 2);
    return status;
}
