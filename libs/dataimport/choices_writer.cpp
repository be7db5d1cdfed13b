// The "Choices" destination: each row names a decision and one of its choices. Decisions are found
// by name or created (two-way for the type "Binary", else multiple-choice), choices are added or,
// when the decision has one of that name (multiple-choice) or outcome (two-way), updated.
#include "libs/dataimport/destination_writer.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/library_host.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int32_t kDecisionTable = 39;
constexpr int32_t kChoiceTable = 47;
constexpr size_t kDecisionBytes = 56;
constexpr size_t kChoiceBytes = 78;
constexpr size_t kNameAt = 4;
constexpr size_t kNameChars = 35;
constexpr size_t kDecisionKindAt = 48;
constexpr size_t kChoiceDecisionAt = 40;
constexpr size_t kChoicePercentAt = 45;
constexpr size_t kChoiceOutcomeAt = 49;
constexpr uint8_t kTwoWay = 2;
constexpr uint8_t kMultiple = 0;
constexpr uint8_t kMultipleOutcome = 2;

namespace op {
constexpr int32_t IndexField = 102;
constexpr int32_t LoadAndIndex = 103;
constexpr int32_t DropIndex = 105;
constexpr int32_t WriteBack = 111;
constexpr int32_t Add = 201;
constexpr int32_t Update = 202;
constexpr int32_t FindAll = 301;
constexpr int32_t Access = 311;
}  // namespace op

HostRepoReply Request(int32_t operation, int32_t table, int32_t field, const void* key = nullptr) {
    const DWORD token = key ? MakeAddressToken(key) : 0;
    const HostRepoReply reply = LibraryHost().SendHostRequest({operation, table, 0, field, token});
    if (token) ReleaseAddressToken(token);
    return reply;
}

// Loads the table and its index on `field` when needed; true when this call built the index.
bool EnsureIndex(int32_t table, int32_t field, bool& ok) {
    HostRepoReply reply = Request(op::Access, table, field);
    if (reply.status == 1) reply = Request(op::LoadAndIndex, table, 0), reply = Request(op::Access, table, field);
    bool built = false;
    if (reply.status == 17) {
        reply = Request(op::IndexField, table, field);
        built = reply.status == 0;
    }
    ok = reply.status == 0;
    return built;
}

// The key of the last record in key order (0 for none).
int32_t LastKey(int32_t table, size_t recordBytes) {
    const HostRepoReply reply = Request(op::Access, table, 0);
    if (reply.status != 0 || reply.count <= 0 || !reply.block || !reply.records) return 0;
    const size_t last = static_cast<size_t>(reply.count - 1);
    int32_t key = 0;
    if (GlobalSize(reply.block) >= (last + 1) * 4) {
        const auto* index = static_cast<const uint8_t*>(GlobalLock(reply.block));
        const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
        const int32_t slot = bytes::load_i32(index, last * 4);
        if (slot >= 0 && (static_cast<size_t>(slot) + 1) * recordBytes <= GlobalSize(reply.records))
            key = bytes::load_i32(records, static_cast<size_t>(slot) * recordBytes);
        GlobalUnlock(reply.records);
        GlobalUnlock(reply.block);
    }
    return key;
}

// The records FindAll gives for the key (copies; none when there is none).
std::vector<std::vector<uint8_t>> FindAll(int32_t table, int32_t field, const void* key, size_t recordBytes) {
    std::vector<std::vector<uint8_t>> out;
    const HostRepoReply reply = Request(op::FindAll, table, field, key);
    if (reply.status != 0 || !reply.block) return out;
    const auto* found = static_cast<const uint8_t*>(GlobalLock(reply.block));
    const size_t room = GlobalSize(reply.block) / recordBytes;
    for (size_t i = 0; found && i < static_cast<size_t>(reply.count) && i < room; ++i)
        out.emplace_back(found + i * recordBytes, found + (i + 1) * recordBytes);
    GlobalUnlock(reply.block);
    GlobalFree(reply.block);
    return out;
}

std::string Trimmed(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    text = text.substr(first);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool SameTextIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// A name as the tables hold it: 35 characters filled with blanks, then a zero byte.
std::vector<uint8_t> NameKey(const std::string& name) {
    std::vector<uint8_t> key(kNameChars + 1, 0);
    bytes::store_padded(key.data(), 0, kNameChars + 1, name.substr(0, kNameChars));
    return key;
}

int32_t AddChoice(int32_t& nextChoiceKey, const std::vector<uint8_t>& name, int32_t decisionKey, float percent,
                  uint8_t outcome) {
    std::vector<uint8_t> record(kChoiceBytes, 0);
    bytes::store_i32(record.data(), 0, nextChoiceKey);
    std::memcpy(record.data() + kNameAt, name.data(), name.size());
    bytes::store_i32(record.data(), kChoiceDecisionAt, decisionKey);
    bytes::store_f32(record.data(), kChoicePercentAt, percent);
    record[kChoiceOutcomeAt] = outcome;
    const int32_t status = Request(op::Add, kChoiceTable, 0, record.data()).status;
    if (status == 0) ++nextChoiceKey;
    return status;
}

void UpdateChoice(std::vector<uint8_t> record, const std::vector<uint8_t>& name, float percent) {
    std::memcpy(record.data() + kNameAt, name.data(), name.size());
    bytes::store_f32(record.data(), kChoicePercentAt, percent);
    Request(op::Update, kChoiceTable, 0, record.data());
}

float PercentOf(const SourceValue& value) {
    if (!value.bytes || value.bytes->size() < 4) return 0;
    if (value.type == kSourceInteger || value.type == kSourceInteger32)
        return static_cast<float>(bytes::load_i32(value.bytes->data(), 0));
    if (value.type == kSourceDecimal || value.type == kSourceEngineFloat) return bytes::load_f32(value.bytes->data(), 0);
    return static_cast<float>(std::atof(value.text().c_str()));
}

}  // namespace

int32_t WriteChoices(CImportSource& source, const std::vector<MappingPair>& pairs) {
    const std::vector<const DestinationField*> offered = OfferedFields(kChoicesDestination);
    bool choicesReady = false;
    bool decisionsReady = false;
    const bool builtChoices = EnsureIndex(kChoiceTable, 2, choicesReady);
    const bool builtDecisions = EnsureIndex(kDecisionTable, 1, decisionsReady);
    const bool tablesReady = choicesReady && decisionsReady;
    int32_t nextChoiceKey = LastKey(kChoiceTable, kChoiceBytes) + 1;
    const bool positioned = tablesReady && source.FirstRecord();
    for (bool row = positioned; row; row = source.NextRecord() != 0) {
        std::string decisionName;
        std::string choiceName;
        float percent = 0;
        uint8_t outcome = kMultipleOutcome;
        bool twoWay = false;
        bool complete = true;
        for (const MappingPair& pair : pairs) {
            if (pair.offeredField < 0 || pair.offeredField >= static_cast<int32_t>(offered.size())) continue;
            SourceValue value;
            value.bytes = source.GetFieldValue(pair.sourceField);
            value.type = source.Fields()[static_cast<size_t>(pair.sourceField)].type;
            source.TakeErrorText();
            switch (offered[static_cast<size_t>(pair.offeredField)]->role) {
                case kRoleType:
                    twoWay = SameTextIgnoringCase(Trimmed(value.text()), "Binary");
                    if (twoWay) {
                        // The answer of a two-way choice stands two source fields before its type.
                        SourceValue answer;
                        answer.bytes = source.GetFieldValue(pair.sourceField - 2);
                        answer.type = pair.sourceField >= 2 ? source.Fields()[static_cast<size_t>(pair.sourceField - 2)].type : 0;
                        source.TakeErrorText();
                        const std::string said = answer.type == kSourceYesNo ? ValueAsText(answer) : Trimmed(answer.text());
                        outcome = SameTextIgnoringCase(said, "Yes") ? 1 : 0;
                    } else {
                        outcome = kMultipleOutcome;
                    }
                    break;
                case kRoleDecisionName:
                    decisionName = Trimmed(value.text());
                    if (decisionName.empty()) complete = false;
                    break;
                case kRoleChoiceName: choiceName = Trimmed(value.text()); break;
                case kRolePercent: percent = PercentOf(value); break;
                default: break;
            }
            if (!complete) break;
        }
        if (!complete || decisionName.empty() || choiceName.empty()) continue;
        const std::vector<uint8_t> decisionKeyText = NameKey(decisionName);
        const std::vector<uint8_t> choiceKeyText = NameKey(choiceName);
        const auto decisions = FindAll(kDecisionTable, 1, decisionKeyText.data(), kDecisionBytes);
        if (decisions.empty()) {
            std::vector<uint8_t> decision(kDecisionBytes, 0);
            const int32_t key = LastKey(kDecisionTable, kDecisionBytes) + 1;
            bytes::store_i32(decision.data(), 0, key);
            std::memcpy(decision.data() + kNameAt, decisionKeyText.data(), decisionKeyText.size());
            decision[kDecisionKindAt] = twoWay ? kTwoWay : kMultiple;
            if (Request(op::Add, kDecisionTable, 0, decision.data()).status != 0) continue;
            if (AddChoice(nextChoiceKey, choiceKeyText, key, percent, outcome) != 0 || !twoWay) continue;
            const bool yes = outcome == 1;
            const std::string first = choiceName;
            const char* other = yes ? (first == "No" ? "False" : "No") : (first == "Yes" ? "True" : "Yes");
            AddChoice(nextChoiceKey, NameKey(other), key, 0, yes ? 0 : 1);
            continue;
        }
        const int32_t key = bytes::load_i32(decisions.front().data(), 0);
        const uint8_t kind = decisions.front()[kDecisionKindAt];
        if (kind != kMultiple && kind != kTwoWay) continue;
        const auto choices = FindAll(kChoiceTable, 2, &key, kChoiceBytes);
        const std::vector<uint8_t>* match = nullptr;
        for (const auto& c : choices) {
            const bool same = kind == kTwoWay ? c[kChoiceOutcomeAt] == outcome
                                              : std::memcmp(c.data() + kNameAt, choiceKeyText.data(), kNameChars) == 0;
            if (same) {
                match = &c;
                break;
            }
        }
        if (match) {
            UpdateChoice(*match, choiceKeyText, percent);
        } else if (kind == kMultiple) {
            AddChoice(nextChoiceKey, choiceKeyText, key, percent, kMultipleOutcome);
        }
    }
    source.TakeErrorText();
    if (builtChoices) Request(op::DropIndex, kChoiceTable, 2);
    if (builtDecisions) Request(op::DropIndex, kDecisionTable, 1);
    if (tablesReady) {
        Request(op::WriteBack, kChoiceTable, 0);
        Request(op::WriteBack, kDecisionTable, 0);
    }
    source.Close();
    return positioned ? 1 : 0;
}
