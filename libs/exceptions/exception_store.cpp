// The exception records and look-ups of the current process, through the host window.
#include "libs/exceptions/exception_store.h"

#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace deviara {

namespace {

constexpr int32_t kElementTable = 15;
constexpr int32_t kConnectorTable = 17;
constexpr int32_t kChoiceTable = 47;
constexpr int32_t kChoiceDecisionField = 2;  // the choices of a decision, by the decision's key
constexpr int32_t kDecisionTable = 39;
constexpr int32_t kCodeTable = 6;
constexpr int32_t kCodeLinkTable = 72;
constexpr int32_t kEventTable = 105;
constexpr int32_t kLinkTable = 106;
constexpr size_t kEventSize = 100;
constexpr int32_t kNotFound = 23;
constexpr uint8_t kCauseCodeType = 18;
constexpr uint8_t kCauseLinkKind = 3;
constexpr uint8_t kEventCategory = 3;
constexpr int32_t kAdd = 1;
constexpr int32_t kDelete = 3;
constexpr int32_t kKindDecision = 8;
constexpr int32_t kKindChoice = 12;
constexpr int32_t kKindCause = 1;
constexpr int32_t kRowLink = 2;
constexpr int32_t kFailureLink = 3;
constexpr size_t kNameWidth = 36;

std::string Trimmed(const uint8_t* r, size_t size, size_t offset, size_t width) {
    return offset < size ? bytes::load_stripped(r, offset, std::min(width, size - offset)) : std::string();
}

int32_t I32(const std::vector<uint8_t>& r, size_t at) { return at + 4 <= r.size() ? bytes::load_i32(r.data(), at) : 0; }
uint8_t U8(const std::vector<uint8_t>& r, size_t at) { return at < r.size() ? r[at] : 0; }

}  // namespace

// ---- Lists with their data ------------------------------------------------------------------------

void ExceptionTreeList::Empty() {
    tree.DeleteItem(TLI_ROOT);
    items.clear();
    rows.clear();
}

HTLITEM ExceptionTreeList::AddItem(HTLITEM parent, const TreeItemData& data) {
    const HTLITEM item = tree.InsertItem(parent ? parent : TLI_ROOT, TLI_LAST, data.name, data.kind == kKindChoice ? 2 : data.kind == kKindDecision ? 1 : 0);
    items.push_back(std::make_unique<TreeItemData>(data));
    tree.SetData(item, items.back().get());
    return item;
}

std::string ElementDisplayName(const uint8_t* e, size_t size) {
    if (size < 351) return std::string();
    const std::string name = Trimmed(e, size, 12, 236);
    const std::string number = Trimmed(e, size, 248, 3);
    const int kind = e[350];
    if (kind == 4) return name + "--" + number;
    if (std::atoi(number.c_str()) > 0) return name + "--" + number;
    return name;
}

// ---- Reads ----------------------------------------------------------------------------------------

std::vector<std::vector<uint8_t>> CExceptionStore::Find(int32_t table, int32_t field, const void* key, size_t keyBytes, bool lock) {
    const int32_t code = lock ? host_.RequestLockRepoTable(table, field) : -1;
    const FoundHostRecords found = FindHostRecords(host_, table, field, key, keyBytes);
    if (code != -1) host_.RequestReleaseRepoTable(code, table, field);
    std::vector<std::vector<uint8_t>> out;
    if (found.status != 0) return out;
    for (size_t i = 0; i < found.count(); ++i) out.emplace_back(found.record(i), found.record(i) + found.recordSize);
    return out;
}

std::vector<std::vector<uint8_t>> CExceptionStore::FindByKey(int32_t table, int32_t field, int32_t key, bool lock) {
    uint8_t bytes4[4];
    bytes::store_i32(bytes4, 0, key);
    return Find(table, field, bytes4, sizeof bytes4, lock);
}

std::string CExceptionStore::ReadChoiceName(int32_t choiceKey) {
    const auto found = FindByKey(kChoiceTable, 0, choiceKey);
    return found.size() == 1 ? Trimmed(found[0].data(), found[0].size(), 4, kNameWidth) : std::string();
}

std::string CExceptionStore::FormatChoiceName(int32_t choiceKey) {
    std::string choice, decision;
    const auto found = FindByKey(kChoiceTable, 0, choiceKey);
    if (found.size() == 1) {
        choice = Trimmed(found[0].data(), found[0].size(), 4, kNameWidth);
        const auto decisions = FindByKey(kDecisionTable, 0, I32(found[0], 40));
        if (decisions.size() == 1) decision = Trimmed(decisions[0].data(), decisions[0].size(), 4, kNameWidth);
    }
    return decision + "." + choice;
}

std::string CExceptionStore::ReadCauseName(int32_t causeKey) {
    for (const auto& r : FindByKey(kCodeTable, 1, causeKey))
        if (U8(r, 0) == kCauseCodeType) return Trimmed(r.data(), r.size(), 5, kNameWidth);
    return std::string();
}

int32_t CExceptionStore::ReadEventElementKind(int32_t eventKey) {
    const auto found = FindByKey(kEventTable, 0, eventKey);
    return found.size() == 1 ? U8(found[0], 42) : 0;
}

int32_t CExceptionStore::ReadEventElementKey(int32_t eventKey) {
    const auto found = FindByKey(kEventTable, 0, eventKey);
    return found.size() == 1 ? I32(found[0], 43) : 0;
}

void CExceptionStore::LoadDecisionChoices(ExceptionTreeList& choices) {
    const uint8_t decisionKind = kKindDecision, choiceKind = kKindChoice;
    for (const auto& d : Find(kElementTable, 20, &decisionKind, 1)) {
        const int32_t elementKey = I32(d, 4);
        const int32_t type = I32(d, 259);
        std::string text = Trimmed(d.data(), d.size(), 12, 236);
        const std::string number = Trimmed(d.data(), d.size(), 248, 3);
        if (std::atoi(number.c_str()) > 0) text += "--" + number;
        const HTLITEM root = choices.AddItem(TLI_ROOT, {kKindDecision, elementKey, type, text});
        if (type == 0) {
            for (const auto& c : Find(kElementTable, 20, &choiceKind, 1))
                if (I32(c, 384) == elementKey)
                    choices.AddItem(root, {kKindChoice, I32(c, 8), elementKey, Trimmed(c.data(), c.size(), 12, 236)});
        } else if (type == 2) {
            bool linked = false;
            for (const auto& link : FindByKey(kConnectorTable, 3, elementKey))
                if (I32(link, 12) == elementKey) {
                    const int32_t choiceKey = I32(link, 64);
                    choices.AddItem(root, {kKindChoice, choiceKey, elementKey, ReadChoiceName(choiceKey)});
                    linked = true;
                }
            // A two-way decision without connectors has no links that name its choices: they are
            // those of its decision.
            if (!linked)
                for (const auto& choice : FindByKey(kChoiceTable, kChoiceDecisionField, I32(d, 8)))
                    choices.AddItem(root, {kKindChoice, I32(choice, 0), elementKey, Trimmed(choice.data(), choice.size(), 4, kNameWidth)});
        }
    }
}

void CExceptionStore::LoadCauseTree(ExceptionTreeList& causes, std::vector<int32_t>& childKeys, HWND owner) {
    const uint8_t causeType = kCauseCodeType;
    for (const auto& code : Find(kCodeTable, 0, &causeType, 1)) {
        const int32_t key = I32(code, 1);
        uint8_t bytes4[4];
        bytes::store_i32(bytes4, 0, key);
        const FoundHostRecords asChild = FindHostRecords(host_, kCodeLinkTable, 3, bytes4, sizeof bytes4);
        if (asChild.status != kNotFound) continue;
        const HTLITEM root = causes.AddItem(TLI_ROOT, {kKindCause, key, 0, ReadCauseName(key)});
        bool stopped = false;
        std::function<void(int32_t, HTLITEM)> addChildren = [&](int32_t parentKey, HTLITEM parentItem) {
            for (const auto& link : FindByKey(kCodeLinkTable, 1, parentKey, false)) {
                if (stopped) return;
                if (U8(link, 8) != kCauseLinkKind) continue;
                const int32_t child = I32(link, 9);
                bool onPath = false;
                for (HTLITEM up = parentItem; up && up != TLI_ROOT; up = causes.tree.Parent(up)) {
                    const auto* data = static_cast<const TreeItemData*>(causes.tree.Data(up));
                    if (data && data->kind == kKindCause && data->key == child) onPath = true;
                }
                if (onPath) {
                    MessageBoxA(owner, exception_text::RecursiveLoop, "Deviara", MB_OK);
                    stopped = true;
                    return;
                }
                const HTLITEM item = causes.AddItem(parentItem, {kKindCause, child, I32(link, 4), ReadCauseName(child)});
                childKeys.push_back(child);
                addChildren(child, item);
            }
        };
        addChildren(key, root);
    }
}

std::vector<ElementEntry> CExceptionStore::LoadTaskChoiceList() {
    std::vector<ElementEntry> out;
    for (const uint8_t kind : {uint8_t{1}, uint8_t{4}})
        for (const auto& e : Find(kElementTable, 20, &kind, 1)) out.push_back({0, kind, I32(e, 4), ElementDisplayName(e.data(), e.size())});
    return out;
}

void CExceptionStore::LoadFailureCandidates(HWND combo, std::vector<std::unique_ptr<ElementEntry>>& owned) {
    auto add = [&](const ElementEntry& entry) {
        owned.push_back(std::make_unique<ElementEntry>(entry));
        const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name.c_str()));
        if (at >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(owned.back().get()));
    };
    add({0, -1, -1, ""});
    for (const ElementEntry& entry : LoadTaskChoiceList()) add(entry);
    SelectStoredFailure(combo);
}

void CExceptionStore::SelectStoredFailure(HWND combo) {
    const uint8_t kind = kFailureLink;
    const auto links = Find(kLinkTable, 3, &kind, 1);
    if (links.size() != 1) return;
    const int32_t key = ReadEventElementKey(I32(links[0], 4));
    const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const auto* entry = reinterpret_cast<const ElementEntry*>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        if (entry && entry->key == key) {
            SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

// ---- Rows -----------------------------------------------------------------------------------------

HTLITEM CExceptionStore::FindItemByKey(const ExceptionTreeList& tree, int32_t key, HTLITEM start) {
    if (key == 0) return 0;
    for (HTLITEM child = tree.tree.FirstChild(start ? start : TLI_ROOT); child; child = tree.tree.NextSibling(child)) {
        if (HTLITEM below = FindItemByKey(tree, key, child)) return below;
        const auto* data = static_cast<const TreeItemData*>(tree.tree.Data(child));
        if (data && data->key == key) return child;
    }
    return 0;
}

bool CExceptionStore::IsRowIncomplete(const TableRowData* row, const ExceptionTreeList& choices, const ExceptionTreeList& causes) {
    if (!row) return true;
    if (row->elementKey <= 0 || row->choiceKey <= 0 || row->causeKey <= 0) return true;
    return FindItemByKey(choices, row->choiceKey) == 0 || FindItemByKey(causes, row->causeKey) == 0;
}

bool CExceptionStore::HasCompleteRow(const ExceptionTreeList& table, const ExceptionTreeList& choices, const ExceptionTreeList& causes) {
    for (HTLITEM row : table.tree.Children(TLI_ROOT)) {
        const auto* data = static_cast<const TableRowData*>(table.tree.Data(row));
        if (data && !IsRowIncomplete(data, choices, causes)) return true;
    }
    return false;
}

void CExceptionStore::LoadExceptionRows(ExceptionTreeList& table, const std::vector<ElementEntry>& tasks,
                                        const ExceptionTreeList& choices, const ExceptionTreeList& causes) {
    const uint8_t kind = kRowLink;
    const auto links = Find(kLinkTable, 3, &kind, 1);
    const std::vector<HTLITEM> rows = table.tree.Children(TLI_ROOT);
    for (size_t i = 0; i < links.size() && i < rows.size(); ++i) {
        auto* data = static_cast<TableRowData*>(table.tree.Data(rows[i]));
        if (!data) continue;
        const auto& link = links[i];
        data->eventKey = I32(link, 4);
        data->elementKey = ReadEventElementKey(data->eventKey);
        data->elementKind = ReadEventElementKind(data->eventKey);
        data->choiceKey = I32(link, 82);
        data->causeKey = I32(link, 86);
        data->name.clear();
        for (const ElementEntry& entry : tasks)
            if (entry.key == data->elementKey) {
                data->name = entry.name;
                break;
            }
        table.tree.SetText(rows[i], 1, data->name);
        table.tree.SetText(rows[i], 2, data->elementKind == 1 ? "Task" : data->elementKind == 4 ? "Sub-Process" : "");
        table.tree.SetText(rows[i], 3, FormatChoiceName(data->choiceKey));
        table.tree.SetText(rows[i], 4, ReadCauseName(data->causeKey));
        data->badMark = IsRowIncomplete(data, choices, causes) ? 1 : 0;
        table.tree.SetText(rows[i], 0, data->badMark ? "X" : "");
    }
}

// ---- Saving ---------------------------------------------------------------------------------------

std::string CExceptionStore::RecordName(const std::string& displayName, int32_t key, bool exceptionRow) {
    char text[64] = "";
    std::strncpy(text, displayName.c_str(), 24);
    const int32_t length = host_.RequestTrimName(text, 25);
    if (length >= 0 && length < 25) text[length] = 0;
    std::string name = text;
    name += "_" + std::to_string(key);
    if (exceptionRow) name += "X";
    if (name.size() > kNameWidth - 1) name.resize(kNameWidth - 1);
    return name;
}

std::vector<StoredException> CExceptionStore::StoredOfKind(int32_t kind) {
    const uint8_t kindByte = static_cast<uint8_t>(kind);
    std::vector<StoredException> out;
    for (const auto& link : Find(kLinkTable, 3, &kindByte, 1)) {
        StoredException pair;
        pair.link = link;
        const auto events = FindByKey(kEventTable, 0, I32(link, 4));
        if (!events.empty()) pair.event = events[0];
        out.push_back(std::move(pair));
    }
    return out;
}

bool CExceptionStore::WritePair(int32_t elementKind, int32_t elementKey, const std::string& displayName, int32_t linkKind,
                                int32_t choiceKey, int32_t causeKey, int32_t* eventKey, std::vector<StoredException>& written) {
    StoredException pair;
    pair.event.assign(kEventSize, 0);
    const int32_t key = host_.RequestNextRepoKey(kEventTable);
    bytes::store_i32(pair.event.data(), 0, key);
    const std::string eventName = RecordName(displayName, key, false);
    std::memcpy(pair.event.data() + 4, eventName.data(), eventName.size());
    pair.event[40] = kEventCategory;
    pair.event[42] = static_cast<uint8_t>(elementKind);
    bytes::store_i32(pair.event.data(), 43, elementKey);
    if (host_.RequestWriteRepoRecord(kAdd, kEventTable, pair.event.data()) != 0) return false;
    pair.link.assign(kEventSize, 0);
    const int32_t linkKey = host_.RequestNextRepoKey(kLinkTable);
    bytes::store_i32(pair.link.data(), 0, linkKey);
    bytes::store_i32(pair.link.data(), 4, key);
    const std::string linkName = RecordName(displayName, linkKey, linkKind == kRowLink);
    std::memcpy(pair.link.data() + 8, linkName.data(), linkName.size());
    pair.link[44] = static_cast<uint8_t>(linkKind);
    bytes::store_i32(pair.link.data(), 82, choiceKey);
    bytes::store_i32(pair.link.data(), 86, causeKey);
    if (host_.RequestWriteRepoRecord(kAdd, kLinkTable, pair.link.data()) != 0) {
        host_.RequestWriteRepoRecord(kDelete, kEventTable, pair.event.data());
        return false;
    }
    if (eventKey) *eventKey = key;
    written.push_back(std::move(pair));
    return true;
}

bool CExceptionStore::DeletePair(const StoredException& pair, bool notify) {
    if (!pair.event.empty() && host_.RequestWriteRepoRecord(kDelete, kEventTable, pair.event.data()) != 0) return false;
    if (notify) {
        host_.RequestAppendProcessChange(29, I32(pair.link, 86));
        host_.RequestAppendProcessChange(9, I32(pair.link, 82));
    }
    if (host_.RequestWriteRepoRecord(kDelete, kLinkTable, pair.link.data()) != 0) {
        if (!pair.event.empty()) host_.RequestWriteRepoRecord(kAdd, kEventTable, pair.event.data());
        return false;
    }
    return true;
}

bool CExceptionStore::SaveExceptions(ExceptionTreeList& table, const ElementEntry* failure) {
    // Keyed for the adds and deletes of the whole store.
    const HostTableLock events(host_, kEventTable, 0);
    const HostTableLock links(host_, kLinkTable, 0);
    std::vector<StoredException> old = StoredOfKind(kRowLink);
    if (failure) {
        std::vector<StoredException> oldFailure = StoredOfKind(kFailureLink);
        old.insert(old.end(), oldFailure.begin(), oldFailure.end());
    }
    std::vector<StoredException> written;
    std::vector<std::pair<TableRowData*, int32_t>> eventKeys;
    auto takeBackWritten = [&]() {
        for (auto it = written.rbegin(); it != written.rend(); ++it) DeletePair(*it, false);
        for (auto& [row, key] : eventKeys) row->eventKey = key;
    };
    bool ok = true;
    for (HTLITEM item : table.tree.Children(TLI_ROOT)) {
        auto* row = static_cast<TableRowData*>(table.tree.Data(item));
        if (!row || row->elementKey <= 0) break;
        int32_t eventKey = 0;
        if (!WritePair(row->elementKind, row->elementKey, row->name, kRowLink, row->choiceKey, row->causeKey, &eventKey, written)) {
            ok = false;
            break;
        }
        eventKeys.push_back({row, row->eventKey});
        row->eventKey = eventKey;
    }
    if (ok && failure) ok = WritePair(failure->key == -1 ? 0xFF : failure->kind, failure->key, failure->name, kFailureLink, 0, 0, nullptr, written);
    if (!ok) {
        takeBackWritten();
        return false;
    }
    std::vector<const StoredException*> deleted;
    for (const StoredException& pair : old) {
        if (!DeletePair(pair, true)) {
            for (auto it = deleted.rbegin(); it != deleted.rend(); ++it) {
                if (!(*it)->event.empty()) host_.RequestWriteRepoRecord(kAdd, kEventTable, (*it)->event.data());
                host_.RequestWriteRepoRecord(kAdd, kLinkTable, (*it)->link.data());
            }
            takeBackWritten();
            return false;
        }
        deleted.push_back(&pair);
    }
    return true;
}

}  // namespace deviara
