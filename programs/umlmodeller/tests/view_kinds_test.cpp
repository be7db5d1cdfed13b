// The modeller's shape kinds are shapes the control offers in the diagrams that use them: each kind
// is the kind of an active shape of that diagram kind's set.
#include "programs/umlmodeller/view_kinds.h"

#include "controls/flowdiagram/shape_sets.h"

#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Walks a table that pairs each shape kind with the numbers of the diagram kinds meant to offer
// it. For each pair it builds a fresh generic template, applies the diagram kind to it and
// searches the resulting shapes for an active one with exactly that kind. The fixture adds nothing
// of its own and only brings in the PlatformTest base.
class ViewKinds : public PlatformTest {};

TEST_F(ViewKinds, EachIsAnActiveShapeOfTheDiagramsThatDrawIt) {
    struct Case {
        const char* name;
        uint64_t kind;
        std::vector<int> diagrams;  // 1 class, 2 and 3 enhanced collaboration and sequence, 4 collaboration,
                                    // 5 sequence, 6 use case, 7 state, 8 activity, 9 component
    };
    // A row gives one check per diagram number, so the note row gives six. When a kind is added to
    // or dropped from a diagram's set, its number list here has to follow.
    const Case cases[] = {
        {"class", view_kind::kClass, {1}},
        {"package", view_kind::kPackage, {1}},
        {"note", view_kind::kNote, {1, 4, 6, 7, 8, 9}},
        {"text field", view_kind::kTextField, {1, 4, 6, 7, 8, 9}},
        {"generalization", view_kind::kGeneralization, {1, 6}},
        {"association 1", view_kind::kAggregation, {1, 6}},
        {"association 2", view_kind::kAssociation, {1, 6}},
        {"use case", view_kind::kUseCase, {6}},
        {"actor", view_kind::kActor, {6}},
        {"component", view_kind::kComponent, {9}},
        {"data base", view_kind::kDataBase, {9}},
        {"dependency", view_kind::kDependency, {9}},
        {"state", view_kind::kState, {7}},
        {"start", view_kind::kStart, {7, 8}},
        {"end", view_kind::kEnd, {7, 8}},
        {"activity", view_kind::kActivity, {8}},
        {"object instance", view_kind::kObject, {8}},
        {"decision", view_kind::kDecision, {8}},
        {"swimlane", view_kind::kSwimlane, {8}},
        {"horizontal bar", view_kind::kHorizontalBar, {8}},
        {"vertical bar", view_kind::kVerticalBar, {8}},
        {"transition", view_kind::kTransition, {7, 8}},
        {"to self", view_kind::kToSelf, {7}},
        {"object flow", view_kind::kObjectFlow, {8}},
        {"collaboration object", view_kind::kCollaborationObject, {2, 4}},
        {"sequence object", view_kind::kSequenceObject, {3, 5}},
        {"condition", view_kind::kCondition, {2, 3}},
        {"conditional connector", view_kind::kConnector, {2, 3}},
        {"asynchronous message", view_kind::kAsynchronous, {2, 3, 4, 5}},
        {"synchronous message", view_kind::kSynchronous, {2, 3, 4, 5}},
    };
    auto diagram = std::make_unique<DiagramTemplate>();
    for (const Case& c : cases)
        for (int kind : c.diagrams) {
            // One template object serves the whole run, so it is rebuilt for each pair; otherwise
            // a pair would be judged on what the previous ApplyDiagramKind call left in it.
            BuildGenericTemplate(*diagram);
            ConstructionButtons buttons;
            // A diagram kind that cannot be applied ends the whole test, while a missing shape
            // below is only recorded and the remaining pairs still run.
            ASSERT_TRUE(ApplyDiagramKind(kind, *diagram, buttons));
            bool offered = false;
            // The flags are compared for equality, not masked: a shape that has the wanted bit
            // along with others does not count.
            for (const ShapeDefinition& shape : diagram->shapes) offered = offered || (shape.active && shape.kindFlags == c.kind);
            EXPECT_TRUE(offered) << c.name << " in diagram kind " << kind;
        }
}

}  // namespace
