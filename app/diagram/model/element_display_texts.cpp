// Element display texts: each accessor finds one record (operation 301), copies the field it shows,
// trims it to its width and appends suffix and class parts. Missing records give the accessor's
// default; repository statuses are not shown here.
#include "app/diagram/model/element_display_texts.h"
#include "app/diagram/model/connector_rules.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"

#include "app/base/typed_value_text.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/padded_texts.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "platform/win32/strings.h"
#include "shared/records/element_durations.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace de = diagram_element;

namespace {

// Field offsets of the records read here.
namespace el15 {
// An index field number, not an offset like its neighbours: element records are searched on field
// 1, the other tables here on field 0.
constexpr int32_t kKeyIndex = 1;
constexpr int32_t kName = 12, kNameWidth = 235;
constexpr int32_t kSuffix = 248;
// These hold keys, not texts: the division and both units lead to kUnitTable, the two resources to
// kResourceTable.
constexpr int32_t kDivision = 251, kResource = 255, kUnit3 = 259, kUnit2 = 555, kResource2 = 412;
constexpr int32_t kDuration = 263, kDurationUnit = 267, kProcess = 273, kAbbreviation = 277;
constexpr int32_t kKind = 350, kSecondDuration = 360, kSecondUnit = 364, kReferenced = 384;
constexpr int32_t kDesignType = 487, kDesignOwner = 488, kInstanceKind = 496, kChooseCount = 497;
constexpr int32_t kInstanceCount = 505, kAutomatic = 509, kChooseMode = 510;
}  // namespace el15
namespace phi16 {
// Offsets in table 16. kType is a key into kPhiTypeTable, and kClass is a single character.
constexpr int32_t kName = 8, kSuffix = 44, kClass = 47, kAbbreviation = 49, kType = 70;
}
constexpr int32_t kPhiTypeTable = 11, kUnitTable = 2, kResourceTable = 3, kTextTable = 47, kLinkTable = 17;

// Each text accessor owns one member, so results of different accessors can stand side by side in
// one expression. Keep assumes that each member has 300 characters.
struct DisplayTextBuffers {
    char name[300], nameOrUnit[300], abbreviation[300], referenced[300], duration[300], secondDuration[300];
    char division[300], unit2[300], unit3[300], resource[300], resource2[300], unitName[300], resourceName[300];
    char roleOwner[300], roleAbbreviation[300], choose[300];
    char phiName[300], phiAbbreviation[300], phiType[300], phiDivision[300], label[300], lag[300];
};

// The buffers live as long as the program, so a returned pointer stays valid, but its text changes
// with the next call of the same accessor. Nothing here locks them against use from several
// threads.
DisplayTextBuffers& TextBuffers() {
    static DisplayTextBuffers buffers;
    return buffers;
}

// A copy of the record with the key on the index field; empty when it is missing.
std::vector<uint8_t> FindDisplayRecord(int32_t table, int32_t field, int32_t key) {
    // Callers get their own copy and have no block to free. A failed request and a missing record
    // look the same to them: an empty vector.
    std::vector<uint8_t> copy;
    RepoReply found = RunRepoRequest(repo_op::FindAll, table, 0, field, &key);
    // A reply with an error status may still carry a block, which has to be freed before leaving.
    if (found.status != 0 || !found.block) {
        if (found.block) GlobalFree(found.block);
        return copy;
    }
    if (auto* p = static_cast<const uint8_t*>(GlobalLock(found.block))) {
        // GlobalSize can report more than was asked for at allocation, so the size of the copy is
        // an upper bound and not the exact record length.
        copy.assign(p, p + GlobalSize(found.block));
        GlobalUnlock(found.block);
    }
    GlobalFree(found.block);
    return copy;
}

// Id 0 stands for no object and is answered without a repository request.
std::vector<uint8_t> ElementRecordOf(int32_t objectId) {
    return objectId == 0 ? std::vector<uint8_t>{} : FindDisplayRecord(15, el15::kKeyIndex, objectId);
}

// The text at the offset of a record, trimmed to `width`.
std::string FieldText(const std::vector<uint8_t>& r, int32_t offset, int32_t width) {
    // An offset beyond the end gives an empty text, and a field cut off by the end is copied as
    // far as it goes: offset 12 in a record of 30 bytes leaves at most 18.
    if (r.size() < static_cast<size_t>(offset)) return {};
    const size_t n = std::min<size_t>(static_cast<size_t>(width), r.size() - static_cast<size_t>(offset));
    // The extra zero byte ends the text when the field is filled to its full width.
    std::vector<char> text(n + 1, 0);
    std::memcpy(text.data(), r.data() + offset, n);
    TrimName(text.data(), width);
    return text.data();
}

// Gives 0 when the four bytes do not fit. An empty vector is covered too, so accessors may pass a
// missing record straight in.
int32_t FieldInt(const std::vector<uint8_t>& r, int32_t offset) {
    return r.size() >= static_cast<size_t>(offset) + 4 ? bytes::load_i32(r.data(), static_cast<size_t>(offset)) : 0;
}

// Same rule as FieldInt for a single byte: 0 when the record is too short or missing.
uint8_t FieldByte(const std::vector<uint8_t>& r, int32_t offset) {
    return r.size() > static_cast<size_t>(offset) ? r[static_cast<size_t>(offset)] : 0;
}

// Copies at most 299 characters and a closing zero, cutting longer texts. The target must have
// room for 300, which also holds for the buffers that callers hand to GetShapeDisplayText and
// GetStatusFieldText.
const char* Keep(char* buffer, const std::string& text) {
    lstrcpynA(buffer, text.c_str(), 300);
    return buffer;
}

// An empty suffix and "00" both mean none. "Order" with "02" becomes "Order 02", with "00" it
// stays "Order".
std::string WithSuffix(std::string text, const std::string& suffix) {
    if (!suffix.empty() && suffix != "00") text += " " + suffix;
    return text;
}

// Units and resources share this layout, a name of 35 characters at offset 4, so one function
// serves both tables. Key 0 means nothing is assigned.
std::string NamedRecordText(int32_t table, int32_t key) {
    if (key == 0) return {};
    const std::vector<uint8_t> r = FindDisplayRecord(table, 0, key);
    return r.empty() ? std::string{} : FieldText(r, 4, 35);
}

// The words are string resources that follow each other from 1539, so unit 2 loads 1541. The
// buffer starts zeroed, and an absent resource gives an empty word.
std::string UnitWord(uint8_t unit) {
    char word[16] = {};
    LoadStringA(GetModuleHandleA(nullptr), 1539u + unit, word, 15);
    return word;
}

// The duration an element carries: a decision's or a choice's percentages are none of it, and an
// annotation has none to show.
std::string DurationTextAt(int32_t objectId, int32_t valueOffset, int32_t unitOffset) {
    namespace el = records::element_record;
    const std::vector<uint8_t> r = ElementRecordOf(objectId);
    const uint8_t kind = r.empty() ? 0 : FieldByte(r, el15::kKind);
    if (r.empty() || kind == 5 || el::DurationsOfKind(kind) == el::CarriedDurations::None) return {};
    // A kind that carries a duration without storing it keeps these zero bytes, so it shows a zero
    // value with its unit instead of whatever the record holds there.
    uint8_t value[4] = {};
    if (el::DurationsOfKind(kind) == el::CarriedDurations::Stored) std::memcpy(value, r.data() + valueOffset, sizeof value);
    char number[300] = {};
    FormatTypedValue(2, value, number, 100);
    return std::string(number) + " " + UnitWord(FieldByte(r, unitOffset));
}

// Takes two lookups: the element first, then the unit whose key stands at the given offset. If
// either is missing the text is empty.
const char* UnitNameAt(char* buffer, int32_t objectId, int32_t offset) {
    const std::vector<uint8_t> r = ElementRecordOf(objectId);
    return Keep(buffer, r.empty() ? std::string{} : NamedRecordText(kUnitTable, FieldInt(r, offset)));
}

// The same two steps as UnitNameAt, but the key leads to the resource table.
const char* ResourceNameAt(char* buffer, int32_t objectId, int32_t offset) {
    const std::vector<uint8_t> r = ElementRecordOf(objectId);
    return Keep(buffer, r.empty() ? std::string{} : NamedRecordText(kResourceTable, FieldInt(r, offset)));
}

// The colour is the number at offset 57 of the unit record. -1 means that the element or the unit
// was not found, so callers must test for it before using the result as a colour.
int32_t UnitColourAt(int32_t objectId, int32_t offset) {
    const std::vector<uint8_t> r = ElementRecordOf(objectId);
    if (r.empty()) return -1;
    const int32_t key = FieldInt(r, offset);
    const std::vector<uint8_t> unit = FindDisplayRecord(kUnitTable, 0, key);
    return unit.empty() ? -1 : FieldInt(unit, 57);
}

// The referenced process's record, its open copy first; empty when either record is missing.
std::vector<uint8_t> SubprocessRecordOf(int32_t objectId) {
    const std::vector<uint8_t> r = ElementRecordOf(objectId);
    if (r.empty()) return {};
    const int32_t processId = FieldInt(r, el15::kProcess);
    // The buffer has the full process record size, so the fixed offsets read by the callers, up to
    // 694, depend on kProcessRecordSize staying above them.
    std::vector<uint8_t> record(kProcessRecordSize, 0);
    // Both readers report success with 0. The second one runs only if the first fails, and then
    // fills the same buffer.
    if (processId != 0 && (ReadOpenProcessRecord(processId, record.data()) == 0 ||
                           ReadProcessRecord(processId, record.data()) == 0))
        return record;
    return {};
}

// Links are found by the connector's object id on field 0; id 0 gives an empty record without a
// request.
std::vector<uint8_t> LinkRecordOf(int32_t objectId) {
    return objectId == 0 ? std::vector<uint8_t>{} : FindDisplayRecord(kLinkTable, 0, objectId);
}

// A choice value: the whole number when it has no fraction, else five significant digits.
std::string ChoiceValueText(float f) {
    char text[64];
    // 12.0 equals its whole part and prints as "12"; 12.5 does not and prints as "12.5", and
    // 33.33333 is shortened to "33.333".
    const double whole = std::trunc(static_cast<double>(f));
    if (whole >= f) std::snprintf(text, sizeof text, "%d", static_cast<int>(whole));
    else std::snprintf(text, sizeof text, "%.5g", static_cast<double>(f));
    return text;
}

// The source shape of the shape's first incoming connector; -1 when it has none.
int32_t FirstIncomingSource(const uint8_t* shape) {
    // Passing false asks for incoming connectors; GetShapeFirstLinkId passes true for the outgoing
    // ones.
    const std::vector<int32_t> incoming = ShapeConnectors(shape, false, 1);
    return incoming.empty() ? -1 : FindConnectorSource(incoming.front());
}

// The choice value shown for code 2: empty without incoming connector or when the source decision
// shows no percentages.
std::string ChoiceCodeText(const uint8_t* element, bool fraction) {
    // Goes from the choice back through its first incoming connector to the decision, because the
    // flag that hides percentages belongs to the decision and the value to the choice.
    const int32_t source = FirstIncomingSource(element);
    if (source < 0) return {};
    int32_t sourceObject = 0;
    {
        // The array is held just long enough to copy the object id, so it is released before the
        // getters below run.
        ElementArray array;
        if (array.valid(source)) sourceObject = ElementObjectId(array.at(source));
    }
    if (GetElementFollowFlag(sourceObject) != 0) return {};
    float f = 0.0f;
    GetElementElapsedDuration(ElementObjectId(element), &f);
    // The diagram asks for the fraction and the status field does not: 12.7 gives "12.7" for the
    // first and "12" for the second.
    if (fraction) return ChoiceValueText(f);
    return std::to_string(static_cast<int>(std::trunc(f)));
}

std::string ChoiceElementName(int32_t objectId) {
    if (objectId == 0) return {};
    char name[300] = {};
    if (GetElementNameAndDefinitionKey(objectId, name) == 0 && name[0] == 0) return {};
    // The name is ended at 236 characters before TrimName brings it down to the 35 shown.
    name[236] = 0;
    TrimName(name, 35);
    return name;
}

// A header that cannot be read counts as not set, so GetShapeDisplayText then falls back to the
// element's own name.
bool ProcessHeaderKindSet() {
    uint8_t header[kProcessHeaderSize] = {};
    return ReadCurrentProcessHeader(header) == 0 && header[240] != 0;
}

// The buffer starts empty, so if GetSubprocessName writes nothing the result is an empty text.
std::string SubprocessNameText(int32_t objectId) {
    char text[300] = {};
    GetSubprocessName(objectId, text);
    return text;
}

// Number text of a decision branch value, localised with two decimals.
std::string BranchValueText(float f) {
    const double whole = std::trunc(static_cast<double>(f));
    char neutral[64];
    if (whole >= f) std::snprintf(neutral, sizeof neutral, "%d", static_cast<int>(whole));
    else std::snprintf(neutral, sizeof neutral, "%.5g", static_cast<double>(f));
    char text[300] = {};
    // The value is first cut to five significant digits and read back, so the localised text is
    // made from the shortened number: 33.33333 goes in as 33.333 and is then formatted with two
    // decimals.
    FormatNumberText(std::atof(neutral), 2, text);
    return text;
}

}  // namespace

// ---- Process elements ----

const char* GetElementNameText(int32_t objectId) {
    // A missing record gives one blank, while kind 5 gives an empty text, so callers can tell the
    // two apart. Others get the name with its suffix.
    char* b = TextBuffers().name;
    const std::vector<uint8_t> r = ElementRecordOf(objectId);
    if (r.empty()) return Keep(b, " ");
    if (FieldByte(r, el15::kKind) == 5) return Keep(b, "");
    return Keep(b, WithSuffix(FieldText(r, el15::kName, el15::kNameWidth), FieldText(r, el15::kSuffix, 2)));
}

// Differs from GetElementNameText in kind 5 alone, which shows the name of the unit in its
// division field.
const char* GetElementNameOrUnit(int32_t objectId) {
    char* b = TextBuffers().nameOrUnit;
    const std::vector<uint8_t> r = ElementRecordOf(objectId);
    if (r.empty()) return Keep(b, " ");
    if (FieldByte(r, el15::kKind) == 5) return Keep(b, NamedRecordText(kUnitTable, FieldInt(r, el15::kDivision)));
    return Keep(b, WithSuffix(FieldText(r, el15::kName, el15::kNameWidth), FieldText(r, el15::kSuffix, 2)));
}

// Kinds 4 and 19 take their text from GetElementProcessText; other kinds use their own field of 8
// characters. A missing record gives 35 blanks here, not the single blank of the name accessors.
const char* GetElementAbbreviation(int32_t objectId) {
    char* b = TextBuffers().abbreviation;
    const std::vector<uint8_t> r = ElementRecordOf(objectId);
    if (r.empty()) return Keep(b, std::string(35, ' '));
    const uint8_t kind = FieldByte(r, el15::kKind);
    if (kind == 4 || kind == 19) {
        char text[300] = {};
        GetElementProcessText(objectId, text);
        return Keep(b, text);
    }
    return Keep(b, FieldText(r, el15::kAbbreviation, 8));
}

const char* GetReferencedElementName(int32_t objectId) {
    char* b = TextBuffers().referenced;
    const std::vector<uint8_t> r = ElementRecordOf(objectId);
    // The empty record is passed on when the element itself is missing, so one test below covers
    // both cases. A reference of 0 ends there as well, because ElementRecordOf gives nothing for
    // it.
    const std::vector<uint8_t> other = r.empty() ? r : ElementRecordOf(FieldInt(r, el15::kReferenced));
    if (other.empty()) return Keep(b, "");
    // The referenced name is cut to 35 characters, although the field is 235 wide and
    // GetElementNameText shows all of it.
    return Keep(b, WithSuffix(FieldText(other, el15::kName, 35), FieldText(other, el15::kSuffix, 2)));
}

// The value and its unit come from different offsets and must stay paired: kDuration with
// kDurationUnit here, kSecondDuration with kSecondUnit in the next accessor.
const char* GetElementDurationText(int32_t objectId) {
    return Keep(TextBuffers().duration, DurationTextAt(objectId, el15::kDuration, el15::kDurationUnit));
}

const char* GetElementSecondDurationText(int32_t objectId) {
    return Keep(TextBuffers().secondDuration, DurationTextAt(objectId, el15::kSecondDuration, el15::kSecondUnit));
}

const char* GetElementDivisionName(int32_t objectId) { return UnitNameAt(TextBuffers().division, objectId, el15::kDivision); }
const char* GetElementUnitName2(int32_t objectId) { return UnitNameAt(TextBuffers().unit2, objectId, el15::kUnit2); }
const char* GetElementUnitName3(int32_t objectId) { return UnitNameAt(TextBuffers().unit3, objectId, el15::kUnit3); }
const char* GetElementResourceName(int32_t objectId) {
    return ResourceNameAt(TextBuffers().resource, objectId, el15::kResource);
}
const char* GetElementResourceName2(int32_t objectId) {
    return ResourceNameAt(TextBuffers().resource2, objectId, el15::kResource2);
}
// Takes the unit's own key and so needs one lookup, unlike the accessors above that start from an
// element.
const char* GetUnitName(int32_t unitKey) { return Keep(TextBuffers().unitName, NamedRecordText(kUnitTable, unitKey)); }
const char* GetResourceName(int32_t resourceKey) {
    return Keep(TextBuffers().resourceName, NamedRecordText(kResourceTable, resourceKey));
}

const char* GetRoleOwnerName(int32_t objectId) {
    char* b = TextBuffers().roleOwner;
    const std::vector<uint8_t> r = ElementRecordOf(objectId);
    // The owner fields are read for kind 14 only; other kinds and missing records give an empty
    // text.
    if (r.empty() || FieldByte(r, el15::kKind) != 14) return Keep(b, "");
    char text[300] = {};
    GetDesignOwnerName(FieldByte(r, el15::kDesignType), FieldInt(r, el15::kDesignOwner), text);
    TrimName(text, 35);
    return Keep(b, text);
}

const char* GetRoleAbbreviation(int32_t objectId) {
    char* b = TextBuffers().roleAbbreviation;
    const std::vector<uint8_t> r = ElementRecordOf(objectId);
    if (r.empty() || FieldByte(r, el15::kKind) != 14) return Keep(b, "");
    char text[300] = {};
    // The type byte is read as signed, so 3 loads string 1503 and 255 counts as -1 and loads 1499.
    LoadStringA(GetModuleHandleA(nullptr), 1500u + static_cast<int8_t>(FieldByte(r, el15::kDesignType)), text, 31);
    TrimName(text, 35);
    return Keep(b, text);
}

const char* GetChooseText(int32_t objectId) {
    char* b = TextBuffers().choose;
    const std::vector<uint8_t> r = ElementRecordOf(objectId);
    // A unit in the kUnit3 field suppresses the text altogether.
    if (r.empty() || FieldInt(r, el15::kUnit3) != 0) return Keep(b, "");
    const uint8_t mode = FieldByte(r, el15::kChooseMode);
    if (mode > 2) return Keep(b, "Choose ");
    // Mode 0 shows 1, mode 2 the stored count and mode 1 shows 0. Modes above 2 have already left
    // with the bare word. The number is padded to three places, so the text keeps its length up to
    // 999.
    const int32_t n = mode == 0 ? 1 : (mode == 2 ? FieldInt(r, el15::kChooseCount) : 0);
    char text[40];
    std::snprintf(text, sizeof text, "Choose %3d", static_cast<int>(n));
    return Keep(b, text);
}

// This getter and the next three read from an empty vector when the record is missing and return
// 0, so a missing element cannot be told from a stored 0.
int32_t GetElementInstanceCount(int32_t objectId) { return FieldInt(ElementRecordOf(objectId), el15::kInstanceCount); }
int32_t GetElementChooseCount(int32_t objectId) { return FieldInt(ElementRecordOf(objectId), el15::kChooseCount); }
int32_t GetElementAutomatic(int32_t objectId) { return FieldByte(ElementRecordOf(objectId), el15::kAutomatic); }
int32_t GetElementInstanceKind(int32_t objectId) { return FieldByte(ElementRecordOf(objectId), el15::kInstanceKind); }
// The three unit values are colours looked up by UnitColourAt, with -1 for a missing element or
// unit.
int32_t GetUnitValue1(int32_t objectId) { return UnitColourAt(objectId, el15::kDivision); }
int32_t GetUnitValue2(int32_t objectId) { return UnitColourAt(objectId, el15::kUnit2); }
int32_t GetUnitValue3(int32_t objectId) { return UnitColourAt(objectId, el15::kUnit3); }

int32_t GetSubprocessDiagramKind(int32_t objectId) {
    const std::vector<uint8_t> r = SubprocessRecordOf(objectId);
    // 0x20 is the blank character, returned when the process cannot be read.
    // GetSubprocessExceptionProcess uses the same default, but GetSubprocessDialogProcess returns
    // 0.
    return r.empty() ? 0x20 : r[628];
}
int32_t GetSubprocessDialogProcess(int32_t objectId) {
    const std::vector<uint8_t> r = SubprocessRecordOf(objectId);
    return r.empty() ? 0 : r[640];
}
int32_t GetSubprocessExceptionProcess(int32_t objectId) {
    const std::vector<uint8_t> r = SubprocessRecordOf(objectId);
    return r.empty() ? 0x20 : r[694];
}

// ---- Phi uses ----

const char* GetPhiNameText(int32_t objectId) {
    char* b = TextBuffers().phiName;
    const std::vector<uint8_t> r = objectId ? FindDisplayRecord(16, 0, objectId) : std::vector<uint8_t>{};
    if (r.empty()) return Keep(b, " ");
    std::string text = WithSuffix(FieldText(r, phi16::kName, 35), FieldText(r, phi16::kSuffix, 2));
    const char cls = static_cast<char>(FieldByte(r, phi16::kClass));
    // Both '0' and a zero byte mean no class. Name "Order", suffix "02" and class '3' give "Order
    // 02 C3".
    if (cls != '0' && cls != 0) text += std::string(" C") + cls;
    return Keep(b, text);
}

const char* GetPhiAbbreviationText(int32_t objectId) {
    char* b = TextBuffers().phiAbbreviation;
    const std::vector<uint8_t> r = objectId ? FindDisplayRecord(16, 0, objectId) : std::vector<uint8_t>{};
    if (r.empty()) return Keep(b, " ");
    std::string text = FieldText(r, phi16::kAbbreviation, 8);
    // Without an abbreviation neither suffix nor class is added, so the text stays empty and no
    // lone suffix appears.
    if (!text.empty()) {
        text = WithSuffix(text, FieldText(r, phi16::kSuffix, 2));
        const char cls = static_cast<char>(FieldByte(r, phi16::kClass));
        if (cls != '0') text += std::string(" C") + cls;
    }
    return Keep(b, text);
}

const char* GetPhiTypeName(int32_t objectId) {
    char* b = TextBuffers().phiType;
    const std::vector<uint8_t> r = objectId ? FindDisplayRecord(16, 0, objectId) : std::vector<uint8_t>{};
    if (r.empty()) return Keep(b, " ");
    // The use record holds the key of its type, so the name takes a second lookup. A failure in
    // either gives one blank.
    const std::vector<uint8_t> type = FindDisplayRecord(kPhiTypeTable, 0, FieldInt(r, phi16::kType));
    return Keep(b, type.empty() ? std::string(" ") : FieldText(type, 4, 35));
}

// The key works both ways: it brings in the id of the use and takes out the 16-bit number at
// offset 45 of its type record. When the use is not found it keeps its old value; when the type is
// missing it becomes 0. Both cases return -1.
int32_t GetPhiTypeColour(int32_t* key) {
    if (!key) return -1;
    const std::vector<uint8_t> r = *key ? FindDisplayRecord(16, 0, *key) : std::vector<uint8_t>{};
    if (r.empty()) return -1;
    const std::vector<uint8_t> type = FindDisplayRecord(kPhiTypeTable, 0, FieldInt(r, phi16::kType));
    // 47 is the end of the last field read: the colour takes bytes 41 to 44 and the number bytes
    // 45 and 46.
    if (type.empty() || type.size() < 47) {
        *key = 0;
        return -1;
    }
    *key = bytes::load_u16(type.data(), 45);
    return FieldInt(type, 41);
}

// Expects an index into the element array, not an object id as its neighbours do, because the text
// key is kept in the element and not in the use record.
const char* GetPhiDivisionText(int32_t elementIndex) {
    char* b = TextBuffers().phiDivision;
    int32_t textKey = 0;
    {
        ElementArray array;
        if (!array.valid(elementIndex)) return Keep(b, " ");
        textKey = ElementInt(array.at(elementIndex), de::kTextKey);
    }
    const std::vector<uint8_t> r = textKey ? FindDisplayRecord(kTextTable, 0, textKey) : std::vector<uint8_t>{};
    return Keep(b, r.empty() ? std::string(" ") : FieldText(r, 4, 35));
}

// ---- Connectors ----

const char* GetConnectorLabelText(int32_t objectId) {
    char* b = TextBuffers().label;
    const std::vector<uint8_t> link = LinkRecordOf(objectId);
    // FieldInt gives 0 for an empty link, so this is harmless before the test for a missing one. A
    // branch key of 0 means the connector has no label.
    const int32_t branch = FieldInt(link, 64);
    if (link.empty() || branch == 0) return Keep(b, " ");
    const std::vector<uint8_t> r = FindDisplayRecord(kTextTable, 0, branch);
    return Keep(b, r.empty() ? std::string(" ") : FieldText(r, 4, 35));
}

int32_t GetLinkLineType(int32_t objectId) { return FieldByte(LinkRecordOf(objectId), 40); }
int32_t GetLinkMarkByte(int32_t objectId) { return FieldByte(LinkRecordOf(objectId), 120); }

int32_t GetLinkCode(int32_t objectId) {
    const std::vector<uint8_t> link = LinkRecordOf(objectId);
    if (link.empty()) return 0;
    const int32_t code = FieldInt(link, 43);
    char name[300] = {};
    // A code counts only if GetTable6NameByCode returns nonzero for it; otherwise the link is
    // reported as having none. The name itself is not used.
    return GetTable6NameByCode(3, code, name) != 0 ? code : 0;
}

int32_t GetShapeFirstLinkId(int32_t shapeIndex) {
    std::vector<uint8_t> shape;
    {
        ElementArray array;
        if (!array.isElement(shapeIndex)) return 0;
        // The shape is copied out so that the array can be released before ShapeConnectors runs.
        shape.assign(array.at(shapeIndex), array.at(shapeIndex) + de::kBytes);
    }
    // Passes over connectors that have no object id, since those have no link record to look up.
    auto firstWithObject = [](const std::vector<int32_t>& list) {
        ElementArray array;
        for (int32_t c : list)
            if (array.valid(c) && ElementObjectId(array.at(c)) != 0) return ElementObjectId(array.at(c));
        return 0;
    };
    // Outgoing connectors win; incoming ones are tried only when no outgoing one has an object id.
    // 0 means neither list has any.
    if (int32_t id = firstWithObject(ShapeConnectors(shape.data(), true, 1))) return id;
    return firstWithObject(ShapeConnectors(shape.data(), false, 1));
}

const char* GetShapeLagText(int32_t shapeIndex) {
    char* b = TextBuffers().lag;
    const std::vector<uint8_t> link = LinkRecordOf(GetShapeFirstLinkId(shapeIndex));
    if (link.empty()) return Keep(b, "");
    char number[300] = {};
    // The lag value takes four bytes from offset 35, directly followed by its unit at 39.
    FormatTypedValue(2, link.data() + 35, number, 100);
    return Keep(b, std::string(number) + " " + UnitWord(FieldByte(link, 39)));
}

// ---- Display-field codes ----

int32_t GetShapeDisplayText(const uint8_t* element, int32_t position, int32_t code, int32_t index, char* text1,
                            char* text2) {
    // Chooses the text by field code first and element kind second. The result is 10 except for
    // decisions, kind 8, which return their mode. text2 is filled only for a decision that shows
    // both branches; otherwise it stays empty. Both buffers need 300 characters.
    if (!element || !text1 || !text2) return 10;
    text1[0] = 0;
    text2[0] = 0;
    const uint8_t kind = element[de::kKind];
    const int32_t id = ElementObjectId(element);
    std::string t1;
    int32_t result = 10;
    if (kind == 8) result = GetDecisionMode(index, 0);
    switch (code) {
    case 1:
        if (kind == 4) t1 = ProcessHeaderKindSet() ? SubprocessNameText(id) : GetElementNameText(id);
        else if (IsPhiLikeKind(kind)) t1 = GetPhiNameText(id);
        else if (kind == 10) t1 = GetElementAbbreviation(id);
        else if (kind == 12) t1 = ChoiceElementName(id);
        else if (kind == 14) t1 = GetRoleOwnerName(id);
        else t1 = GetElementNameText(id);
        break;
    case 2:
        if (kind == 6) t1 = GetPhiAbbreviationText(id);
        else if (kind == 8) t1 = GetReferencedElementName(id);
        else if (kind == 10) t1 = GetElementNameText(id);
        else if (kind == 12) t1 = ChoiceCodeText(element, true);
        else if (kind == 14) t1 = GetRoleAbbreviation(id);
        else if (kind == 16) t1 = std::to_string(GetElementInstanceCount(id));
        else t1 = GetElementAbbreviation(id);
        break;
    case 3:
        if (kind == 3 || kind == 5) t1 = GetElementDurationText(id);
        else if (kind == 8 && position == 2 && result == 2) {
            // The branches are split over the two outputs: the right one goes to text2, the lower
            // one to text1.
            char right[300] = {}, lower[300] = {};
            int32_t rightKey = 0, lowerKey = 0;
            ReadDecisionBranches(id, right, &rightKey, lower, &lowerKey);
            // A set follow flag hides the percentages and leaves text2 empty, so only the lower
            // branch's text is shown.
            if (GetElementFollowFlag(id) != 0) {
                t1 = lower;
            } else {
                float first = 0.0f, second = 0.0f;
                // The first value belongs to the right branch and the second to the lower one.
                // With 60 and 40, "Yes" on the right gets the 60 and "No" below gets the 40.
                GetElementDurations(id, &first, &second);
                Keep(text2, std::string(right) + " " + BranchValueText(first));
                t1 = std::string(lower) + " " + BranchValueText(second);
            }
        } else t1 = GetElementResourceName(id);
        break;
    case 4:
        // The division of a phi is read through the element index; the other kinds in this case
        // use the object id.
        if (kind == 6) t1 = GetPhiDivisionText(index);
        else if (kind == 8) t1 = GetChooseText(id);
        else t1 = GetElementDivisionName(id);
        break;
    case 5:
        if (kind == 1 || kind == 4) {
            // Each duration is copied into a string as soon as it is fetched, and the two
            // accessors have separate buffers, so neither overwrites the other. The line break
            // puts them on two lines.
            t1 = "E  " + std::string(GetElementDurationText(id));
            t1 += "\n W  " + std::string(GetElementSecondDurationText(id));
        } else if (kind == 6) t1 = GetShapeLagText(index);
        else t1 = SubprocessNameText(id);
        break;
    case 6: t1 = GetPhiTypeName(id); break;
    // Codes and units run crosswise: code 7 shows the unit at kUnit3, code 8 the one at kUnit2.
    case 7: t1 = GetElementUnitName3(id); break;
    case 8: t1 = GetElementUnitName2(id); break;
    default: t1 = " "; break;
    }
    Keep(text1, t1);
    return result;
}

// Handles the fields whose status text differs from the diagram's and leaves the rest to
// GetShapeDisplayText. The text is emptied first, so a null element, a code outside 1 to 8 or an
// object id of 0 leaves an empty string.
void GetStatusFieldText(const uint8_t* element, int32_t code, int32_t index, char* text) {
    if (!text) return;
    text[0] = 0;
    if (!element || code < 1 || code > 8) return;
    const uint8_t kind = element[de::kKind];
    const int32_t id = ElementObjectId(element);
    if (id == 0) return;
    std::string t;
    // Three cases differ from the diagram: a choice loses its fraction, a decision shows its
    // resource instead of its branches, and the two durations share one line.
    if (code == 2 && kind == 12) t = ChoiceCodeText(element, false);
    else if (code == 3 && kind == 8) t = GetElementResourceName(id);
    else if (code == 5 && (kind == 1 || kind == 4))
        t = "E " + std::string(GetElementDurationText(id)) + "/W " + GetElementSecondDurationText(id);
    else {
        // Position 1 keeps the call away from the two-branch case, which needs position 2, so the
        // second text carries nothing and is dropped.
        char t1[300] = {}, t2[300] = {};
        GetShapeDisplayText(element, 1, code, index, t1, t2);
        t = t1;
    }
    Keep(text, t);
}
