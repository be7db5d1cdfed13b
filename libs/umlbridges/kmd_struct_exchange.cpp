// The structure exchange with a model file of the UML modeller: structures become classes of the
// root package with attributes, references attributes typed with the referenced class; back, every
// class that is no actor gives a structure and every navigable association end a reference.
#include "libs/umlbridges/struct_exchange.h"

#include "libs/umlbridges/struct_host.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"

#include <strings.h>

#include <string>

#include <vector>

namespace {

// Moves structures between a CStructModel and a model file through the model library. The export
// constructor builds a new model in memory, classes first and references second, and nothing
// reaches the disk until the destructor saves and closes it. The import constructor opens the file
// and fills the structure model in the same order, and its destructor only closes the file. The
// progress helpers of the base class and StructAttributeName also stand here; the exchange with
// the outside tool uses them too.
bool IsActor(const CMClass* cls) { return strcasecmp(cls->getStereoType(), "actor") == 0; }

// A class that can give a structure: a plain class (type 1) that is no actor.
bool GivesStructure(const CMClass* cls) { return cls && cls->getClassType() == 1 && !IsActor(cls); }

// A role without a name (blanks only) is named after the class at its end.
CString RoleName(const CMRole* role, const CString& className) {
    const CString name = role->getName();
    // An empty name counts as blank too: a role "  " at class "Order" becomes "_Order". A name
    // with visible characters is returned unchanged, blanks included.
    return name.str().find_first_not_of(' ') == std::string::npos ? CString("_") + className : name;
}

}  // namespace

CStructExchange::~CStructExchange() { ReleaseProgress(); }

void CStructExchange::HoldProgress() {
    // The flag is set only when OpenProgress gives something back. Without it the Show methods do
    // nothing and the exchange runs on without a display.
    if (!m_holdsProgress) m_holdsProgress = OpenProgress() != nullptr;
}

void CStructExchange::ReleaseProgress() {
    if (m_holdsProgress) CloseProgress();
    // Clearing the flag makes a second call harmless: the constructors release the progress after
    // the work, and the base destructor calls this again.
    m_holdsProgress = false;
}

void CStructExchange::ShowPhase(const char* text) {
    if (m_holdsProgress) SetProgressText(text);
}

void CStructExchange::ShowStep(const CString& text) {
    if (m_holdsProgress) StepProgress(text);
}

void CStructExchange::ShowRange(int upper) {
    if (m_holdsProgress) SetProgressRange(0, static_cast<short>(upper));
}

CString StructAttributeName(const CStructField& field) {
    // A count of "" or "0" means a plain member. Field "items" with count "10" gives "items[10]",
    // with count "0" just "items".
    if (field.m_count.IsEmpty() || field.m_count == "0") return field.m_name;
    return field.m_name + "[" + field.m_count + "]";
}

// ---- Export ----

CKmdStructExport::CKmdStructExport(CString file, CStructModel* model) : CStructExchange(model), m_file(file) {
    m_pUmlModel = CMModel::newModel();
    m_pRoot = m_pUmlModel ? m_pUmlModel->getRootCategory() : nullptr;
    if (!m_pRoot) {
        ShowStructError("Cannot create new model", "Export Error");
        return;
    }
    HoldProgress();
    // Classes must come first: ExportAssociations looks up both ends by name among the classes
    // already in the root package.
    ExportClasses();
    ExportAssociations();
    ReleaseProgress();
}

CKmdStructExport::~CKmdStructExport() {
    if (!m_pUmlModel) return;
    // A model file that cannot be written keeps the model's old (empty) file name.
    m_pUmlModel->saveAs(m_file);
    // The name is compared before close(), because the model is not used after that call. The
    // error box waits until the model is closed.
    const bool written = m_pUmlModel->getFileName() == m_file;
    m_pUmlModel->close();
    if (!written) ShowStructError("Cannot Save Classora Model", "Export Error");
}

void CKmdStructExport::ExportClasses() {
    CStructCopies copies(*m_pModel);
    CPtrArray& structures = copies.structures;
    const int n = static_cast<int>(structures.GetSize());
    if (n > 0) {
        ShowPhase("Export Classes To Classora");
        ShowRange(n);
    }
    for (int i = 0; i < n; ++i) {
        auto* structure = static_cast<CStructClass*>(structures.GetAt(i));
        ShowStep(structure->m_name);
        CString name = structure->m_name;
        // addNewClass takes a pointer to the name, so it gets a local copy and not the structure's
        // own member.
        CMClass* cls = m_pRoot->addNewClass(&name, 0);
        if (!cls) continue;
        for (int f = 0; f < structure->GetFieldCount(); ++f) {
            const CStructField* field = structure->GetField(f);
            if (CMAttribute* attribute = cls->addAttribute(StructAttributeName(*field))) attribute->setType(field->m_type);
        }
    }
}

void CKmdStructExport::ExportAssociations() {
    CStructCopies copies(*m_pModel);
    CPtrArray& associations = copies.associations;
    const int n = static_cast<int>(associations.GetSize());
    if (n > 0) {
        ShowPhase("Export Associations To Classora");
        ShowRange(n);
    }
    for (int i = 0; i < n; ++i) {
        auto* association = static_cast<CStructAssociation*>(associations.GetAt(i));
        CMClass* source = FindClass(association->m_sourceName);
        CMClass* target = FindClass(association->m_targetName);
        ShowStep(association->m_name);
        // The step is shown before this test, so the display also advances for a reference that is
        // left out because one of its classes was not found.
        if (!source || !target) continue;
        // The reference lives on as text only: "owner" from "Car" to "Person" becomes attribute
        // "owner" of type "Person" in class "Car". Its count is not carried over.
        if (CMAttribute* attribute = source->addAttribute(association->m_name)) attribute->setType(target->getName());
    }
}

CMClass* CKmdStructExport::FindClass(const CString& name) const {
    CTypedPtrArray<CPtrArray, CMClass*> classes;
    // The list is fetched anew on each call, so classes added since the last call are found. With
    // equal names the first one wins; no match gives null.
    m_pRoot->getAllClassesList(&classes);
    for (INT_PTR i = 0; i < classes.GetSize(); ++i) {
        if (classes[i] && classes[i]->getName() == name) return classes[i];
    }
    return nullptr;
}

// ---- Import ----

CKmdStructImport::CKmdStructImport(CString file, CStructModel* model) : CStructExchange(model) {
    m_pUmlModel = CMModel::openModel(file, 1);
    if (!m_pUmlModel) {
        ShowStructError("Cannot Open Classora Model", "Import Error");
        return;
    }
    m_pRoot = m_pUmlModel->getRootCategory();
    HoldProgress();
    ImportClasses();
    ImportAssociations();
    ReleaseProgress();
}

CKmdStructImport::~CKmdStructImport() {
    if (m_pUmlModel) m_pUmlModel->close();
}

void CKmdStructImport::ImportClasses() {
    if (!m_pRoot) return;
    CTypedPtrArray<CPtrArray, CMClass*> all;
    m_pRoot->getAllClassesList(&all);
    // The classes are filtered before the range is set, so that it fits the steps: of 10 plain
    // classes with 2 actors, 8 are counted and shown.
    std::vector<CMClass*> classes;
    for (INT_PTR i = 0; i < all.GetSize(); ++i) {
        if (GivesStructure(all[i])) classes.push_back(all[i]);
    }
    if (classes.empty()) return;
    ShowPhase("Extract Classes From Classora");
    ShowRange(static_cast<int>(classes.size()));
    for (CMClass* cls : classes) {
        ShowStep(cls->getName());
        CStructClass* structure = m_pModel->AddStructure(cls->getName());
        if (!structure) continue;
        for (int a = 0; a < cls->getAttributesCount(); ++a) {
            const CMAttribute* attribute = cls->getAttributeAt(a);
            // The attribute name is passed on whole and the count is left empty; the brackets of a
            // name such as "items[10]" are not taken apart here.
            if (attribute) structure->AddField(attribute->getName(), attribute->getType(), CString());
        }
    }
}

void CKmdStructImport::ImportAssociations() {
    if (!m_pRoot) return;
    CTypedPtrArray<CPtrArray, CMAssociation*> associations;
    m_pRoot->getAllAssociationsList(&associations);
    if (associations.GetSize() == 0) return;
    ShowPhase("Extract Associations From Classora");
    ShowRange(static_cast<int>(associations.GetSize()));
    for (INT_PTR i = 0; i < associations.GetSize(); ++i) {
        CMAssociation* association = associations[i];
        CMRole* a = association ? association->getRoleA() : nullptr;
        CMRole* b = association ? association->getRoleB() : nullptr;
        // GivesStructure is false for a null class, so this test also protects the getName() calls
        // below. One end at an actor is enough to drop the association.
        if (!a || !b || !GivesStructure(a->getClass()) || !GivesStructure(b->getClass())) continue;
        const CString aName = a->getClass()->getName();
        const CString bName = b->getClass()->getName();
        const CString aRole = RoleName(a, aName);
        const CString bRole = RoleName(b, bName);
        ShowStep(bRole + aRole);
        // The name comes from the navigable end, and the class at the other end is passed before
        // its own. With role "owner" at "Person" and "Car" opposite, the call gets "owner", "Car",
        // "Person". If both ends are navigable, two references result.
        if (a->getNavigable()) m_pModel->AddReferenceOnce(aRole, bName, aName);
        if (b->getNavigable()) m_pModel->AddReferenceOnce(bRole, aName, bName);
    }
}
