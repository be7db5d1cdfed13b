// XMLObj: construction and destruction, its fields, section lists and the lookups in them.
#include "libs/processxml/xml_obj.h"

#include "libs/processxml/xml_notes.h"
#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_run.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Holds the state of one tree node and answers searches through its section lists, which are told
// apart by a kind number. Lookups by name or number go through FindList to the list itself, while
// a lookup by id scans the list's objects here. A changed name or record number of an indexed
// object raises one counter shared by all objects, by which the lists learn that their indexes are
// stale. Searches for the enclosing organisation or process climb the parent pointers, so the
// parent must be set before notes can be loaded or the parent's last id raised.
IMPLEMENT_DYNAMIC(XMLObj, CObject)

XMLObj::XMLObj() { SetNotesKind(5); }

std::string XMLObj::DecimalText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", std::isfinite(value) ? value : 0.0);
    return text;
}

std::string XMLObj::Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // An all-blank text ends here; npos as a start position would make substr throw.
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

XMLObj::~XMLObj() {
    for (auto& list : lists_) {
        for (XMLObj* object : list->Elements()) delete object;
        // The lists themselves are destroyed after this body, so they are emptied to hold no
        // pointers to deleted objects.
        list->Elements().clear();
    }
}

std::string XMLObj::WithoutFirstObject(std::string text) {
    const size_t at = text.find("Object");
    if (at != std::string::npos) text.erase(at, 6);
    return text;
}

namespace {

uint64_t& RenameCount() {
    static uint64_t count = 0;
    return count;
}

}  // namespace

uint64_t XMLObj::IndexedRenames() { return RenameCount(); }

void XMLObj::NoteRename() {
    // An object outside any index can be renamed without making the indexes start again, as when
    // ImportElement names a new object before filing it.
    if (indexed_) ++RenameCount();
}

void XMLObj::SetName(const std::string& name) {
    std::string trimmed = Trimmed(name);
    // Compared after trimming, so setting " Sales " over "Sales" counts as no rename.
    if (trimmed != name_) NoteRename();
    name_ = std::move(trimmed);
}

void XMLObj::SetRecordNumber(const std::string& number) {
    std::string trimmed = Trimmed(number);
    if (trimmed != recordNumber_) NoteRename();
    recordNumber_ = std::move(trimmed);
}

// The run's setting is read at the call, so the kind chosen in the constructor stays if the
// setting changes later.
void XMLObj::SetNotesKind(int flag) { notesKind_ = flag != 0 && XmlRun().descriptionNotes != 0 ? 5 : 0; }

void XMLObj::SetNotesNumber(int n) {
    notesNumber_ = n;
    if (n == 0) return;
    XMLOrg* root = FindOrg(parent_);
    if (!root) return;
    auto* notes = new XMLNotes;
    notes->SetParent(root);
    notes->CopyNotesKind(*this);
    // A result of 0 leaves the object with this method; otherwise the Notes list owns it.
    if (notes->Load(n) == 0) delete notes;
}

int XMLObj::GetLastId(int kind) {
    const XMLObjList* list = FindList(kind);
    return list ? list->GetLastId() : 0;
}

void XMLObj::SetLastId(int kind, int id) {
    if (XMLObjList* list = FindList(kind)) list->SetLastId(id);
}

void XMLObj::RaiseLastId(int kind) {
    // With a last id of 7, an object with id 9 raises it to 9 and one with id 5 leaves it at 7.
    if (parent_ && parent_->GetLastId(kind) < id_) parent_->SetLastId(kind, id_);
}

int XMLObj::Collect(XMLOrg&) { return 0; }

XMLObjList* XMLObj::AddList(int kind, const std::string& name) {
    // The vector holds pointers, so the returned list stays where it is when further lists are
    // added.
    lists_.push_back(std::make_unique<XMLObjList>(kind, name));
    return lists_.back().get();
}

XMLObjList* XMLObj::FindList(int kind) const {
    for (const auto& list : lists_)
        if (list->GetKind() == kind) return list.get();
    return nullptr;
}

std::vector<XMLObj*>* XMLObj::FindChildList(int kind) const {
    XMLObjList* list = FindList(kind);
    return list ? &list->Elements() : nullptr;
}

XMLObj* XMLObj::FindChildById(int kind, int id) const {
    if (const auto* objects = FindChildList(kind))
        for (XMLObj* o : *objects)
            if (o->GetId() == id) return o;
    return nullptr;
}

XMLObj* XMLObj::FindChildByName(int kind, const std::string& name) const {
    const XMLObjList* list = FindList(kind);
    return list ? list->FirstNamed(name) : nullptr;
}

XMLObj* XMLObj::FindChildByNameAndNumber(int kind, const std::string& name, const std::string& number) const {
    const XMLObjList* list = FindList(kind);
    return list ? list->FirstNamedAndNumbered(name, number) : nullptr;
}

int XMLObj::IsNewRecord(int kind, const std::string& name, int compareNumbers) const {
    const XMLObj* existing = parent_ ? parent_->FindChildByName(kind, name) : nullptr;
    // The numbers are compared as stored: an empty one does not equal "00" here, unlike in
    // FindChildByNameAndNumber.
    if (existing && compareNumbers && !recordNumber_.empty() && existing->GetRecordNumber() == recordNumber_) return 0;
    return 1;
}

std::string XMLObj::GetEnumName(int kind, int value) const {
    const XMLObjList* list = FindList(kind);
    return list ? list->GetEnumName(value) : std::string();
}

int XMLObj::GetEnumValue(int kind, const std::string& name) const {
    const XMLObjList* list = FindList(kind);
    return list ? list->GetEnumValue(name) : -1;
}

bool XMLObj::IsRuntimeClass(const char* className) const {
    // Only the exact class matches, not one derived from it.
    return std::strcmp(GetRuntimeClass()->m_lpszClassName, className) == 0;
}

// The search starts with the object itself, so callers that want only what lies above pass the
// parent.
XMLOrg* XMLObj::FindOrg(XMLObj* object) {
    for (; object; object = object->GetParent())
        if (object->IsRuntimeClass("XMLOrg")) return static_cast<XMLOrg*>(object);
    return nullptr;
}

XMLObj* XMLObj::FindProcess(XMLObj* object) {
    for (; object; object = object->GetParent())
        if (object->IsRuntimeClass("XMLProcess")) return object;
    return nullptr;
}

void XMLObj::SetListsExport(int flag) {
    for (auto& list : lists_) list->SetExportFlag(flag != 0 ? 1 : 0);
}

void XMLObj::SetListsImport(int flag) {
    for (auto& list : lists_) list->SetImportFlag(flag != 0 ? 1 : 0);
}
