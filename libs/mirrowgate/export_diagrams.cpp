// The export of the class, use-case and sequence diagrams of every package. The tool places the
// views of class and use-case diagrams itself; the export makes class views larger for their
// features and takes away the associations the tool drew that the model's diagram does not show.
#include "libs/mirrowgate/mirrow_export.h"

#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/bridgekit/mirrow_dispids.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A class view made to fit its features: 0.4 of its height (truncated) per attribute, per
// operation plus one when it has operations, and three more, in 16-bit arithmetic; a view narrower
// than 200 twice as wide. Each position moves by half of what its size grew.
void EnlargeClassView(ToolObject& view, int attributes, int operations) {
    const int16_t y = GetToolShort(view, view_dispid::Y);
    const int16_t x = GetToolShort(view, view_dispid::X);
    const int16_t height = GetToolShort(view, view_dispid::Height);
    const int16_t width = GetToolShort(view, view_dispid::Width);
    const int operationRows = operations != 0 ? operations + 1 : 0;
    const auto unit = static_cast<int16_t>(height * 0.4);
    const auto grown = static_cast<int16_t>(unit * (operationRows + attributes + 3));
    int16_t newHeight = height;
    if (grown > 0) {
        newHeight = grown;
        PutToolShort(view, view_dispid::Height, newHeight);
    }
    int16_t newWidth = width;
    const auto doubled = static_cast<int16_t>(2 * width);
    if (width < 200 && doubled > 0) {
        newWidth = doubled;
        PutToolShort(view, view_dispid::Width, newWidth);
    }
    PutToolShort(view, view_dispid::Y, static_cast<int16_t>(y + (newHeight - height) / 2));
    PutToolShort(view, view_dispid::X, static_cast<int16_t>(x + (newWidth - width) / 2));
}

}  // namespace

// ---- Diagrams of the package tree ----

// Packages in the order of a depth-first walk, from a stack of its own (no depth exhausts it).
void CMirrowExport::ExportDiagrams(CMCategory* package) {
    std::vector<CMCategory*> pending{package};
    while (!pending.empty()) {
        CMCategory* next = pending.back();
        pending.pop_back();
        if (!next) continue;
        ExportClassDiagrams(next);
        ExportUseCaseDiagrams(next);
        ExportScenarioDiagrams(next);
        for (int i = next->getCategoriesCount() - 1; i >= 0; --i) pending.push_back(next->getCategoryAt(i));
    }
}

void CMirrowExport::ExportClassDiagrams(CMCategory* package) {
    ExportDiagramsOfKind(package, "Export Class Diagrams", package->getClassDiagramsCount(),
                         [&](int i) { return package->getClassDiagramAt(i); },
                         [&](ToolObject& category, CMClassDiagram* diagram) { ExportClassDiagram(category, diagram); });
}

void CMirrowExport::ExportUseCaseDiagrams(CMCategory* package) {
    ExportDiagramsOfKind(package, "Export UseCase Diagrams", package->getUseCaseDiagramsCount(),
                         [&](int i) { return package->getUseCaseDiagramAt(i); },
                         [&](ToolObject& category, CMUseCaseDiagram* diagram) { ExportUseCaseDiagram(category, diagram); });
}

void CMirrowExport::ExportScenarioDiagrams(CMCategory* package) {
    ExportDiagramsOfKind(package, "Export Scenario Diagrams", package->getScenarioDiagramsCount(),
                         [&](int i) { return package->getScenarioDiagramAt(i); },
                         [&](ToolObject& category, CMScenarioDiagram* diagram) { ExportScenarioDiagram(category, diagram); });
}

CString CMirrowExport::PackageName(const CMCategory* package) { return package->getName(); }

void CMirrowExport::SetPhase(const char* phase, int count) {
    SetProgressText(phase);
    SetProgressRange(0, static_cast<short>(count));
}

void CMirrowExport::StepItem(const CMCategory* package, const CMModelElement* element) {
    StepProgress(package->getName() + "." + element->getName());
}

ToolObject CMirrowExport::FindToolCategory(const CString& name) {
    ToolObject all = CallTool(m_rootCategory, category_dispid::AllCategories);
    ToolObject found = FindToolNamed(all, name);
    return IsNone(found) ? m_rootCategory : found;
}

// ---- Class and use-case diagrams ----

void CMirrowExport::ExportClassDiagram(ToolObject& category, CMClassDiagram* diagram) {
    ToolObject toolDiagram = CallTool(category, category_dispid::AddClassDiagram, diagram->getName());
    FillClassDiagram(toolDiagram, diagram);
}

void CMirrowExport::ExportUseCaseDiagram(ToolObject& category, CMClassDiagram* diagram) {
    ToolObject toolDiagram = CallTool(category, category_dispid::AddUseCaseDiagram, diagram->getName());
    FillClassDiagram(toolDiagram, diagram);
}

// The steps a class and a use-case diagram share, then the tool lays the diagram out.
void CMirrowExport::FillClassDiagram(ToolObject& toolDiagram, CMClassDiagram* diagram) {
    if (IsNone(toolDiagram)) return;
    AddPackageViews(toolDiagram, diagram);
    AddClassViews(toolDiagram, diagram);
    AddUseCaseViews(toolDiagram, diagram);
    RemoveHiddenAssociations(toolDiagram, diagram);
    CallToolVoid(toolDiagram, class_diagram_dispid::Layout);
}

void CMirrowExport::AddPackageViews(ToolObject& toolDiagram, CMClassDiagram* diagram) {
    for (int i = 0; i < diagram->getCategoriesCount(); ++i) {
        CMCategory* package = diagram->getCategoryAt(i);
        if (!package) continue;
        ToolObject category = FindToolCategory(package->getName());
        CallToolBool(toolDiagram, class_diagram_dispid::ShowCategory, category);
    }
}

void CMirrowExport::AddClassViews(ToolObject& toolDiagram, CMClassDiagram* diagram) {
    for (int i = 0; i < diagram->getClassesCount(); ++i) {
        CMClass* cls = diagram->getClassAt(i);
        if (!cls) continue;
        ToolObject toolClass = FindToolClass(m_rootCategory, cls->getName());
        if (IsNone(toolClass)) continue;
        if (!CallToolBool(toolDiagram, class_diagram_dispid::ShowClass, toolClass)) continue;
        ToolObject view = CallTool(toolDiagram, class_diagram_dispid::ClassView, toolClass);
        if (IsNone(view)) continue;
        ToolObject attributes = GetToolObject(toolClass, class_dispid::Attributes);
        ToolObject operations = GetToolObject(toolClass, class_dispid::Operations);
        EnlargeClassView(view, ToolCount(attributes), ToolCount(operations));
    }
}

void CMirrowExport::AddUseCaseViews(ToolObject& toolDiagram, CMClassDiagram* diagram) {
    for (int i = 0; i < diagram->getUseCasesCount(); ++i) {
        CMUseCase* useCase = diagram->getUseCaseAt(i);
        if (!useCase) continue;
        ToolObject toolUseCase = FindToolUseCase(m_rootCategory, useCase->getName());
        if (!IsNone(toolUseCase)) CallToolBool(toolDiagram, class_diagram_dispid::ShowUseCase, toolUseCase);
    }
}

// The tool draws every association between shown classes; those the model's diagram does not show
// go again. Relations the pairs do not know (inherit relations among them) stay.
void CMirrowExport::RemoveHiddenAssociations(ToolObject& toolDiagram, CMClassDiagram* diagram) {
    ToolObject relations = CallTool(toolDiagram, class_diagram_dispid::Relations);
    for (int i = 1; i <= ToolCount(relations); ++i) {
        ToolObject relation = ToolItem(relations, i);
        const CString oid = FindOidByToolId(ToolUniqueId(relation));
        if (!oid.IsEmpty() && DiagramShowsAssociation(diagram, oid) == 0) {
            CallToolBool(toolDiagram, class_diagram_dispid::RemoveRelation, relation);
        }
    }
}

CString CMirrowExport::FindOidByToolId(const CString& toolId) const {
    for (INT_PTR i = 0; i < m_associationIds.GetSize(); ++i) {
        const auto* pair = static_cast<const CMirrowRefIDs*>(m_associationIds.GetAt(i));
        if (pair->m_toolId == toolId) return pair->m_modelOid;
    }
    return CString();
}

int CMirrowExport::DiagramShowsAssociation(const CMClassDiagram* diagram, const CString& oidText) {
    if (!diagram) return 0;
    const LONG oid = std::atol(oidText);
    for (int i = 0; i < diagram->getAssociationsCount(); ++i) {
        const CMAssociation* association = diagram->getAssociationAt(i);
        if (association && association->getOID() == oid) return 1;
    }
    return 0;
}

// ---- Sequence diagrams ----

void CMirrowExport::ExportScenarioDiagram(ToolObject& category, CMScenarioDiagram* diagram) {
    const signed char type = static_cast<signed char>(diagram->getType());
    const int kind = type == 0 || type == 1 ? 2 : 1;
    IDispatch* made = nullptr;
    category.InvokeHelper(category_dispid::AddSequenceDiagram, DISPATCH_METHOD, VT_DISPATCH, &made, VTS_BSTR VTS_I2,
                          static_cast<const char*>(diagram->getName()), kind);
    ToolObject toolDiagram(made);
    if (IsNone(toolDiagram)) return;
    PutToolText(toolDiagram, scenario_diagram_dispid::Documentation, diagram->getDocumentation());

    for (int i = 0; i < diagram->getScenarioObjectsCount(); ++i) {
        CMScenarioObject* object = diagram->getScenarioObjectAt(i);
        if (!object) continue;
        CMClass* cls = object->getClass();
        ToolObject instance =
            CallTool(toolDiagram, scenario_diagram_dispid::AddObject, object->getName(), cls ? cls->getName() : CString());
        if (IsNone(instance)) continue;
        PutToolText(instance, tool_dispid::Documentation, object->getDocumentation());
        PutToolShort(instance, object_instance_dispid::Persistence, object->getPersistance());
        toolDiagram.InvokeHelper(scenario_diagram_dispid::ShowObject, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                 VTS_DISPATCH VTS_BOOL, instance.m_lpDispatch, FALSE);
    }
    for (int i = 0; i < diagram->getMessagesCount(); ++i) {
        CMMessage* message = diagram->getMessageAt(i);
        CMScenarioObject* receiver = message ? message->getReceiver() : nullptr;
        CMScenarioObject* sender = message ? message->getSender() : nullptr;
        if (!receiver || !sender) continue;
        ToolObject toolReceiver = FindObjectInstance(toolDiagram, receiver->getName());
        ToolObject toolSender = FindObjectInstance(toolDiagram, sender->getName());
        if (IsNone(toolReceiver) || IsNone(toolSender)) continue;
        IDispatch* raw = nullptr;
        toolDiagram.InvokeHelper(scenario_diagram_dispid::AddMessage, DISPATCH_METHOD, VT_DISPATCH, &raw,
                                 VTS_BSTR VTS_DISPATCH VTS_DISPATCH VTS_I2, static_cast<const char*>(message->getName()),
                                 toolSender.m_lpDispatch, toolReceiver.m_lpDispatch, message->getSeqNo() + 1);
        ToolObject toolMessage(raw);
        if (IsNone(toolMessage)) continue;
        PutToolText(toolMessage, tool_dispid::Documentation, message->getDocumentation());
        PutToolShort(toolMessage, message_dispid::Frequency, message->getFrequency());
        PutToolShort(toolMessage, message_dispid::Synchronization, message->getSynchronization());
    }
}

ToolObject CMirrowExport::FindObjectInstance(ToolObject& toolDiagram, const CString& name) {
    ToolObject instances = CallTool(toolDiagram, scenario_diagram_dispid::Objects);
    return FindToolNamed(instances, name);
}
