// CMModelElement and the OID counter of the process. The counter starts at the calendar time in
// seconds of the first element made and counts up by one per element; every OID read from a model
// file moves it past that OID, so an element made after a load never repeats one of the file's.
#include "libs/umlmodel/model_element.h"

#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_testing.h"

#include <cstdint>
#include <ctime>

namespace {

struct OidCounter {
    LONG next = 0;  // 0: not drawn from yet
    int64_t (*clock)() = nullptr;
};

OidCounter& Counter() {
    static OidCounter counter;
    return counter;
}

// The seconds of the clock as a positive 32-bit OID, also past 2038 (folded into 1 .. 2^31 - 1).
LONG SeedFrom(int64_t seconds) {
    constexpr int64_t kLargest = INT32_MAX;
    if (seconds >= 1 && seconds <= kLargest) return static_cast<LONG>(seconds);
    int64_t folded = seconds % kLargest;
    if (folded < 0) folded += kLargest;
    return static_cast<LONG>(folded + 1);
}

LONG Following(LONG oid) { return oid == INT32_MAX ? 1 : oid + 1; }

LONG DrawOid() {
    OidCounter& c = Counter();
    if (c.next == 0) c.next = SeedFrom(c.clock ? c.clock() : static_cast<int64_t>(std::time(nullptr)));
    const LONG oid = c.next;
    c.next = Following(oid);
    return oid;
}

struct ClassTypeName {
    int classType;
    const char* name;
};

constexpr ClassTypeName kClassTypeNames[] = {
    {1, "Class"},           {2, "Association"},
    {3, "Generalization"},  {4, "Category"},
    {5, "ScenarioObject"},  {6, "ClassDiagram"},
    {7, "ScenarioDiagram"}, {8, "Attribute"},
    {9, "Operation"},       {10, "Message"},
    {11, "UseCase"},        {12, "UseCaseDiagram"},
    {13, "Role"},           {14, "Parameter"},
    {15, "StateModel"},     {16, "State"},
    {17, "Activity"},       {18, "Decision"},
    {19, "Synchronization"}, {20, "SwimLane"},
    {21, "StateActivityDiagram"}, {22, "AbstractState"},
    {23, "Action"},         {25, "Transition"},
    {26, "ObjectFlow"},     {27, "ObjectInstance"},
    {28, "ComCategory"},    {29, "ComElement"},
    {30, "ComDiagram"},     {31, "ComDependency"},
};

}  // namespace

namespace umlmodel_detail {

void NoteOidRead(LONG oid) {
    OidCounter& c = Counter();
    if (c.next == 0) DrawOid();
    if (oid >= c.next) c.next = Following(oid);
}

int ReadCount(CArchive& ar) {
    int count = 0;
    ar >> count;
    if (count < 0) {
        ar.Fail(CArchiveException::generic);
        return 0;
    }
    return count;
}

void SerializeEmptyLists(CArchive& ar, int lists) {
    for (int i = 0; i < lists; ++i) {
        if (ar.IsStoring()) {
            ar << 0;
        } else if (ReadCount(ar) != 0) {
            ar.Fail(CArchiveException::generic);
        }
    }
}

}  // namespace umlmodel_detail

void UmlModelSetClockForTests(int64_t (*clock)()) { Counter().clock = clock; }

void umlmodel_detail::ResetOidCounter() { Counter() = OidCounter{}; }

IMPLEMENT_SERIAL(CMModelElement, CObject, 5)

CMModelElement::CMModelElement() : m_oid(DrawOid()) {}

CMModelElement::CMModelElement(CString name) : m_oid(DrawOid()), m_name(name) {}

CMModelElement::~CMModelElement() = default;

void CMModelElement::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_oid << m_name << m_stereoType << m_documentation;
    } else {
        ar >> m_oid >> m_name >> m_stereoType >> m_documentation;
        umlmodel_detail::NoteOidRead(m_oid);
    }
}

void CMModelElement::Dump(CDumpContext&) const {}

bool CMModelElement::IsEquale(const CMModelElement* other) const { return other && other->m_oid == m_oid; }

void CMModelElement::setName(CString name) {
    name.Trim();
    setStoredName(name);
}

void CMModelElement::setStoredName(CString name) {
    const CString before = m_name;
    m_name = name;
    nameChanged(before);
}

void CMModelElement::setStereoType(CString stereoType) {
    stereoType.Trim();
    m_stereoType = stereoType;
}

CString CMModelElement::getClassTypeByName() const {
    for (const ClassTypeName& entry : kClassTypeNames) {
        if (entry.classType == m_classType) return entry.name;
    }
    return "Event";
}
