// What the process exceptions dialog reads from and writes to the repository of the current
// process: the decisions with their choices, the exception causes as a hierarchy, the tasks and
// sub-processes, their display names, and the exception rows and the failure task stored as event
// records (table 105) and event links (table 106; kind 2 an exception row, kind 3 the failure task).
// Nothing is cached between calls.
#pragma once

#include "platform/treelist/tree_list.h"
#include "shared/hostclient/host_client.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The library's own types keep their names apart from other libraries' (the tree dialogs have
// their own TreeItemData and ElementEntry) in a namespace of their own.
namespace deviara {

// Item data of both trees: 8 decision, 12 choice, 1 exception cause.
struct TreeItemData {
    int32_t kind = 0;
    int32_t key = 0;
    int32_t extra = 0;  // decision: its type; choice: the decision element; cause: the parent cause
    std::string name;
};

// Item data of every row of the exceptions table.
struct TableRowData {
    int32_t badMark = 0;
    int32_t eventKey = 0;
    int32_t elementKey = 0;
    std::string name;
    int32_t number = 0;
    int32_t elementKind = 0;  // 1 task, 4 sub-process
    int32_t choiceKey = 0;
    int32_t causeKey = 0;
};

// A task or sub-process that may be picked (and the entries of the failure list).
struct ElementEntry {
    int32_t number = 0;
    int32_t kind = 0;
    int32_t key = 0;
    std::string name;
};

// A tree-list control with the item data it owns.
struct ExceptionTreeList {
    TreeListCtrl tree;
    std::vector<std::unique_ptr<TreeItemData>> items;
    std::vector<std::unique_ptr<TableRowData>> rows;
    // Empties the control and its item data.
    void Empty();
    HTLITEM AddItem(HTLITEM parent, const TreeItemData& data);
};

namespace exception_text {
constexpr const char* RecursiveLoop = "Recursive loop has been detected and adjusted";
constexpr const char* DuplicatedTask = "Duplicated Task";
constexpr const char* EmptyRow = "Can't leave an empty row";
constexpr const char* Incomplete = "Incomplete Entry.";
constexpr const char* BadRows = "Please delete bad rows first.";
constexpr const char* FailureDuplicated = "Failure Task is Duplicated Task";
}  // namespace exception_text

// One stored exception row or failure task: the event record and its link.
struct StoredException {
    std::vector<uint8_t> event;  // 100 bytes
    std::vector<uint8_t> link;   // 100 bytes
};

class CExceptionStore {
public:
    explicit CExceptionStore(const HostServiceClient& host) : host_(host) {}

    // Lists.
    void LoadDecisionChoices(ExceptionTreeList& choices);
    // Message 4 (once per root) goes to `owner` when the links run in a loop.
    void LoadCauseTree(ExceptionTreeList& causes, std::vector<int32_t>& childKeys, HWND owner);
    std::vector<ElementEntry> LoadTaskChoiceList();
    // The blank entry and every task and sub-process, then the stored failure selected.
    void LoadFailureCandidates(HWND combo, std::vector<std::unique_ptr<ElementEntry>>& owned);
    void SelectStoredFailure(HWND combo);

    // Names.
    std::string ReadChoiceName(int32_t choiceKey);
    std::string FormatChoiceName(int32_t choiceKey);
    std::string ReadCauseName(int32_t causeKey);
    int32_t ReadEventElementKind(int32_t eventKey);
    int32_t ReadEventElementKey(int32_t eventKey);

    // Rows: the stored rows into the table's empty rows (names from the task list).
    void LoadExceptionRows(ExceptionTreeList& table, const std::vector<ElementEntry>& tasks,
                           const ExceptionTreeList& choices, const ExceptionTreeList& causes);
    static bool IsRowIncomplete(const TableRowData* row, const ExceptionTreeList& choices, const ExceptionTreeList& causes);
    // The first item below `start` (the root when 0), each item's children before itself, whose
    // data key is the key; 0 for key 0 and when none.
    static HTLITEM FindItemByKey(const ExceptionTreeList& tree, int32_t key, HTLITEM start = 0);
    static bool HasCompleteRow(const ExceptionTreeList& table, const ExceptionTreeList& choices, const ExceptionTreeList& causes);

    // Saves the rows (from the top to the first without a task) and the failure entry (null: the
    // stored failure stays): the new records are written first, then the old ones deleted. On any
    // failure the stored exceptions are as before and the result is false.
    bool SaveExceptions(ExceptionTreeList& table, const ElementEntry* failure);

    // Every stored record pair of links of that kind.
    std::vector<StoredException> StoredOfKind(int32_t kind);

private:
    // The records of the table whose key field equals the key, under a lock of the table.
    std::vector<std::vector<uint8_t>> Find(int32_t table, int32_t field, const void* key, size_t keyBytes, bool lock = true);
    std::vector<std::vector<uint8_t>> FindByKey(int32_t table, int32_t field, int32_t key, bool lock = true);
    std::string RecordName(const std::string& displayName, int32_t key, bool exceptionRow);
    // Writes an event and its link; false when either add fails (the event is taken back then).
    bool WritePair(int32_t elementKind, int32_t elementKey, const std::string& displayName, int32_t linkKind,
                   int32_t choiceKey, int32_t causeKey, int32_t* eventKey, std::vector<StoredException>& written);
    bool DeletePair(const StoredException& pair, bool notify);

    const HostServiceClient& host_;
};

// Display name of an element record of table 15 (667 bytes): its name, and for a task "--" and its
// number text when that is a number above 0, for a sub-process always "--" and its number text.
std::string ElementDisplayName(const uint8_t* element, size_t size);

}  // namespace deviara
