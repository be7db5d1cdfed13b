// The "Model Tree" bar: the model as a tree (packages, classes, use cases with their own diagrams,
// state models, diagrams, the component packages), the documentation of the element under the
// pointer, double-click to open a diagram, a shortcut menu to add, edit and delete elements, and
// dragging elements onto diagrams. Elements are found by the OID their item carries.
#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/main_frame.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/mfc/archive.h"
#include "platform/mfc/file.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "platform/win32/popup_menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <functional>
#include <vector>

// Shows the model as a tree in a dockable bar and turns mouse and menu actions on its items into
// calls on the application and the model. Each item carries two things that later code depends on:
// its OID as item data and its picture, which serves as the type tag. Handlers read both from the
// selected item, look the element up afresh in the model and act on it, so the tree holds no
// element pointers. Changes come back through modelChanged or an explicit RebuildModelTree, which
// discards and refills the whole tree. The docking side set by CalcDynamicLayout steers child
// placement, painting and sash dragging.
IMPLEMENT_DYNAMIC(Cws, CControlBar)

namespace {

// The tree's WM_NOTIFY messages are recognised by this child id in OnWndMsg, so creation and
// dispatch must use the same constant.
constexpr UINT kTreeId = 320;
constexpr UINT kHideButtonId = 200;
constexpr UINT kDocumentationId = 210;

namespace image {
// These are indexes into the image list and at the same time the type of a tree item: the
// double-click, menu, properties, delete and drag handlers all switch on GetItemImage. Giving an
// element another picture therefore changes which commands work on it.
constexpr int Package = 0, PackageOpen = 1, Class = 2, ClassDiagram = 3, Collaboration = 4, Sequence = 5,
              UseCaseDiagram = 6, UseCase = 7, StateModel = 8, StateDiagram = 9, ActivityDiagram = 10, State = 11,
              Activity = 12, ObjectInstance = 13, ComPackage = 14, ComPackageOpen = 15, Component = 16,
              ComponentDiagram = 17;
}  // namespace image

// The order must match the image constants, because an icon's index is the order in which Create
// adds it. Index 2, image::Class, is resource 176, and index 17, image::ComponentDiagram, is
// resource 224. A new picture needs an entry in both places.
constexpr int kTreeIcons[] = {179, 180, 176, 184, 178, 177, 188, 189, 194, 195, 196, 197, 198, 199, 226, 227, 225, 224};

namespace command {
// BuildContextMenu puts these ids on the menu and OnWndMsg dispatches on them, so a new command
// has to be added to both.
constexpr UINT NewDiagram = 32789, NewPackage = 32800, NewClass = 32797, NewActor = 32798, NewUseCase = 32799,
               NewComPackage = 32828, NewComponent = 32825, NewComponentDiagram = 32826, Properties = 1077,
               Delete = 1075;
}  // namespace command

CKorApp* TreeApp() { return KorApp(); }

// Gives null when there is no application, or when RootPackage returns null; callers test the
// result before searching the model.
CMCategory* TreeRoot() { return TreeApp() ? TreeApp()->RootPackage() : nullptr; }
CMComCat* TreeComRoot() { return TreeApp() ? TreeApp()->RootComPackage() : nullptr; }

// Appends after the existing siblings, so the order of the calls is the order shown. The selected
// picture may differ from the normal one, as with an open package.
HTREEITEM AddItem(CTreeCtrl* tree, HTREEITEM parent, const CString& text, int picture, int selected, LONG oid) {
    const HTREEITEM item = tree->InsertItem(text, picture, selected, parent, TVI_LAST);
    // The cast through ULONG keeps the 32 bits from being sign-extended where DWORD_PTR is wider.
    // Readers cast back to LONG, so an OID of -1 is stored as 0xFFFFFFFF and read as -1 again.
    tree->SetItemData(item, static_cast<DWORD_PTR>(static_cast<ULONG>(oid)));
    return item;
}

// Picks the picture from the run-time class type. Whatever is neither a class nor a use-case
// diagram is taken to be a scenario diagram and cast without a check, so callers must pass one of
// these three kinds.
int DiagramImage(const CMModelElement* diagram) {
    switch (diagram->getClassType()) {
    case uml_type::ClassDiagram: return image::ClassDiagram;
    case uml_type::UseCaseDiagram: return image::UseCaseDiagram;
    default: {
        const char type = static_cast<const CMScenarioDiagram*>(diagram)->getType();
        // Types 0 and 1 share the collaboration picture; any other value, such as 2, gets the
        // sequence picture.
        return type == 0 || type == 1 ? image::Collaboration : image::Sequence;
    }
    }
}

// Adds one item for the state model and puts its diagrams, states, activities and object instances
// below it, in that order. The parent may be a package, class or use-case item.
void FillStateModel(CTreeCtrl* tree, CMStateModel* stateModel, HTREEITEM parent) {
    const HTREEITEM item = AddItem(tree, parent, stateModel->getName(), image::StateModel, image::StateModel, stateModel->getOID());
    for (int i = 0; i < stateModel->GetStateActivityDiagramsCount(); ++i) {
        CMStateActivityDiagram* d = stateModel->GetStateActivityDiagramAt(i);
        const int picture = d->IsStateDiagram() ? image::StateDiagram : image::ActivityDiagram;
        AddItem(tree, item, d->getName(), picture, picture, d->getOID());
    }
    for (int i = 0; i < stateModel->GetStatesCount(); ++i)
        AddItem(tree, item, stateModel->GetStateAt(i)->getName(), image::State, image::State, stateModel->GetStateAt(i)->getOID());
    for (int i = 0; i < stateModel->GetActivitiesCount(); ++i)
        AddItem(tree, item, stateModel->GetActivityAt(i)->getName(), image::Activity, image::Activity, stateModel->GetActivityAt(i)->getOID());
    for (int i = 0; i < stateModel->GetObjectInstsCount(); ++i)
        AddItem(tree, item, stateModel->GetObjectInstAt(i)->getName(), image::ObjectInstance, image::ObjectInstance,
            stateModel->GetObjectInstAt(i)->getOID());
}

// Adds the content of one package below an item that the caller has already made, then calls
// itself for the sub-packages. The fixed order is state model, classes, use cases, diagrams,
// sub-packages.
void FillPackage(CTreeCtrl* tree, CMCategory* package, HTREEITEM parent) {
    // The top-level package gets its state model here because no loop adds it as a sub-package.
    // For the others the loop at the end adds the state model before recursing, so testing only
    // HasStateModel here would list theirs twice.
    if (package->IsTopLevel() && package->HasStateModel()) FillStateModel(tree, package->GetStateModel(), parent);
    for (int i = 0; i < package->getClassesCount(); ++i) {
        CMClass* cls = package->getClassAt(i);
        const HTREEITEM item = AddItem(tree, parent, cls->getName(), image::Class, image::Class, cls->getOID());
        if (cls->HasStateModel()) FillStateModel(tree, cls->GetStateModel(), item);
    }
    for (int i = 0; i < package->getUseCasesCount(); ++i) {
        CMUseCase* useCase = package->getUseCaseAt(i);
        const HTREEITEM item = AddItem(tree, parent, useCase->getName(), image::UseCase, image::UseCase, useCase->getOID());
        if (useCase->HasStateModel()) FillStateModel(tree, useCase->GetStateModel(), item);
        // The use case fills this local list with its own diagrams, which become children of its
        // item instead of standing beside it.
        CTypedPtrArray<CPtrArray, CMDiagram*> own;
        useCase->getDiagramsList(&own);
        for (INT_PTR d = 0; d < own.GetSize(); ++d)
            AddItem(tree, item, own[d]->getName(), DiagramImage(own[d]), DiagramImage(own[d]), own[d]->getOID());
    }
    CTypedPtrArray<CPtrArray, CMDiagram*> diagrams;
    package->getDiagramsList(&diagrams);
    for (INT_PTR d = 0; d < diagrams.GetSize(); ++d)
        if (!diagrams[d]->getViewType())  // a use case's diagrams stand under the use case alone
            AddItem(tree, parent, diagrams[d]->getName(), DiagramImage(diagrams[d]), DiagramImage(diagrams[d]), diagrams[d]->getOID());
    for (int i = 0; i < package->getCategoriesCount(); ++i) {
        CMCategory* sub = package->getCategoryAt(i);
        // The item must exist before the recursion, since it is the parent for everything inside
        // the sub-package. It shows the closed folder normally and the open one while selected.
        const HTREEITEM item = AddItem(tree, parent, sub->getName(), image::Package, image::PackageOpen, sub->getOID());
        if (sub->HasStateModel()) FillStateModel(tree, sub->GetStateModel(), item);
        FillPackage(tree, sub, item);
    }
}

// The counterpart of FillPackage for component packages: components first, then component
// diagrams, then sub-packages by recursion.
void FillComPackage(CTreeCtrl* tree, CMComCat* package, HTREEITEM parent) {
    for (int i = 0; i < package->getComElementsCount(); ++i)
        AddItem(tree, parent, package->getComElementAt(i)->getName(), image::Component, image::Component,
            package->getComElementAt(i)->getOID());
    for (int i = 0; i < package->getComDiagramsCount(); ++i)
        AddItem(tree, parent, package->getComDiagramAt(i)->getName(), image::ComponentDiagram, image::ComponentDiagram,
            package->getComDiagramAt(i)->getOID());
    for (int i = 0; i < package->getComCatsCount(); ++i) {
        CMComCat* sub = package->getComCatAt(i);
        const HTREEITEM item = AddItem(tree, parent, sub->getName(), image::ComPackage, image::ComPackageOpen, sub->getOID());
        FillComPackage(tree, sub, item);
    }
}

// Walks the siblings in a loop and the children by recursion, so the depth of the calls follows
// the depth of the tree and not the number of items. A null item, as from an empty tree or a leaf,
// ends it at once.
void ExpandAll(CTreeCtrl* tree, HTREEITEM item) {
    for (; item; item = tree->GetNextSiblingItem(item)) {
        tree->Expand(item, TVE_EXPAND);
        ExpandAll(tree, tree->GetChildItem(item));
    }
}

// Every class, use-case and scenario diagram of the model's packages and use cases.
std::vector<CMDiagram*> AllPackageDiagrams() {
    // The result is a snapshot of pointers that owns nothing. It is empty when there is no root
    // package, so callers can loop over it without a test.
    std::vector<CMDiagram*> all;
    CMCategory* root = TreeRoot();
    if (!root) return all;
    CTypedPtrArray<CPtrArray, CMCategory*> packages;
    root->getAllCategoriesList(&packages);
    for (INT_PTR p = 0; p < packages.GetSize(); ++p) {
        CTypedPtrArray<CPtrArray, CMDiagram*> diagrams;
        packages[p]->getDiagramsList(&diagrams);
        for (INT_PTR d = 0; d < diagrams.GetSize(); ++d) all.push_back(diagrams[d]);
    }
    return all;
}

// Builds the full diagram list on each call and scans it in order, returning null when no diagram
// has the OID.
CMDiagram* PackageDiagramByOid(LONG oid) {
    for (CMDiagram* diagram : AllPackageDiagrams())
        if (diagram->getOID() == oid) return diagram;
    return nullptr;
}

// Searches the package's own diagrams first and then goes depth-first into its sub-packages,
// stopping at the first match. A null package is allowed, so callers can pass TreeComRoot()
// directly.
CMComDiagram* ComDiagramByOid(CMComCat* package, LONG oid) {
    if (!package) return nullptr;
    for (int i = 0; i < package->getComDiagramsCount(); ++i)
        if (package->getComDiagramAt(i)->getOID() == oid) return package->getComDiagramAt(i);
    for (int i = 0; i < package->getComCatsCount(); ++i)
        if (CMComDiagram* found = ComDiagramByOid(package->getComCatAt(i), oid)) return found;
    return nullptr;
}

CMComElement* ComponentByOid(LONG oid) { return TreeComRoot() ? TreeComRoot()->findComElementAll(oid) : nullptr; }

// The package or use case that holds a diagram.
CMCategory* OwnerPackage(CMDiagram* diagram) {
    // Finds the holder by comparing pointers across the diagram lists of all packages. OnDelete
    // needs it because the delete calls are made on the owning package.
    CMCategory* root = TreeRoot();
    if (!root) return nullptr;
    CTypedPtrArray<CPtrArray, CMCategory*> packages;
    root->getAllCategoriesList(&packages);
    for (INT_PTR p = 0; p < packages.GetSize(); ++p) {
        CTypedPtrArray<CPtrArray, CMDiagram*> diagrams;
        packages[p]->getDiagramsList(&diagrams);
        for (INT_PTR d = 0; d < diagrams.GetSize(); ++d)
            if (diagrams[d] == diagram) return packages[p];
    }
    return nullptr;
}

// Runs the given search on each state model in turn and returns the first non-null answer. The
// null CMStateModel in the return type is never evaluated; it only lets decltype deduce the
// pointer type that the search returns. Without an application or model the loop does not start
// and the result is null.
template <typename Find>
auto InStateModels(Find find) -> decltype(find(static_cast<CMStateModel*>(nullptr))) {
    CMModel* model = TreeApp() ? TreeApp()->m_pModel : nullptr;
    for (int s = 0; model && s < model->GetStateModelsCount(); ++s)
        if (auto* found = find(model->GetStateModelAt(s))) return found;
    return nullptr;
}

// Anything but Yes counts as a refusal, including closing the box.
bool ConfirmedByUser(const char* text) { return AfxMessageBox(text, MB_YESNO) == IDYES; }

// Closes the documents that show the diagram itself (never another of the same name).
void CloseDocumentsOf(const CMModelElement* diagram) {
    // Compares the diagram pointer of each open document of every kind. Callers do this before the
    // diagram leaves the model, while that pointer still identifies a live object.
    CKorApp* app = TreeApp();
    if (!app || !diagram) return;
    for (int kind = 0; kind < kDocumentKindCount; ++kind)
        for (CDiagramDoc* document : app->DocumentsOfKind(kind))
            if (document->GetDiagram() == diagram) app->CloseDocument(document, kind);
}

// Removes the diagram from the state model: what another of its diagrams still shows is kept,
// the rest goes with the diagram.
void DeleteStateActivityDiagram(CMStateActivityDiagram* diagram) {
    // Without its state model there is no way to tell what other diagrams show, nor anything to
    // delete the diagram from, so nothing is changed.
    CMStateModel* stateModel = diagram->GetStateModel();
    if (!stateModel) return;
    // Asks every other diagram of the state model whether it contains the OID; `shows` supplies
    // the lookup for the element type. The diagram being deleted is skipped, as it still shows the
    // element and would make every answer true.
    auto shownElsewhere = [&](LONG oid, auto shows) {
        for (int i = 0; i < stateModel->GetStateActivityDiagramsCount(); ++i) {
            CMStateActivityDiagram* other = stateModel->GetStateActivityDiagramAt(i);
            if (other != diagram && shows(other, oid)) return true;
        }
        return false;
    };
    // Each loop takes the element at index 0 until the count is zero, so it relies on the Remove
    // call shrinking the list; an index counting upwards would skip elements.
    while (diagram->GetObjectFlowsCount() > 0) {
        CMObjectFlow* flow = diagram->GetObjectFlowAt(0);
        // The last argument is 1 when no other diagram shows the element and 0 when one does. If
        // diagrams A and B both show a flow, deleting A passes 0 and the flow stays; deleting B
        // later finds no other diagram and passes 1.
        diagram->RemoveObjectFlow(flow, shownElsewhere(flow->getOID(), [](auto* d, LONG o) { return d->FindObjectFlow(o) != nullptr; }) ? 0 : 1);
    }
    while (diagram->GetActivitiesCount() > 0) {
        CMActivity* e = diagram->GetActivityAt(0);
        diagram->RemoveActivity(e, shownElsewhere(e->getOID(), [](auto* d, LONG o) { return d->FindActivity(o) != nullptr; }) ? 0 : 1);
    }
    while (diagram->GetDecisionsCount() > 0) {
        CMDecision* e = diagram->GetDecisionAt(0);
        diagram->RemoveDecision(e, shownElsewhere(e->getOID(), [](auto* d, LONG o) { return d->FindDecision(o) != nullptr; }) ? 0 : 1);
    }
    while (diagram->GetObjectInstsCount() > 0) {
        CMObjectInst* e = diagram->GetObjectInstAt(0);
        diagram->RemoveObjectInst(e, shownElsewhere(e->getOID(), [](auto* d, LONG o) { return d->FindObjectInst(o) != nullptr; }) ? 0 : 1);
    }
    while (diagram->GetStatesCount() > 0) {
        CMState* e = diagram->GetStateAt(0);
        diagram->RemoveState(e, shownElsewhere(e->getOID(), [](auto* d, LONG o) { return d->FindState(o) != nullptr; }) ? 0 : 1);
    }
    while (diagram->GetSwimLanesCount() > 0) {
        CMSwimLane* e = diagram->GetSwimLaneAt(0);
        diagram->RemoveSwimLane(e, shownElsewhere(e->getOID(), [](auto* d, LONG o) { return d->FindSwimLane(o) != nullptr; }) ? 0 : 1);
    }
    while (diagram->GetSynchronizationsCount() > 0) {
        CMSynchronization* e = diagram->GetSynchronizationAt(0);
        diagram->RemoveSynchronization(
            e, shownElsewhere(e->getOID(), [](auto* d, LONG o) { return d->FindSynchronization(o) != nullptr; }) ? 0 : 1);
    }
    // The diagram itself goes last, because the loops above still work through it and through the
    // state model's diagram list.
    stateModel->DeleteStateActivityDiagram(diagram);
}

// In every open component diagram whose control shows the element, its shape is deleted and the
// diagram stops showing it; `takeOut` does the model's side.
void RemoveFromComponentViews(LONG oid, const std::function<void(CMComDiagram*)>& takeOut) {
    CKorApp* app = TreeApp();
    // The former mode is saved and put back at the end instead of being set to a fixed value, so a
    // call made while another mode is in force leaves that mode as it was.
    const int mode = app->m_nUpdateMode;
    app->m_nUpdateMode = 1;  // the shapes go quietly; the model is changed here
    for (CDiagramDoc* document : app->DocumentsOfKind(kComponentDocs)) {
        CDiagramView* view = document->FirstView();
        if (!view) continue;
        VARIANT answer;
        VariantInit(&answer);
        // The control answers with a 32-bit token for the node, not with a pointer;
        // ResolveAddressToken turns it into an address. A null result means this diagram does not
        // show the element, and the document is skipped.
        InvokeHelper(view->Control(), flow_dispid::GetNode, DISPATCH_METHOD, &answer, VTS_I4, oid);
        const auto* node = static_cast<const CNode*>(ResolveAddressToken(static_cast<uint32_t>(answer.lVal)));
        if (!node) continue;
        // The control's own node id is needed here, which is not the element's OID used for the
        // lookup above.
        view->DeleteNode(node->m_id, TRUE, TRUE);
        // The model's side runs after the shape has gone and while the element still exists;
        // OnDelete removes the element from its package only after this function returns.
        if (auto* diagram = static_cast<CMComDiagram*>(document->GetDiagram())) takeOut(diagram);
    }
    app->m_nUpdateMode = mode;
}

}  // namespace

Cws::~Cws() {
    // The bar owns the tree control, which Create allocates. If Create failed before that, the
    // pointer is expected to be null and the delete does nothing.
    delete m_pTree;
    m_pTree = nullptr;
}

BOOL Cws::Create(CMainFrame* frame) {
    // Stored before the window is made, because layout requests use the frame's client size.
    m_pParent = frame;
    if (!CreateDockedBar(this, frame, "Model Tree", classora_id::ModelTreeBar, CBRS_ALIGN_LEFT | CBRS_ALIGN_BOTTOM,
                         CBRS_ALIGN_LEFT, 200, 100))
        return FALSE;
    SetBarStyle(GetBarStyle() | CBRS_GRIPPER);
    // The children start with an empty rectangle; ArrangeChildren gives them their places at the
    // end of Create.
    const CRect none(0, 0, 0, 0);
    m_hideButton.Create("Button", "*", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_VCENTER, none, this, kHideButtonId);
    m_documentation.Create("Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                           none, this, kDocumentationId);
    // On code page 1252 the stock variable-width ANSI font is enough. Elsewhere a font with the
    // default character set is made, so that text of the system's own code page can be displayed.
    if (GetACP() == 1252) {
        const WPARAM font = static_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT));
        m_hideButton.SendMessage(WM_SETFONT, font, FALSE);
        m_documentation.SendMessage(WM_SETFONT, font, FALSE);
    } else {
        LOGFONTA logical{};
        logical.lfCharSet = DEFAULT_CHARSET;
        // The font is a member because the controls keep just its handle: a local font would be
        // destroyed on return while they still draw with it.
        if (m_font.CreateFontIndirect(&logical)) {
            m_hideButton.SetFont(&m_font, FALSE);
            m_documentation.SetFont(&m_font, FALSE);
        }
    }
    m_pTree = new CTreeCtrl;
    if (!m_pTree->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_SHOWSELALWAYS | TVS_LINESATROOT | TVS_HASLINES | TVS_HASBUTTONS,
                         none, this, kTreeId))
        return FALSE;
    // Room for 14 images at first, growing by 2 at a time; the 18 icons make it grow while it is
    // filled.
    m_images.Create(16, 16, ILC_COLOR4 | ILC_MASK, 14, 2);
    for (int icon : kTreeIcons) m_images.Add(LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(icon)));
    // The tree control does not take ownership of a normal image list, so the list is a member and
    // has to live as long as the tree uses it.
    m_pTree->SetImageList(&m_images);
    // Set once all children exist. Until then ArrangeChildren returns at once, so a WM_SIZE that
    // arrives during creation does not touch windows that are not there yet.
    m_created = true;
    ArrangeChildren();
    return TRUE;
}

CSize Cws::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
    // Passes on to the dynamic calculation so that both give the same size. The length of -1 means
    // no requested length, and the docking flag tells which side the bar is on.
    return CalcDynamicLayout(-1, (stretch ? LM_STRETCH : 0) | (horizontal ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK));
}

// Besides returning the size, this records the docking side in m_dock, which ArrangeChildren,
// PaintBar and the sash methods rely on. A docked bar spans the frame in one direction and uses
// the size the user dragged in the other.
CSize Cws::CalcDynamicLayout(int length, DWORD mode) {
    CRect frame;
    if (m_pParent && m_pParent->GetSafeHwnd()) m_pParent->GetClientRect(&frame);
    // Zero means the user has not resized the bar yet, and 150 is used.
    const int remembered = m_size ? m_size : 150;
    if (IsFloating()) {
        m_dock = Dock::Floating;
        CRect client;
        GetClientRect(&client);
        CSize size = client.Size();
        // A requested length replaces one side of the current client size: the height with
        // LM_LENGTHY, otherwise the width with LM_HORZ. A floating bar of 200 by 300 asked for a
        // length of 400 with LM_LENGTHY becomes 200 by 400. Lengths of 1 or less, such as the -1
        // from CalcFixedLayout, leave the size alone.
        if ((mode & LM_LENGTHY) && length > 1) size.cy = length;
        else if ((mode & LM_HORZ) && length > 1) size.cx = length;
        MoveWindow(0, 0, size.cx, size.cy, FALSE);
        return size;
    }
    if (mode & LM_HORZDOCK) {
        m_dock = Dock::Bottom;
        // Docked at the bottom, the bar is as wide as the frame and the remembered size is its
        // height; docked at the left it is the reverse.
        return CSize(frame.Width(), remembered);
    }
    if (mode & LM_VERTDOCK) {
        m_dock = Dock::Left;
        return CSize(remembered, frame.Height());
    }
    return CSize(100, 100);
}

// Places the hide button, the tree and the documentation box for the current docking side. It runs
// at the end of Create and on each WM_SIZE and WM_MOVE, so it has to cope with a bar of any size,
// even an empty one.
void Cws::ArrangeChildren() {
    if (!m_created) return;
    CRect client;
    GetClientRect(&client);
    struct Margins {
        int left, right, top;
    };
    // The larger margin leaves room for the grip lines and the hide button: 20 at the top when
    // docked left, 18 at the left when docked at the bottom.
    const Margins margins = m_dock == Dock::Floating ? Margins{5, 8, 5} : m_dock == Dock::Left ? Margins{4, 5, 20} : Margins{18, 0, 8};
    m_marginLeft = margins.left;
    m_marginRight = margins.right;
    m_marginTop = margins.top;
    constexpr int bottom = 5;
    // The documentation box gets about a fifth of the height and the tree the rest. Docked left
    // with a client height of 500, d is 100: the tree runs from 20 to 393 and the box from 397 to
    // 495, leaving a gap of 4 between them and 5 below.
    const int d = client.Height() / 5;
    // Clamped at zero, because a very narrow bar would otherwise give a negative width.
    const int width = std::max(0, client.Width() - margins.right - margins.left - 3);
    if (m_dock == Dock::Floating) {
        // A floating bar has no hide button, and its smaller margins leave no room for one.
        m_hideButton.ShowWindow(SW_HIDE);
    } else {
        const POINT button = m_dock == Dock::Left ? POINT{std::max(0, client.Width() - 23), 5} : POINT{3, 8};
        // The children are moved without repainting; the single invalidation at the end covers the
        // bar after everything is in place.
        m_hideButton.MoveWindow(button.x, button.y, 12, 12, FALSE);
        m_hideButton.ShowWindow(SW_SHOWNOACTIVATE);
    }
    m_pTree->MoveWindow(margins.left, margins.top, width, std::max(0, client.Height() - bottom - margins.top - d - 2), FALSE);
    m_documentation.MoveWindow(margins.left, client.Height() - bottom - d + 2, width, std::max(0, d - 2), FALSE);
    m_pTree->ShowWindow(SW_SHOWNOACTIVATE);
    m_documentation.ShowWindow(SW_SHOWNOACTIVATE);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

namespace {

// A raised line: highlight, face and shadow side by side across it, and black beyond when asked.
void DrawBarLine(HDC dc, POINT from, POINT to, bool black) {
    // Equal y values mean a horizontal line, whose strips are offset vertically; any other line is
    // treated as vertical and offset horizontally.
    const bool across = from.y == to.y;
    const COLORREF colours[] = {GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW),
                                RGB(0, 0, 0)};
    for (int i = 0; i < (black ? 4 : 3); ++i) {
        // The given coordinate is the middle strip. A horizontal line at y 12 puts the highlight
        // at 11, the face colour at 12, the shadow at 13 and, when asked for, black at 14.
        const int offset = i - 1;
        HPEN pen = CreatePen(PS_SOLID, 1, colours[i]);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, from.x + (across ? 0 : offset), from.y + (across ? offset : 0), nullptr);
        LineTo(dc, to.x + (across ? 0 : offset), to.y + (across ? offset : 0));
        // The old pen goes back into the device context first, because a pen that is still
        // selected must not be deleted.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

}  // namespace

void Cws::PaintBar(HDC dc) const {
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    // The same sum as the top of the documentation box in ArrangeChildren, 397 for a height of
    // 500. The two must change together, or the separating band ends up in the wrong place.
    const int documentationTop = h - 5 - h / 5 + 2;
    // Only the edges and the strip above the documentation box are filled, so the middle of the
    // tree and the box are not painted over.
    const RECT bands[] = {{0, 0, w, 25}, {w - 10, 0, w, h}, {0, 0, 20, h}, {0, h - 10, w, h}, {0, documentationTop - 5, w, documentationTop}};
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    for (const RECT& band : bands) FillRect(dc, &band, face);
    if (m_dock == Dock::Left) {
        // Two grip lines run along the top and stop 30 short of the right edge, before the hide
        // button, which starts 23 from it. Docked at the bottom, the grips start at y 24, just
        // below the button that ends at 20.
        for (int y : {client.top + 8, client.top + 12})
            DrawBarLine(dc, POINT{client.left + 6, y}, POINT{client.right - 30, y}, false);
        DrawBarLine(dc, POINT{client.right - 5, client.top}, POINT{client.right - 5, client.bottom}, false);
    } else if (m_dock == Dock::Bottom) {
        for (int x : {client.left + 6, client.left + 10})
            DrawBarLine(dc, POINT{x, client.top + 24}, POINT{x, client.bottom - 4}, false);
        DrawBarLine(dc, POINT{client.left, client.top + 1}, POINT{client.right, client.top + 1}, true);
    }
}

// Throws the tree away and fills it again from the model. Every HTREEITEM obtained earlier is
// invalid afterwards and the selection is lost, so callers do this last and do not use their item
// again.
void Cws::RebuildModelTree() {
    CKorApp* app = TreeApp();
    if (!m_pTree || !app) return;
    m_pTree->DeleteAllItems();
    m_pointerItem = 0;  // the items are new; the pointer has to move to take one
    CMCategory* root = TreeRoot();
    // Without a root package the tree stays empty.
    if (!root) return;
    // The file name in full, however long.
    const CString title = app->m_strModelFile.IsEmpty() ? CString("Untitled model") : app->m_strModelFile;
    // The title row is inserted without item data, so its OID reads as 0 although it has the
    // package picture. ShowItemDocumentation and BuildDragData test for that 0, and the context
    // menu excludes the row as the root item.
    const HTREEITEM top = m_pTree->InsertItem(title, image::Package, image::Package, TVI_ROOT, TVI_LAST);
    const HTREEITEM rootItem = AddItem(m_pTree, top, root->getName(), image::Package, image::PackageOpen, root->getOID());
    FillPackage(m_pTree, root, rootItem);
    if (CMComCat* comRoot = TreeComRoot()) {
        const HTREEITEM comItem = AddItem(m_pTree, top, comRoot->getName(), image::ComPackage, image::ComPackageOpen, comRoot->getOID());
        FillComPackage(m_pTree, comRoot, comItem);
    }
    // Done after filling, because an item without children cannot be expanded.
    ExpandAll(m_pTree, m_pTree->GetRootItem());
}

// ---- Notifications and commands --------------------------------------------------------------------------

BOOL Cws::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_NOTIFY && m_pTree) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kTreeId) {
            switch (header->code) {
            case NM_DBLCLK:
                OnItemDoubleClick();
                if (result) *result = 1;  // never expand or collapse on a double-click
                return TRUE;
            case NM_CUSTOMDRAW:
                // As the tree paints, an item the pointer has come to is selected and documented.
                FollowPointer();
                if (result) *result = CDRF_DODEFAULT;
                return TRUE;
            case NM_RCLICK: {
                // The menu is for the item under the pointer, which becomes the selected one.
                ShowItemDocumentation();
                POINT at{};
                GetCursorPos(&at);
                ShowContextMenu(at);
                // A nonzero result tells the tree to leave out its own handling of the right
                // click.
                if (result) *result = 1;
                return TRUE;
            }
            case TVN_BEGINDRAG: {
                // The item pressed is the one dragged, whether or not it was selected before.
                const auto* notice = reinterpret_cast<const NMTREEVIEW*>(lParam);
                if (notice->itemNew.hItem) m_pTree->SelectItem(notice->itemNew.hItem);
                OnBeginDrag();
                return TRUE;
            }
            default: break;
            }
        }
    }
    if (message == WM_COMMAND) {
        // Both the hide button and the context menu arrive as WM_COMMAND; the low word carries the
        // id in either case.
        const UINT id = LOWORD(wParam);
        switch (id) {
        case kHideButtonId:
            if (TreeApp()) TreeApp()->OnToggleWorkspace();
            return TRUE;
        case command::Properties: OnProperties(); return TRUE;
        case command::Delete: OnDelete(); return TRUE;
        case command::NewDiagram:
        case command::NewPackage:
        case command::NewClass:
        case command::NewActor:
        case command::NewUseCase:
        case command::NewComPackage:
        case command::NewComponent:
        case command::NewComponentDiagram: OnNewElement(id); return TRUE;
        default: break;
        }
    }
    switch (message) {
    case WM_CTLCOLORSTATIC:
    // A read-only edit control asks for its colours with WM_CTLCOLORSTATIC and not
    // WM_CTLCOLOREDIT, so both messages are handled.
    case WM_CTLCOLOREDIT:
        // The documentation stands out in red on white, read-only as its box is.
        if (static_cast<HWND>(lParam) != m_documentation.GetSafeHwnd()) break;
        SetTextColor(static_cast<HDC>(wParam), RGB(255, 0, 0));
        SetBkColor(static_cast<HDC>(wParam), RGB(255, 255, 255));
        // The returned brush fills the box behind the text. It is a stock object, so no one has to
        // delete it.
        if (result) *result = static_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        return TRUE;
    case WM_SIZE:
    // Breaks instead of returning, so that CControlBar still gets the size and move messages.
    case WM_MOVE: ArrangeChildren(); break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(m_hWnd, &paint);
        PaintBar(dc);
        EndPaint(m_hWnd, &paint);
        if (result) *result = 0;
        return TRUE;
    }
    case WM_SETCURSOR: {
        POINT at{};
        GetCursorPos(&at);
        ::ScreenToClient(m_hWnd, &at);
        // The cursor changes within 5 pixels of the sash, while a press is accepted within 8, so a
        // slightly inaccurate press still catches it.
        if (!NearSash(at.x, at.y, 5)) break;
        ::SetCursor(LoadCursor(0, m_dock == Dock::Left ? IDC_SIZEWE : IDC_SIZENS));
        if (result) *result = TRUE;
        return TRUE;
    }
    case WM_LBUTTONDOWN:
        // A press at the sash starts a resize instead of a move of the bar.
        if (!NearSash(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), 8)) break;
        ::SetCapture(m_hWnd);
        m_sashDrag = true;
        // No line is on screen yet. The first mouse move must therefore not invert at the old
        // place, which would draw a line instead of removing one.
        m_sashLineShown = false;
        m_sashStart = m_sashLast = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (result) *result = 0;
        return TRUE;
    case WM_MOUSEMOVE:
        if (!m_sashDrag) break;
        // Inverting the same line a second time restores the pixels, so the old line is removed
        // here before the new one is drawn.
        if (m_sashLineShown && (wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) InvertSashLine(m_sashLast);
        m_sashLast = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        InvertSashLine(m_sashLast);
        m_sashLineShown = true;
        if (result) *result = 0;
        return TRUE;
    case WM_LBUTTONUP:
        if (!m_sashDrag) break;
        EndSashDrag(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (result) *result = 0;
        return TRUE;
    // Capture lost to another window ends the drag without changing the size. EndSashDrag also
    // causes this message through ReleaseCapture, by which time it has cleared the flag itself.
    case WM_CAPTURECHANGED: m_sashDrag = false; break;
    default: break;
    }
    return CControlBar::OnWndMsg(message, wParam, lParam, result);
}

// The sash is the edge facing the rest of the frame: the right edge when docked left, the top edge
// when docked at the bottom. With a width of 200 and a reach of 5, x from 196 to 200 counts. A
// floating bar has no sash.
bool Cws::NearSash(int x, int y, int reach) const {
    CRect client;
    GetClientRect(&client);
    switch (m_dock) {
    case Dock::Left: return x <= client.right && x > client.right - reach;
    case Dock::Bottom: return y >= 0 && y < reach;
    default: return false;
    }
}

// Draws the drag line across the whole client area of the docking frame by inverting pixels, so
// calling it twice with the same point leaves the screen unchanged. The point is in the bar's
// client coordinates and is converted on a local copy.
void Cws::InvertSashLine(POINT at) const {
    CFrameWnd* frame = GetDockingFrame();
    if (!frame || !frame->GetSafeHwnd()) return;
    ::ClientToScreen(m_hWnd, &at);
    ::ScreenToClient(frame->GetSafeHwnd(), &at);
    CRect area;
    frame->GetClientRect(&area);
    // Over the frame's children too: the line crosses the tree and the diagrams alike.
    HDC dc = ::GetDCEx(frame->GetSafeHwnd(), 0, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    const int old = SetROP2(dc, R2_NOT);
    if (m_dock == Dock::Left) {
        MoveToEx(dc, at.x, area.top, nullptr);
        LineTo(dc, at.x, area.bottom);
    } else {
        MoveToEx(dc, area.left, at.y, nullptr);
        LineTo(dc, area.right, at.y);
    }
    SetROP2(dc, old);
    ::ReleaseDC(frame->GetSafeHwnd(), dc);
}

// Finishes a drag: removes the line, releases the mouse and turns the release point into the new
// size.
void Cws::EndSashDrag(int x, int y) {
    // The line has to go before the layout runs, because m_sashLast is relative to the bar, and
    // the same numbers would mean another place on the screen once the bar has moved.
    if (m_sashLineShown) InvertSashLine(m_sashLast);
    m_sashLineShown = false;
    m_sashDrag = false;
    ::ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    // Never less than the bar's margins and hide button.
    constexpr int kLeast = 40;
    // Docked left, the size is the x of the release. Docked at the bottom, the top edge moves, so
    // a bar 150 high released at y -30 becomes 180 high. A release at x 10 gives the minimum of
    // 40.
    m_size = std::max(kLeast, m_dock == Dock::Bottom ? client.Height() - y : x);
    // The new size takes effect here, when the frame asks the bar for its layout again and
    // CalcDynamicLayout returns m_size.
    if (m_pParent) m_pParent->RecalcLayout();
}

// Called whenever the tree paints, so it must do nothing unless the pointer has really come to
// another item. Otherwise each repaint would pull the selection back to the item under a resting
// pointer, for instance after the user moved it with the keyboard.
void Cws::FollowPointer() {
    if (!m_pTree || !m_pTree->GetSafeHwnd()) return;
    POINT screen{};
    GetCursorPos(&screen);
    if (m_pointerSeen && screen.x == m_pointer.x && screen.y == m_pointer.y) return;
    m_pointerSeen = true;
    m_pointer = screen;
    POINT at = screen;
    ::ScreenToClient(m_pTree->m_hWnd, &at);
    const HTREEITEM item = m_pTree->HitTest(at);
    // Moving about within one item changes nothing, so the lookup and the text update are skipped.
    if (item == m_pointerItem) return;
    m_pointerItem = item;
    // With the pointer off the items, the last selection and its documentation stay.
    if (item) ShowItemDocumentation();
}

// Selects the item under the pointer and shows the documentation of its element. When no item is
// under the pointer, selection and text stay as they are.
void Cws::ShowItemDocumentation() {
    if (!m_pTree || !m_pTree->GetSafeHwnd()) return;
    POINT at{};
    GetCursorPos(&at);
    // The position and the item are remembered before SelectItem. The selection makes the tree
    // paint, which calls FollowPointer again, and that call then finds nothing new and returns.
    m_pointerSeen = true;
    m_pointer = at;
    ::ScreenToClient(m_pTree->m_hWnd, &at);
    const HTREEITEM item = m_pTree->HitTest(at);
    m_pointerItem = item;
    if (!item) return;
    m_pTree->SelectItem(item);
    const LONG oid = static_cast<LONG>(m_pTree->GetItemData(item));
    if (!oid) return;  // the model itself
    // The item's type is not consulted here: the lookups run one after another, and each later
    // group is tried only while nothing has been found.
    CMModelElement* element = nullptr;
    if (CMCategory* root = TreeRoot())
        for (int kind : {uml_type::Class, uml_type::UseCase, uml_type::Category, uml_type::ClassDiagram,
                         uml_type::UseCaseDiagram, uml_type::ScenarioDiagram})
            if ((element = root->findElement(static_cast<char>(kind), oid))) break;
    if (CMComCat* comRoot = TreeComRoot(); comRoot && !element) {
        element = comRoot->findComCat(oid);
        if (!element) element = comRoot->findComDiagramAll(m_pTree->GetItemText(item));
        if (!element) element = comRoot->findComElementAll(oid);
    }
    if (!element) element = InStateModels([&](CMStateModel* m) { return m->FindStateActivityDiagram(oid); });
    if (!element) element = InStateModels([&](CMStateModel* m) { return m->FindActivityAll(oid); });
    if (!element) element = InStateModels([&](CMStateModel* m) { return m->FindStateAll(oid); });
    if (!element) element = InStateModels([&](CMStateModel* m) { return m->FindObjectInstAll(oid); });
    // When no element is found the box is filled with tabs, so the text of the previous item does
    // not stay on show.
    m_documentation.SetWindowText(element ? element->getDocumentation() : CString("\t\t\t\t\t\t\t"));
}

// Opens the properties of a class, or brings up the diagram an item stands for. Packages, use
// cases, states and components are ignored.
void Cws::OnItemDoubleClick() {
    CKorApp* app = TreeApp();
    const HTREEITEM item = m_pTree ? m_pTree->GetSelectedItem() : 0;
    if (!app || !item || !TreeRoot()) return;
    const int picture = m_pTree->GetItemImage(item);
    const LONG oid = static_cast<LONG>(m_pTree->GetItemData(item));
    // Picture, OID and text are all read before anything is opened, so the code below no longer
    // depends on the item.
    const CString text = m_pTree->GetItemText(item);
    if (picture == image::Class) {
        CMClass* cls = TreeRoot()->findClassAll(oid);
        if (cls) app->ShowClassProperties(&cls);
        return;
    }
    // The application's number for the group of diagrams to open. Collaboration and sequence share
    // 3, and state and activity share 4; 5 takes a separate path through the component packages.
    int kind = 0;
    switch (picture) {
    case image::ClassDiagram: kind = 1; break;
    case image::UseCaseDiagram: kind = 2; break;
    case image::Collaboration:
    case image::Sequence: kind = 3; break;
    case image::StateDiagram:
    case image::ActivityDiagram: kind = 4; break;
    case image::ComponentDiagram: kind = 5; break;
    default: return;
    }
    CMainFrame* main = app->MainFrame();
    // A diagram that already has a tab is just brought to the front, not opened a second time. A
    // result of 0 or more means a tab with this title was found.
    if (main && main->m_wndTabs.SelectTabByTitle(text) >= 0) return;
    if (kind == 5) app->OpenComponentDiagramDocuments(TreeComRoot(), nullptr, FALSE, text);
    else app->OpenModelDiagrams(1, kind, text);
    app->RefreshModelViews();
    if (main) main->m_wndTabs.SelectTabByTitle(text);
}

// Builds the menu for the selected item and hands it to the caller, who must destroy it. Returns 0
// when no menu applies: nothing selected, the title row, or a state model.
HMENU Cws::BuildContextMenu() const {
    const HTREEITEM item = m_pTree ? m_pTree->GetSelectedItem() : 0;
    if (!item || item == m_pTree->GetRootItem()) return 0;
    const int picture = m_pTree->GetItemImage(item);
    if (picture == image::StateModel) return 0;
    HMENU menu = CreatePopupMenu();
    HMENU newMenu = CreatePopupMenu();
    AppendMenuA(newMenu, MF_STRING, command::NewDiagram, "Diagram");
    AppendMenuA(newMenu, MF_STRING, command::NewPackage, "Package");
    AppendMenuA(newMenu, MF_STRING, command::NewClass, "Class");
    AppendMenuA(newMenu, MF_STRING, command::NewActor, "Actor");
    AppendMenuA(newMenu, MF_STRING, command::NewUseCase, "Use Case");
    // The New menu starts with both kinds of package, which have the same label but different
    // commands. The branches below remove the set that does not fit the item.
    AppendMenuA(newMenu, MF_STRING, command::NewComPackage, "Package");
    AppendMenuA(newMenu, MF_STRING, command::NewComponent, "Component");
    AppendMenuA(newMenu, MF_STRING, command::NewComponentDiagram, "Component Diagram");
    // Attached as a popup, the submenu belongs to the main menu and is destroyed along with it.
    AppendMenuA(menu, MF_POPUP, static_cast<UINT_PTR>(newMenu), "New");
    AppendMenuA(menu, MF_STRING, command::Properties, "Properties");
    AppendMenuA(menu, MF_STRING, command::Delete, "Delete");
    if (picture == image::Package || picture == image::PackageOpen) {
        // A package keeps Diagram, Package, Class, Actor and Use Case; a component package keeps
        // Package, Component and Component Diagram.
        for (UINT c : {command::NewComPackage, command::NewComponent, command::NewComponentDiagram}) DeleteMenu(newMenu, c, MF_BYCOMMAND);
    } else if (picture == image::ComPackage || picture == image::ComPackageOpen) {
        for (UINT c : {command::NewDiagram, command::NewClass, command::NewPackage, command::NewUseCase, command::NewActor})
            DeleteMenu(newMenu, c, MF_BYCOMMAND);
    } else {
        // Position 0 is the New entry. It is addressed by position because a popup entry has no
        // command id of its own.
        EnableMenuItem(menu, 0, MF_BYPOSITION | MF_GRAYED);
    }
    return menu;
}

void Cws::ShowContextMenu(POINT screen) {
    const HMENU menu = BuildContextMenu();
    if (!menu) return;
    // The command goes to the bar at once: posted, it would wait behind the tree's paint as the menu
    // closes, which selects the item under the pointer, and act on that item instead.
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0, GetSafeHwnd(), nullptr));
    DestroyMenu(menu);
    // Zero means the menu was dismissed without a choice. Otherwise the command runs through
    // OnWndMsg like any other, with the selection still on the item that the menu was built for.
    if (command) SendMessage(WM_COMMAND, command, 0);
}

// Creates an element in the package of the selected item. The package is looked up by OID, and if
// none is found, as when the item is something else, nothing is created.
void Cws::OnNewElement(UINT id) {
    CKorApp* app = TreeApp();
    const HTREEITEM item = m_pTree ? m_pTree->GetSelectedItem() : 0;
    if (!app || !item || !TreeRoot()) return;
    const LONG oid = static_cast<LONG>(m_pTree->GetItemData(item));
    const int picture = m_pTree->GetItemImage(item);
    if (id == command::NewDiagram) {
        // A use case can own diagrams too; the second argument tells the application whether the
        // owner is a use case or a package.
        if (picture == image::UseCase) {
            if (CMUseCase* useCase = TreeRoot()->findUseCaseAll(oid)) app->NewDiagram(useCase, TRUE);
        } else if (CMCategory* package = TreeRoot()->findCategory(oid)) {
            app->NewDiagram(package, FALSE);
        }
        return;
    }
    // Component packages live under their own root, so these three commands search there and
    // return before the ordinary package lookup.
    if (id == command::NewComPackage || id == command::NewComponent || id == command::NewComponentDiagram) {
        CMComCat* package = TreeComRoot() ? TreeComRoot()->findComCat(oid) : nullptr;
        if (!package) return;
        if (id == command::NewComponentDiagram) app->NewComponentDiagram(package);
        else if (id == command::NewComPackage) package->addNewComCat(nullptr);
        else package->addComElement(nullptr, 0);
        // Rebuilt explicitly, because modelChanged does not rebuild for a newly added element.
        RebuildModelTree();
        return;
    }
    CMCategory* package = TreeRoot()->findCategory(oid);
    if (!package) return;
    switch (id) {
    case command::NewPackage: package->addNewCategory(nullptr); break;
    case command::NewClass: package->addNewClass(nullptr, 0); break;
    case command::NewActor:
        // An actor is stored as a class, created with 1 instead of 0 and given the stereotype. The
        // result may be null, in which case nothing is set.
        if (CMClass* actor = package->addNewClass(nullptr, 1)) actor->setStereoType("Actor");
        break;
    case command::NewUseCase: package->addUseCase(nullptr); break;
    default: return;
    }
    RebuildModelTree();
}

// Opens the dialog that fits the item's picture, after finding the element by OID. An element that
// is no longer in the model is passed over silently.
void Cws::OnProperties() {
    CKorApp* app = TreeApp();
    const HTREEITEM item = m_pTree ? m_pTree->GetSelectedItem() : 0;
    if (!app || !item || !TreeRoot()) return;
    const LONG oid = static_cast<LONG>(m_pTree->GetItemData(item));
    switch (m_pTree->GetItemImage(item)) {
    case image::Package:
    case image::PackageOpen:
        if (CMCategory* package = TreeRoot()->findCategory(oid)) app->ShowPackageProperties(&package);
        break;
    case image::Class:
        if (CMClass* cls = TreeRoot()->findClassAll(oid)) app->ShowClassProperties(&cls);
        break;
    case image::ClassDiagram:
    case image::Collaboration:
    case image::Sequence:
    case image::UseCaseDiagram:
        if (CMDiagram* diagram = PackageDiagramByOid(oid)) app->ShowDiagramProperties(diagram);
        break;
    case image::UseCase:
        if (CMUseCase* useCase = TreeRoot()->findUseCaseAll(oid)) app->ShowUseCaseProperties(&useCase);
        break;
    case image::StateDiagram:
    case image::ActivityDiagram:
        if (CMStateActivityDiagram* diagram = app->m_pModel->FindStateActivityDiagram(oid)) app->ShowStateElementProperties(diagram);
        break;
    case image::State:
    case image::Activity:
    case image::ObjectInstance: {
        // The return type is spelled out because the three branches return different pointer
        // types, from which none could be deduced.
        CMModelElement* element = InStateModels([&](CMStateModel* m) -> CMModelElement* {
            if (CMState* s = m->FindStateAll(oid)) return s;
            if (CMActivity* a = m->FindActivityAll(oid)) return a;
            return m->FindObjectInstAll(oid);
        });
        if (element) app->ShowStateElementProperties(element);
        break;
    }
    case image::ComPackage:
    case image::ComPackageOpen:
        if (CMComCat* package = TreeComRoot() ? TreeComRoot()->findComCat(oid) : nullptr) app->ShowComPackageProperties(&package);
        break;
    case image::Component:
        if (CMComElement* component = ComponentByOid(oid)) app->ShowComElementProperties(&component);
        app->RefreshModelViews();
        break;
    case image::ComponentDiagram:
        if (CMComDiagram* diagram = ComDiagramByOid(TreeComRoot(), oid)) app->ShowDiagramDialog(diagram);
        app->RefreshModelViews();
        break;
    default: break;
    }
    // The dialog may have changed a name, so the tree is filled again without asking whether it
    // did; `item` must not be used after this.
    RebuildModelTree();
}

// Deletes the selected element from the model. Most cases follow one order that must be kept: find
// the element, ask the user, close the documents or remove the shapes that refer to it, delete it
// from its owner, refresh the views. Deleting first would leave open documents pointing at an
// element that is gone.
void Cws::OnDelete() {
    CKorApp* app = TreeApp();
    const HTREEITEM item = m_pTree ? m_pTree->GetSelectedItem() : 0;
    CMCategory* root = TreeRoot();
    if (!app || !item || !root) return;
    const LONG oid = static_cast<LONG>(m_pTree->GetItemData(item));
    switch (m_pTree->GetItemImage(item)) {
    case image::Package:
    case image::PackageOpen: {
        CMCategory* package = root->findCategory(oid);
        if (!package) return;
        // The root has no parent to delete it from, and the rest of the bar starts its searches
        // there.
        if (package == root) {
            AfxMessageBox("You can not delete the root category", MB_OK);
            return;
        }
        if (!ConfirmedByUser("Are you sure, This will delete the CATEGORY from MODEL?.")) return;
        app->ClosePackageDiagrams(package);
        if (CMCategory* parent = package->getParent()) parent->deleteCategory(package);
        app->RefreshModelViews();
        return;
    }
    case image::Class: {
        CMClass* cls = root->findClassAll(oid);
        if (!cls || !ConfirmedByUser("Are you sure, This will delete the CLASS from MODEL?.")) return;
        // The diagrams of the class's state model may be open in documents of their own, so these
        // are closed before the class goes.
        if (cls->HasStateModel()) app->CloseStateModelDiagrams(cls->GetStateModel());
        if (CMCategory* package = cls->getCategory()) package->deleteClass(cls);
        app->RefreshModelViews();
        return;
    }
    case image::ClassDiagram:
    case image::UseCaseDiagram:
    case image::Collaboration:
    case image::Sequence: {
        CMDiagram* diagram = PackageDiagramByOid(oid);
        CMCategory* owner = diagram ? OwnerPackage(diagram) : nullptr;
        if (!owner) return;
        // Read while the diagram still exists, as it chooses both the question and the delete
        // call. The casts are unchecked, so they are only as right as this value.
        const int type = diagram->getClassType();
        const char* question = type == uml_type::ClassDiagram     ? "Are you sure, This will delete the CLASS DIAGRAM from MODEL?."
                               : type == uml_type::UseCaseDiagram ? "Are you sure, This will delete the UseCase DIAGRAM from MODEL?."
                                                                  : "Are you sure, This will delete the SCENARIO DIAGRAM from MODEL?.";
        if (!ConfirmedByUser(question)) return;
        CloseDocumentsOf(diagram);
        if (type == uml_type::ClassDiagram) owner->deleteClassDiagram(static_cast<CMClassDiagram*>(static_cast<CMModelElement*>(diagram)));
        else if (type == uml_type::UseCaseDiagram) owner->deleteUseCaseDiagram(static_cast<CMUseCaseDiagram*>(static_cast<CMModelElement*>(diagram)));
        else owner->deleteScenarioDiagram(static_cast<CMScenarioDiagram*>(static_cast<CMModelElement*>(diagram)));
        app->RefreshModelViews();
        return;
    }
    case image::UseCase: {
        CMUseCase* useCase = root->findUseCaseAll(oid);
        if (!useCase || !ConfirmedByUser("Are you sure, This will delete the USECASE from MODEL?.")) return;
        if (useCase->HasStateModel()) app->CloseStateModelDiagrams(useCase->GetStateModel());
        if (CMCategory* package = useCase->getCategory()) package->deleteUseCase(useCase);
        app->RefreshModelViews();
        return;
    }
    case image::StateDiagram:
    case image::ActivityDiagram: {
        CMStateActivityDiagram* diagram = app->m_pModel->FindStateActivityDiagram(oid);
        // The diagram takes with it what no other diagram of its state model shows: asked first.
        if (!diagram || !ConfirmedByUser("Are you sure, This will delete the DIAGRAM and the elements only it shows from MODEL?.")) return;
        // The documents are closed before the elements are taken out one by one, so no open view
        // shows a diagram that is half emptied.
        CloseDocumentsOf(diagram);
        DeleteStateActivityDiagram(diagram);
        app->RefreshModelViews();
        return;
    }
    case image::State:
    case image::Activity:
    case image::ObjectInstance: {
        // The state model must be known here, not just the element, because the deletion is made
        // on it; InStateModels would return only the element.
        for (int s = 0; s < app->m_pModel->GetStateModelsCount(); ++s) {
            CMStateModel* m = app->m_pModel->GetStateModelAt(s);
            if (CMState* e = m->FindStateAll(oid)) {
                // The shapes go first, while the element with this OID still exists. The break
                // leaves the loop over the state models, and the tree is rebuilt once after it.
                app->RemoveElementFromActivityViews(oid);
                m->DeleteState(e);
                break;
            }
            if (CMActivity* e = m->FindActivityAll(oid)) {
                app->RemoveElementFromActivityViews(oid);
                m->DeleteActivity(e);
                break;
            }
            if (CMObjectInst* e = m->FindObjectInstAll(oid)) {
                app->RemoveElementFromActivityViews(oid);
                m->DeleteObjectInst(e);
                break;
            }
        }
        RebuildModelTree();
        return;
    }
    case image::ComPackage:
    case image::ComPackageOpen: {
        CMComCat* package = TreeComRoot() ? TreeComRoot()->findComCat(oid) : nullptr;
        if (!package) return;
        // The component root is refused like the package root, before any question is asked.
        if (package == TreeComRoot()) {
            AfxMessageBox("You can not delete the Component root category", MB_OK);
            return;
        }
        if (!ConfirmedByUser("Are you sure, This will delete the Component Category from MODEL?.")) return;
        // First the documents of the diagrams inside the package are closed, then its shape is
        // taken from the component diagrams that remain open, and only then is the package
        // deleted.
        app->CloseComponentDiagrams(package);
        RemoveFromComponentViews(oid, [&](CMComDiagram* d) { d->removeComCat(package); });
        if (CMComCat* parent = package->getParent()) parent->deleteComCat(package);
        app->RefreshModelViews();
        return;
    }
    case image::Component: {
        CMComElement* component = ComponentByOid(oid);
        if (!component) return;
        // The lambda detaches the component from each open diagram that shows it, while the
        // pointer is still valid; the package deletes the component afterwards.
        RemoveFromComponentViews(oid, [&](CMComDiagram* d) { d->removeComElement(component); });
        if (CMComCat* package = component->getComCat()) package->deleteComElement(component);
        app->RefreshModelViews();
        return;
    }
    case image::ComponentDiagram: {
        CMComDiagram* diagram = ComDiagramByOid(TreeComRoot(), oid);
        // The owning package comes from the diagram itself, and a null covers both a missing
        // diagram and one without an owner.
        CMComCat* package = diagram ? diagram->getDiagramComCat() : nullptr;
        if (!package) return;
        CloseDocumentsOf(diagram);
        package->deleteComDiagram(diagram);
        app->RefreshModelViews();
        return;
    }
    default: return;
    }
}

// ---- Dragging ---------------------------------------------------------------------------------------------

bool Cws::BuildDragData(DropData* data) const {
    const CKorApp* app = TreeApp();
    const HTREEITEM item = m_pTree ? m_pTree->GetSelectedItem() : 0;
    if (!app || !item || !data || !TreeRoot()) return false;
    const LONG oid = static_cast<LONG>(m_pTree->GetItemData(item));
    int format = 0;
    bool found = false;
    switch (m_pTree->GetItemImage(item)) {
    case image::Package:
    // The test for a nonzero OID keeps out the title row, which has the package picture but stands
    // for no package.
    case image::PackageOpen: format = app->m_cfPackage; found = oid && TreeRoot()->findCategory(oid); break;
    case image::Class: format = app->m_cfClass; found = TreeRoot()->findClassAll(oid) != nullptr; break;
    case image::UseCase: format = app->m_cfUseCase; found = TreeRoot()->findUseCaseAll(oid) != nullptr; break;
    case image::ComPackage:
    case image::ComPackageOpen: format = app->m_cfComPackage; found = TreeComRoot() && TreeComRoot()->findComCat(oid); break;
    case image::Component: format = app->m_cfComponent; found = ComponentByOid(oid) != nullptr; break;
    default: return false;
    }
    // A format of 0 means no clipboard format is available for this type, so the drop side could
    // not recognise the data.
    if (!found || format == 0) return false;
    // The OID goes through an archive, four bytes little-endian, as the drop side reads it.
    CMemFile memory(4096);
    {
        CArchive archive(&memory, CArchive::store);
        archive << static_cast<int32_t>(oid);
        // Closing flushes the archive's buffer into the memory file; before that the length read
        // below could still be 0. An OID of 258 ends up as the bytes 2, 1, 0, 0.
        archive.Close();
    }
    std::vector<BYTE> bytes(static_cast<size_t>(memory.GetLength()));
    // Writing left the position at the end, so it is set back before the bytes are read.
    memory.SeekToBegin();
    memory.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    data->SetData(static_cast<UINT>(format), bytes.data(), bytes.size());
    return true;
}

void Cws::OnBeginDrag() {
    DropData data;
    // An item that cannot be dragged ends here, and no drag begins.
    if (!BuildDragData(&data)) return;
    // Copy is the one effect offered: dropping an element on a diagram does not take it out of the
    // tree.
    DoDragDrop(GetSafeHwnd(), &data, DROPEFFECT_COPY);
}

// ---- Observer -----------------------------------------------------------------------------------------------

void Cws::modelChanged(char kind, char operation, void* element) {
    if (kind < 1 || kind > 12) return;
    CKorApp* app = TreeApp();
    if (!app) return;
    switch (kind) {
    case uml_type::Class:
        // A deleted class: the tree is made again rather than an item picked by its text.
        if (operation == uml_change::Changed || operation == uml_change::Deleted) RebuildModelTree();
        return;
    case uml_type::Category:
        // Other changes to a package are ignored here; the menu commands that add or edit one
        // rebuild the tree themselves.
        if (operation != uml_change::Deleted || !element) return;
        app->ClosePackageDiagrams(static_cast<CMCategory*>(element));
        RebuildModelTree();
        return;
    case uml_type::ClassDiagram:
    case uml_type::ScenarioDiagram:
    case uml_type::UseCaseDiagram:
        if (operation != uml_change::Deleted || !element) return;
        CloseDocumentsOf(static_cast<CMModelElement*>(element));
        RebuildModelTree();
        return;
    case uml_type::UseCase: {
        if (operation != uml_change::Deleted || !element) return;
        auto* useCase = static_cast<CMUseCase*>(element);
        if (CMCategory* package = useCase->getCategory()) {
            // A use case's diagrams are held in its package's list, so they have to be picked out
            // and deleted along with it. The list is a local copy, so deleting from the package
            // does not disturb the loop.
            CTypedPtrArray<CPtrArray, CMDiagram*> diagrams;
            package->getDiagramsList(&diagrams);
            for (INT_PTR d = 0; d < diagrams.GetSize(); ++d) {
                CMDiagram* diagram = diagrams[d];
                // Skips the package's own diagrams, whose view type is zero, and those belonging
                // to another use case, which are told apart by the use case's name.
                if (!diagram->getViewType() || diagram->getUseCaseName() != useCase->getName()) continue;
                CMModelElement* e = diagram;
                CloseDocumentsOf(e);
                if (e->getClassType() == uml_type::ClassDiagram) package->deleteClassDiagram(static_cast<CMClassDiagram*>(e));
                else if (e->getClassType() == uml_type::UseCaseDiagram) package->deleteUseCaseDiagram(static_cast<CMUseCaseDiagram*>(e));
                else package->deleteScenarioDiagram(static_cast<CMScenarioDiagram*>(e));
            }
        }
        RebuildModelTree();
        return;
    }
    default: return;
    }
}

// ---- The application's side ------------------------------------------------------------------------------

void CKorApp::RemoveElementFromActivityViews(LONG oid) {
    const int mode = m_nUpdateMode;
    m_nUpdateMode = 1;  // the shapes go; the model is changed by the caller
    for (CDiagramDoc* document : DocumentsOfKind(kStateActivityDocs)) {
        CDiagramView* view = document->FirstView();
        if (!view) continue;
        // The ids are collected first and deleted after the walk, because deleting a node while
        // ForEachNode is running would change what it walks over. A diagram may hold several nodes
        // for the same element, and all of them go.
        std::vector<uint16_t> ids;
        view->ForEachNode([&](CNode* node) {
            if (node->m_modelOid == oid) ids.push_back(node->m_id);
        });
        for (uint16_t id : ids) view->DeleteNode(id, TRUE, TRUE);
    }
    // The mode that was in force before the call returns, so later shape deletions are handled as
    // they were.
    m_nUpdateMode = mode;
}
