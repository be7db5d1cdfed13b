// The import of the class, use-case and sequence diagrams of the tool's categories: each made under
// a name no diagram of the model has, filled with the model elements the tool diagram shows, and a
// record of each element's place appended to the item views.
#include "libs/mirrowgate/mirrow_import.h"

#include "libs/mirrowgate/diagram_names.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/bridgekit/mirrow_dispids.h"

#include <set>
#include <vector>

namespace {

// The geometry FindViewGeometry answers (x, y, width, height) as a record's rectangle.
RECT RecordRect(const RECT& geometry) {
    // FindViewGeometry reuses the RECT fields: right holds a width and bottom a height. A record
    // wants edges, so both are added to the corner: a geometry of 10, 20, 30, 40 becomes left 10,
    // top 20, right 40, bottom 60.
    return RECT{geometry.left, geometry.top, geometry.left + geometry.right, geometry.top + geometry.bottom};
}

}  // namespace

// Sequence kind 2 is a collaboration diagram (type 1); 1 and every other kind a sequence diagram (2).
char ScenarioDiagramTypeOfKind(int kind) { return kind == 2 ? 1 : 2; }

namespace {

// A tool file may list a category under itself or under one of its sub-categories: each category,
// known by its unique identifier, is walked once, depth first, with a stack of the walk's own.
void WalkPackageDiagrams(CMirrowImport& run, ToolObject& category, std::set<CString>& walked) {
    // One category on the way down: its sub-categories, their number as read once on entry, and
    // the index from 1 of the one to visit next. A category without sub-categories has next 1
    // above count 0 and is popped on its first turn.
    struct Open {
        ToolObject subs;
        int count;
        int next;
    };
    std::vector<Open> open;
    auto enter = [&](ToolObject& c) {
        // insert answers false for an identifier already in the set, so a repeated category stops
        // here before its diagrams are made a second time. The same test ends a loop of categories
        // that list each other.
        if (IsNone(c) || !walked.insert(ToolUniqueId(c)).second) return;
        run.ImportClassDiagrams(c);
        run.ImportScenarioDiagrams(c);
        ToolObject subs = GetToolObject(c, category_dispid::SubCategories);
        const int count = ToolCount(subs);
        open.push_back({subs, count, 1});
    };
    enter(category);
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next > top.count) {
            open.pop_back();
            continue;
        }
        // next is advanced before enter runs, because enter may push onto open and so move its
        // entries: the reference top must not be used after that call.
        ToolObject sub = ToolItem(top.subs, top.next++);
        enter(sub);
    }
}

}  // namespace

void CMirrowImport::ImportPackageDiagrams(ToolObject& category) {
    // The set lives for one call, so a second call on the same category would make its diagrams
    // again under other free names. Associations and generalizations are shown only where the
    // element import has recorded them, so that import has to come first.
    std::set<CString> walked;
    WalkPackageDiagrams(*this, category, walked);
}

namespace {

// Shared by both diagram kinds: list picks the collection to read, and importOne gets each diagram
// present with the model package it goes into. The progress step follows whether or not a diagram
// was made.
template <class ImportOne>
void ImportDiagramsOfCategory(CMirrowImport& run, CMModel* model, ToolObject& category, DISPID list, const char* phase,
                              ImportOne importOne) {
    ToolObject diagrams = GetToolObject(category, list);
    if (IsNone(diagrams)) return;
    // The model's package is looked for only where there are diagrams to put in it.
    const int count = ToolCount(diagrams);
    if (count <= 0) return;
    CString name = ToolName(category);
    // The package is matched by name, starting from the root, not by the tool's identifier. If
    // none matches, for instance for a category below one the element import skipped, its diagrams
    // go into the root package.
    CMCategory* target = run.FindModelPackage(model->getRootCategory(), &name);
    if (!target) target = model->getRootCategory();
    SetProgressText(phase);
    SetProgressRange(0, static_cast<short>(count));
    for (int i = 1; i <= count; ++i) {
        ToolObject diagram = ToolItem(diagrams, i);
        if (IsNone(diagram)) continue;
        importOne(diagram, target);
        StepProgress(target->getName() + "." + ToolName(diagram));
    }
}

}  // namespace

void CMirrowImport::ImportClassDiagrams(ToolObject& category) {
    ImportDiagramsOfCategory(*this, m_pModel, category, category_dispid::ClassDiagrams, "Import Class Diagrams",
                             [this](ToolObject& diagram, CMCategory* target) { ImportClassDiagram(diagram, target); });
}

void CMirrowImport::ImportScenarioDiagrams(ToolObject& category) {
    ImportDiagramsOfCategory(*this, m_pModel, category, category_dispid::ScenarioDiagrams, "Import Scenario Diagrams",
                             [this](ToolObject& diagram, CMCategory* target) { ImportScenarioDiagram(target, diagram); });
}

void CMirrowImport::ImportClassDiagram(ToolObject& diagram, CMCategory* package) {
    if (IsNone(diagram) || !package) return;
    const bool useCases = CallToolBool(diagram, class_diagram_dispid::IsUseCaseDiagram) != FALSE;
    const CString name = FreeDiagramName(m_pModel, ToolName(diagram));
    // Both kinds are handled through the CMClassDiagram pointer from here on; the cast gives the
    // two branches one type. What still tells them apart is type, which goes into the records.
    CMClassDiagram* modelDiagram =
        useCases ? static_cast<CMClassDiagram*>(package->addUseCaseDiagram(name)) : package->addClassDiagram(name);
    if (!modelDiagram) return;
    const int type = useCases ? uml_type::UseCaseDiagram : uml_type::ClassDiagram;
    ImportDiagramClasses(diagram, modelDiagram, type);
    ImportDiagramUseCases(diagram, modelDiagram, type);
    ImportDiagramPackages(diagram, modelDiagram, type);
    ImportDiagramAssociations(diagram, modelDiagram, type);
}

void CMirrowImport::ImportDiagramClasses(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType) {
    ToolObject classes = CallTool(diagram, class_diagram_dispid::Classes);
    for (int i = 1; i <= ToolCount(classes); ++i) {
        ToolObject toolClass = ToolItem(classes, i);
        if (IsNone(toolClass)) continue;
        CString name = ToolName(toolClass);
        // The class is joined to the diagram by name. A null answer skips both its record and its
        // generalizations.
        CMClass* cls = modelDiagram->addClass(&name, 0);
        if (!cls) continue;
        // A class the diagram shows without a view still gets its record, all 0.
        ToolObject view = CallTool(diagram, class_diagram_dispid::ClassView, toolClass);
        // A record names the element first, then the diagram it is on, both by OID, followed by
        // the type of each. ToolViewRect's answer goes in as it is, without RecordRect.
        AddRecord(cls->getOID(), modelDiagram->getOID(), uml_type::Class, diagramType, ToolViewRect(view));
        // Generalizations are reached through the class that lists them, the derived one, so they
        // are handled as each class is added rather than in a pass of their own.
        ImportClassGeneralizationViews(diagram, modelDiagram, diagramType, toolClass);
    }
}

void CMirrowImport::ImportDiagramUseCases(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType) {
    ToolObject useCases = CallTool(diagram, class_diagram_dispid::UseCases);
    for (int i = 1; i <= ToolCount(useCases); ++i) {
        ToolObject toolUseCase = ToolItem(useCases, i);
        if (IsNone(toolUseCase)) continue;
        CString name = ToolName(toolUseCase);
        CMUseCase* useCase = modelDiagram->addUseCase(&name);
        if (!useCase) continue;
        RECT geometry;
        FindViewGeometry(diagram, ToolUniqueId(toolUseCase), &geometry);
        AddRecord(useCase->getOID(), modelDiagram->getOID(), uml_type::UseCase, diagramType, RecordRect(geometry));
        ImportUseCaseGeneralizationViews(diagram, modelDiagram, diagramType, toolUseCase);
    }
}

void CMirrowImport::ImportDiagramPackages(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType) {
    ToolObject categories = CallTool(diagram, class_diagram_dispid::Categories);
    for (int i = 1; i <= ToolCount(categories); ++i) {
        ToolObject category = ToolItem(categories, i);
        if (IsNone(category)) continue;
        CString name = ToolName(category);
        if (name.IsEmpty()) continue;
        // A package is looked up in the model, not made here: a category the model lacks is left
        // off the diagram and gets no record.
        CMCategory* package = FindModelPackage(m_pModel->getRootCategory(), &name);
        if (!package) continue;
        modelDiagram->insertCategory(package);
        RECT geometry;
        FindViewGeometry(diagram, ToolUniqueId(category), &geometry);
        AddRecord(package->getOID(), modelDiagram->getOID(), uml_type::Category, diagramType, RecordRect(geometry));
    }
}

void CMirrowImport::ImportDiagramAssociations(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType) {
    ToolObject associations = CallTool(diagram, class_diagram_dispid::Relations);
    for (int i = 1; i <= ToolCount(associations); ++i) {
        ToolObject association = ToolItem(associations, i);
        if (IsNone(association)) continue;
        const CString id = ToolUniqueId(association);
        // The tool's identifier leads to the association the element import made for it. A
        // relation that was dropped there, or that is not an association, finds none and is passed
        // over.
        CMAssociation* made = FindImportedAssociation(id);
        if (!made) continue;
        modelDiagram->insertAssociation(made);
        RECT geometry;
        FindViewGeometry(diagram, id, &geometry);
        AddRecord(made->getOID(), modelDiagram->getOID(), uml_type::Association, diagramType, RecordRect(geometry));
    }
}

// One routine serves classes and use cases; useCase picks only the method that lists the
// relations. diagramType is passed apart from it, because the class and use-case passes both run
// on either kind of diagram.
void CMirrowImport::ImportGeneralizationViews(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType,
                                              ToolObject& element, bool useCase) {
    ToolObject relations = CallTool(element, useCase ? use_case_dispid::InheritRelations : class_dispid::InheritRelations);
    for (int i = 1; i <= ToolCount(relations); ++i) {
        ToolObject relation = ToolItem(relations, i);
        if (IsNone(relation)) continue;
        const CString id = ToolUniqueId(relation);
        RECT geometry;
        // The element lists its relations wherever they are drawn, so the look-up also tests
        // whether this diagram shows the relation. It runs before the insert, which keeps a
        // relation without a view here off the diagram.
        if (!FindViewGeometry(diagram, id, &geometry)) continue;
        CMGeneralization* made = FindImportedGeneralization(id);
        if (!made) continue;
        modelDiagram->insertGeneralization(made);
        AddRecord(made->getOID(), modelDiagram->getOID(), uml_type::Generalization, diagramType, RecordRect(geometry));
    }
}

void CMirrowImport::ImportClassGeneralizationViews(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType,
                                                   ToolObject& toolClass) {
    ImportGeneralizationViews(diagram, modelDiagram, diagramType, toolClass, false);
}

void CMirrowImport::ImportUseCaseGeneralizationViews(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType,
                                                     ToolObject& useCase) {
    ImportGeneralizationViews(diagram, modelDiagram, diagramType, useCase, true);
}

void CMirrowImport::ImportScenarioDiagram(CMCategory* package, ToolObject& diagram) {
    if (IsNone(diagram) || !package) return;
    const char type = ScenarioDiagramTypeOfKind(CallToolShort(diagram, scenario_diagram_dispid::Kind));
    CMScenarioDiagram* modelDiagram = package->addScenarioDiagram(FreeDiagramName(m_pModel, ToolName(diagram)), type);
    if (!modelDiagram) return;
    modelDiagram->setDocumentation(GetToolText(diagram, scenario_diagram_dispid::Documentation));
    CMCategory* root = m_pModel->getRootCategory();
    ToolObject objects = CallTool(diagram, scenario_diagram_dispid::Objects);
    const int count = ToolCount(objects);
    for (int i = 1; i <= count; ++i) {
        ToolObject object = ToolItem(objects, i);
        if (IsNone(object)) continue;
        ToolObject toolClass = CallTool(object, object_instance_dispid::Class);
        // The search starts from the root, as the class may belong to another package than the
        // diagram. An object without a class, or whose class is not found, is still passed on,
        // with a null class.
        CMClass* cls = IsNone(toolClass) ? nullptr : FindModelClass(root, toolClass);
        CString name = ToolName(object);
        CMScenarioObject* made = modelDiagram->addScenarioObject(cls, &name);
        if (!made) continue;
        made->setDocumentation(GetToolText(object, tool_dispid::Documentation));
        made->setPersistance(GetToolShort(object, object_instance_dispid::Persistence));
        ImportScenarioObjectView(&name, diagram, modelDiagram, made);
    }
    // Messages wait until the objects are made, because their ends are found by object name in
    // this diagram. A message with either end missing is skipped.
    ToolObject messages = CallTool(diagram, scenario_diagram_dispid::Messages);
    for (int i = 1; i <= ToolCount(messages); ++i) {
        ToolObject message = ToolItem(messages, i);
        if (IsNone(message)) continue;
        ToolObject sender = CallTool(message, message_dispid::Sender);
        ToolObject receiver = CallTool(message, message_dispid::Receiver);
        if (IsNone(sender) || IsNone(receiver)) continue;
        CString senderName = ToolName(sender);
        CString receiverName = ToolName(receiver);
        CMScenarioObject* from = modelDiagram->findScenarioObject(&senderName);
        CMScenarioObject* to = modelDiagram->findScenarioObject(&receiverName);
        if (!from || !to) continue;
        CMMessage* made = modelDiagram->addMessage(from, to);
        if (!made) continue;
        made->setName(ToolName(message));
        made->setDocumentation(GetToolText(message, tool_dispid::Documentation));
        // The tool's value is signed and the model's is not: 3 stays 3, while -1 would be stored
        // as 65535.
        made->setFrequency(static_cast<unsigned short>(GetToolShort(message, message_dispid::Frequency)));
        made->setSynchronization(static_cast<unsigned short>(GetToolShort(message, message_dispid::Synchronization)));
    }
}

void CMirrowImport::ImportScenarioObjectView(CString* name, ToolObject& diagram, CMScenarioDiagram* modelDiagram,
                                             CMScenarioObject* object) {
    ToolObject views = GetToolObject(diagram, scenario_diagram_dispid::ObjectViews);
    if (IsNone(views)) return;
    for (int i = 1; i <= ToolCount(views); ++i) {
        ToolObject view = ToolItem(views, i);
        // Objects and views are joined by exact name, case included. The first match is recorded
        // and ends the search; an object without a matching view gets no record, unlike a class.
        if (ToolName(view) != *name) continue;
        AddRecord(object->getOID(), modelDiagram->getOID(), uml_type::ScenarioObject, uml_type::ScenarioDiagram,
                  ToolViewRect(view));
        return;
    }
}
