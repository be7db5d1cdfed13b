// The structure exchange with a model of the outside modelling tool: structures become classes
// with attributes, references associations from the referenced class; back, every class gives a
// structure and every navigable association end a reference.
#include "libs/umlbridges/struct_exchange.h"

#include "libs/umlbridges/struct_host.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/bridgekit/mirrow_dispids.h"

namespace {

// Drives the outside modelling tool through its automation server. Each constructor starts the
// server, gets a model and its root category, and handles classes before associations inside one
// try block, so a dispatch error from the tool ends the work with a message. The destructors let
// go of the model objects first and then end the tool, the export saving before that if its run
// was completed. Calls may yield an empty ToolObject, which is why results are tested with IsNone
// at many steps. The tool's collections are counted from 1.
void ShowToolError(const COleDispatchException& error, const char* title) {
    const CString text = ToolErrorText(error);
    // An error that brings no text of its own still gets a readable message. The cast gives both
    // branches of the choice the same pointer type.
    ShowStructError(text.IsEmpty() ? "Sorbeck Mirrow stopped the exchange." : static_cast<const char*>(text), title);
}

// The tool saves (when asked) and ends; an error it raises here is shown and ends nothing else.
void EndTool(ToolObject& app, const CString* saveAs, const char* title) {
    // The server was never started, so there is nothing to save, end or release.
    if (IsNone(app)) return;
    if (saveAs) {
        // Saving has a try block of its own so that Exit is still called when it fails. The
        // destructors call this function, and an exception leaving a destructor would end the
        // program.
        try {
            // InvokeHelper reads its trailing arguments as the VTS string describes them, so the
            // text must be passed as a plain character pointer and not as a CString object.
            app.InvokeHelper(app_dispid::SaveModelAs, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_BOOL,
                             static_cast<const char*>(*saveAs), FALSE);
        } catch (const COleDispatchException& error) {
            ShowToolError(error, title);
        }
    }
    try {
        CallToolVoid(app, app_dispid::Exit);
    } catch (const COleDispatchException& error) {
        ShowToolError(error, title);
    }
    // The application object goes last, since Exit above is still called through it.
    app.ReleaseDispatch();
}

}  // namespace

// ---- Export ----

CMirrowStructExport::CMirrowStructExport(CString file, CStructModel* model) : CStructExchange(model), m_file(file) {
    if (!m_app.CreateDispatch(kMirrowProgId)) {
        ShowStructError("Cannot Initialize Sorbeck Mirrow", "Export Error");
        return;
    }
    try {
        m_toolModel = CallTool(m_app, app_dispid::NewModel);
        PutToolText(m_toolModel, tool_dispid::Name, m_pModel->m_name);
        m_rootCategory = GetToolObject(m_toolModel, model_dispid::RootCategory);
        // The progress is opened only once the model and its root category have been asked for; an
        // error before this point leaves ReleaseProgress below with nothing to close.
        HoldProgress();
        ExportClasses();
        ExportAssociations();
        // Last statement of the block: a dispatch error in any step above skips it, and the
        // destructor then ends the tool without saving.
        m_completed = true;
    } catch (const COleDispatchException& error) {
        ShowToolError(error, "Export Error");
    }
    ReleaseProgress();
}

CMirrowStructExport::~CMirrowStructExport() {
    // The objects that belong to the model are released before EndTool makes the application exit.
    m_rootCategory.ReleaseDispatch();
    m_toolModel.ReleaseDispatch();
    // Only a completed run replaces the target file.
    EndTool(m_app, m_completed ? &m_file : nullptr, "Export Error");
}

ToolObject CMirrowStructExport::GetClassDiagram() {
    ToolObject diagrams = GetToolObject(m_rootCategory, category_dispid::ClassDiagrams);
    // An empty result means that the export still creates classes and associations but draws
    // nothing.
    if (IsNone(diagrams) || ToolCount(diagrams) == 0) return ToolObject();
    return ToolItem(diagrams, 1);
}

ToolObject CMirrowStructExport::FindToolClass(const CString& name) {
    // The list is asked for on each call, so it includes the classes that ExportClasses has just
    // added. The first match by name is returned, an empty object if there is none.
    ToolObject classes = CallTool(m_rootCategory, category_dispid::AllClasses);
    const int count = ToolCount(classes);
    for (int i = 1; i <= count; ++i) {
        ToolObject cls = ToolItem(classes, i);
        if (!IsNone(cls) && ToolName(cls) == name) return cls;
    }
    return ToolObject();
}

void CMirrowStructExport::ExportClasses() {
    CStructCopies copies(*m_pModel);
    CPtrArray& structures = copies.structures;
    const int n = static_cast<int>(structures.GetSize());
    ToolObject diagram = GetClassDiagram();
    if (n == 0) return;
    ShowPhase("Export Classes To Mirrow");
    ShowRange(n);
    for (int i = 0; i < n; ++i) {
        auto* structure = static_cast<CStructClass*>(structures.GetAt(i));
        ToolObject cls = CallTool(m_rootCategory, category_dispid::AddClass, structure->m_name);
        ShowStep(structure->m_name);
        for (int f = 0; f < structure->GetFieldCount(); ++f) {
            const CStructField* field = structure->GetField(f);
            // The count travels inside the attribute name, as in "items[10]", while the type goes
            // as a separate text.
            CallTool(cls, class_dispid::AddAttribute, StructAttributeName(*field), field->m_type, nullptr);
        }
        if (!IsNone(diagram) && !IsNone(cls)) CallToolBool(diagram, class_diagram_dispid::ShowClass, cls);
    }
    // The layout is done once, after all classes have been put on the diagram, and not after each
    // class.
    if (!IsNone(diagram)) CallToolVoid(diagram, class_diagram_dispid::Layout);
}

void CMirrowStructExport::ExportAssociations() {
    CStructCopies copies(*m_pModel);
    CPtrArray& associations = copies.associations;
    const int n = static_cast<int>(associations.GetSize());
    ToolObject diagram = GetClassDiagram();
    if (n == 0) return;
    ShowPhase("Export Associations To Mirrow");
    ShowRange(n);
    for (int i = 0; i < n; ++i) {
        auto* association = static_cast<CStructAssociation*>(associations.GetAt(i));
        ToolObject source = FindToolClass(association->m_sourceName);
        ToolObject target = FindToolClass(association->m_targetName);
        ShowStep(association->m_name);
        // A reference needs both classes in the tool's model; if one is not found, only this
        // reference is left out.
        if (IsNone(source) || IsNone(target)) continue;
        // The call is made on the referenced class and names the referring one. For "owner" from
        // "Car" to "Person", "Person" is asked to add association "owner" with "Car".
        ToolObject made = CallTool(target, class_dispid::AddAssociation, association->m_name, association->m_sourceName);
        ToolObject first = GetToolObject(made, association_dispid::RoleA);
        ToolObject second = GetToolObject(made, association_dispid::RoleB);
        if (IsNone(first) || IsNone(second)) continue;
        // Role B is left unnamed and not navigable, so ImportAssociations makes no reference from
        // this end when the model is read back.
        PutToolText(second, tool_dispid::Name, "");
        PutToolBool(second, role_dispid::Aggregate, FALSE);
        PutToolBool(second, role_dispid::Navigable, FALSE);
        // Role A carries the reference: its name, its count as cardinality and the navigable mark.
        // This is the end from which the import gets the reference again.
        PutToolText(first, tool_dispid::Name, association->m_name);
        PutToolText(first, role_dispid::Cardinality, association->m_count);
        PutToolBool(first, role_dispid::Aggregate, FALSE);
        PutToolBool(first, role_dispid::Navigable, TRUE);
        // Containment is an object of its own below the role, so it has to be fetched before its
        // value can be set, and it is passed over if the tool gives none.
        ToolObject containment = GetToolObject(first, role_dispid::Containment);
        if (!IsNone(containment)) PutToolShort(containment, containment_dispid::Value, 1);
        if (!IsNone(diagram)) CallToolBool(diagram, class_diagram_dispid::ShowAssociation, made);
    }
    if (!IsNone(diagram)) CallToolVoid(diagram, class_diagram_dispid::Layout);
}

// ---- Import ----

CMirrowStructImport::CMirrowStructImport(CString file, CStructModel* model) : CStructExchange(model) {
    if (!m_app.CreateDispatch(kMirrowProgId)) {
        ShowStructError("Cannot Initialize Sorbeck Mirrow", "Import Error");
        return;
    }
    try {
        m_toolModel = CallTool(m_app, app_dispid::OpenModel, file);
        // A model that cannot be opened may also show as an empty object without an exception. The
        // return comes before HoldProgress, so no progress is left open.
        if (IsNone(m_toolModel)) {
            ShowStructError("Cannot Open Sorbeck Mirrow Model", "Import Error");
            return;
        }
        m_rootCategory = GetToolObject(m_toolModel, model_dispid::RootCategory);
        HoldProgress();
        ImportClasses();
        ImportAssociations();
    } catch (const COleDispatchException& error) {
        ShowToolError(error, "Import Error");
    }
    ReleaseProgress();
}

CMirrowStructImport::~CMirrowStructImport() {
    m_rootCategory.ReleaseDispatch();
    m_toolModel.ReleaseDispatch();
    // No file name is passed, so the tool ends without being asked to save the model that was
    // read.
    EndTool(m_app, nullptr, "Import Error");
}

void CMirrowStructImport::ImportClasses() {
    ToolObject classes = CallTool(m_rootCategory, category_dispid::AllClasses);
    const int n = ToolCount(classes);
    if (n == 0) return;
    ShowPhase("Extract Classes From Mirrow");
    // ShowRange starts at 0, but this loop counts from 1 like the tool's collection. The range is
    // therefore set directly, and the m_holdsProgress test has to be repeated here.
    if (m_holdsProgress) SetProgressRange(1, static_cast<short>(n));
    for (int i = 1; i <= n; ++i) {
        ToolObject cls = ToolItem(classes, i);
        if (IsNone(cls)) continue;
        const CString name = ToolName(cls);
        ShowStep(name);
        CStructClass* structure = m_pModel->AddStructure(name);
        if (!structure) continue;
        ToolObject attributes = GetToolObject(cls, class_dispid::Attributes);
        for (int a = 1; a <= ToolCount(attributes); ++a) {
            ToolObject attribute = ToolItem(attributes, a);
            if (IsNone(attribute)) continue;
            // As in the import from a model file, the attribute name is passed whole and the count
            // stays empty.
            structure->AddField(ToolName(attribute), GetToolText(attribute, attribute_dispid::Type), CString());
        }
    }
}

void CMirrowStructImport::ImportAssociations() {
    ToolObject classes = CallTool(m_rootCategory, category_dispid::AllClasses);
    // The walk goes class by class, so an association listed under both of its classes comes up
    // twice. That is why references are added with AddReferenceOnce.
    for (int i = 1; i <= ToolCount(classes); ++i) {
        ToolObject cls = ToolItem(classes, i);
        if (IsNone(cls)) continue;
        ToolObject associations = CallTool(cls, class_dispid::Associations);
        if (IsNone(associations)) return;
        for (int k = 1; k <= ToolCount(associations); ++k) {
            ToolObject association = ToolItem(associations, k);
            ToolObject first = GetToolObject(association, association_dispid::RoleA);
            ToolObject second = GetToolObject(association, association_dispid::RoleB);
            if (IsNone(first) || IsNone(second)) continue;
            const CString c = CallToolText(first, role_dispid::ClassName);
            const CString b = CallToolText(second, role_dispid::ClassName);
            CString firstName = ToolName(first);
            // Only an empty name is replaced here; a name of blanks is kept, unlike in the import
            // from a model file. An unnamed role at "Order" becomes "_Order".
            if (firstName.IsEmpty()) firstName = CString("_") + c;
            CString secondName = ToolName(second);
            if (secondName.IsEmpty()) secondName = CString("_") + b;
            // The reference is named after the navigable end, and the class at the other end is
            // passed first. With role A "owner" at "Person" and role B at "Car", the call gets
            // "owner", "Car", "Person".
            if (GetToolBool(first, role_dispid::Navigable)) m_pModel->AddReferenceOnce(firstName, b, c);
            if (GetToolBool(second, role_dispid::Navigable)) m_pModel->AddReferenceOnce(secondName, c, b);
        }
    }
}
