// The shape view of one element in a diagram of the model server: a positioned view with the
// element as its subject, its styles, and the sub-shape and compartments of its kind, in server
// units (positions times the position scale, sizes times the twips per pixel).
#include "libs/plimgate/view_styles.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"

#include <algorithm>

namespace {


namespace shape_dispid {
constexpr DISPID Subject = 52;
constexpr DISPID Visible = 50;
constexpr DISPID X = 68;
constexpr DISPID Y = 69;
constexpr DISPID Width = 64;
constexpr DISPID Height = 65;
constexpr DISPID Text = 49;
constexpr DISPID SubViews = 62;
constexpr DISPID SetProperty = 42;
constexpr DISPID DiagramViews = 78;
// Sub-shapes and compartments.
constexpr DISPID Shown = 58;
constexpr DISPID Option68 = 68;
constexpr DISPID Option70 = 70;
constexpr DISPID Layout = 67;
constexpr DISPID Order = 69;
constexpr DISPID Ratio = 71;
constexpr DISPID Limit = 72;
constexpr DISPID Margin55 = 55;
constexpr DISPID Margin57 = 57;
constexpr DISPID Margin59 = 59;
constexpr DISPID Margin60 = 60;
}  // namespace shape_dispid

int CeilDivide(int a, int b) { return b > 0 ? (a + b - 1) / b : a; }

// Margins 60, 55, 57, 59 in this order; a negative value is left unset.
struct ShapeMargins {
    int m60 = -1, m55 = -1, m57 = -1, m59 = -1;
};

void SetMargins(ToolObject& view, const ShapeMargins& m) {
    if (m.m60 >= 0) PutToolLong(view, shape_dispid::Margin60, m.m60);
    if (m.m55 >= 0) PutToolLong(view, shape_dispid::Margin55, m.m55);
    if (m.m57 >= 0) PutToolLong(view, shape_dispid::Margin57, m.m57);
    if (m.m59 >= 0) PutToolLong(view, shape_dispid::Margin59, m.m59);
}

// A new view of the kind in the sub-views of `owner`, seen through `face`, with the element as its
// subject.
ToolObject NewSubView(ToolObject& owner, int kind, const char* face, ToolObject& element) {
    ToolObject subViews = CallTool(owner, shape_dispid::SubViews);
    ToolObject made = PlimAppend(subViews, kind);
    ToolObject typed = PlimFace(made, face);
    CallToolVoid(typed, shape_dispid::Subject, element);
    return typed;
}

ToolObject NameCompartment(ToolObject& owner, ToolObject& element, int layout, const ShapeMargins& margins,
                           const char* fields = "Name;Stereotype") {
    ToolObject name = NewSubView(owner, plim_kind::NameCompartmentView, "UMLNameCompartmentView", element);
    PutToolBool(name, shape_dispid::Shown, TRUE);
    PutToolBool(name, shape_dispid::Option68, TRUE);
    PutToolLong(name, shape_dispid::Layout, layout);
    SetMargins(name, margins);
    PutToolText(name, shape_dispid::Text, fields);
    return name;
}

ToolObject SubShape(ToolObject& view, ToolObject& element, int layout, const char* graphic) {
    ToolObject shape = NewSubView(view, plim_kind::SubShapeView, "UMLSubShapeView", element);
    PutToolBool(shape, shape_dispid::Shown, TRUE);
    PutToolText(shape, shape_dispid::Text, graphic);
    PutToolLong(shape, shape_dispid::Layout, layout);
    return shape;
}

void ListCompartment(ToolObject& owner, ToolObject& element, int order, const char* fields) {
    ToolObject list = NewSubView(owner, plim_kind::ListCompartmentView, "UMLListCompartmentView", element);
    PutToolBool(list, shape_dispid::Shown, TRUE);
    PutToolBool(list, shape_dispid::Option68, TRUE);
    PutToolLong(list, shape_dispid::Layout, 8);
    PutToolLong(list, shape_dispid::Order, order);
    PutToolDouble(list, shape_dispid::Ratio, -1.0);
    PutToolLong(list, shape_dispid::Limit, -1);
    PutToolText(list, shape_dispid::Text, fields);
}

bool HasBuilder(int kind) {
    switch (kind) {
    case plim_kind::Package: case plim_kind::Class: case plim_kind::Actor: case plim_kind::UseCase:
    case plim_kind::Component: case plim_kind::Lifeline: case plim_kind::CompositeState:
    case plim_kind::FinalState: case plim_kind::InitialState: case plim_kind::Activity:
    case plim_kind::Decision: case plim_kind::ObjectFlowState: case plim_kind::Synchronization:
    case plim_kind::Partition:
        return true;
    default:
        return false;
    }
}

bool TakesParent(int kind) {
    return kind == plim_kind::CompositeState || kind == plim_kind::FinalState || kind == plim_kind::InitialState ||
           kind == plim_kind::Activity || kind == plim_kind::Decision;
}

}  // namespace

ToolObject CPlimViewStyles::CreateShapeView(ToolObject& diagram, ToolObject& element, int x, int y, int width, int height,
                                            ToolObject parent) {
    x = std::max(x, CeilDivide(400, m_positionScale));
    y = std::max(y, CeilDivide(400, m_positionScale));
    width = std::max(width, CeilDivide(150, m_twipsX));
    height = std::max(height, CeilDivide(150, m_twipsY));
    const int kind = PlimKind(element);
    if (!HasBuilder(kind)) return ToolObject();

    const bool inParent = TakesParent(kind) && !IsNone(parent);
    ToolObject container = inParent ? CallTool(parent, shape_dispid::SubViews) : CallTool(diagram, shape_dispid::DiagramViews);
    ToolObject made = PlimAppend(container, plim_kind::PositionalGeneralView);
    ToolObject view = PlimFace(made, "UMLPositionalGeneralView");
    PutToolBool(view, shape_dispid::Visible, TRUE);
    CallToolVoid(view, shape_dispid::Subject, element);
    PutToolLong(view, shape_dispid::X, x * m_positionScale);
    PutToolLong(view, shape_dispid::Y, y * m_positionScale);
    PutToolLong(view, shape_dispid::Width, width * m_twipsX);
    PutToolLong(view, shape_dispid::Height, height * m_twipsY * (kind == plim_kind::Lifeline ? 11 : 1));
    if (inParent) PutToolText(view, shape_dispid::Text, "CompositeSubordinate");

    switch (kind) {
    case plim_kind::Package:
        ApplyStyles(view, {CommonViewAppearance, ViewAppearance});
        NameCompartment(view, element, 1, {24, 12, 12, 12});
        break;
    case plim_kind::Class: {
        ApplyStyles(view, {CommonViewAppearance, ViewAppearance, ClassifierViewAppearance, SignalReceptionViewAppearance});
        ToolObject shape = SubShape(view, element, 6, "ShapeGraphic");
        NameCompartment(shape, element, 1, {5, 5, 10, 10});
        ListCompartment(shape, element, 1, "Attribute");
        ListCompartment(shape, element, 2, "Operation");
        break;
    }
    case plim_kind::Actor: {
        ApplyStyles(view, {CommonViewAppearance, ViewAppearance, ClassifierViewAppearance});
        ToolObject shape = SubShape(view, element, 5, "LayoutGraphic");
        SetMargins(shape, {2, 2, 2, 2});
        PutToolBool(shape, shape_dispid::Option68, TRUE);
        NameCompartment(shape, element, 1, {});
        break;
    }
    case plim_kind::UseCase: {
        ApplyStyles(view, {CommonViewAppearance, ViewAppearance, ClassifierViewAppearance});
        ToolObject shape = SubShape(view, element, 9, "LayoutGraphic");
        NameCompartment(shape, element, 1, {});
        break;
    }
    case plim_kind::Component:
        ApplyStyles(view, {CommonViewAppearance, ViewAppearance, ClassifierComponentViewAppearance});
        NameCompartment(view, element, 1, {6, 6, 42, 3});
        break;
    case plim_kind::Lifeline:
        ApplyStyles(view, {CommonViewAppearance, ViewAppearance});
        NameCompartment(view, element, 1, {12, 12, 12, 12});
        break;
    case plim_kind::CompositeState: {
        ApplyStyles(view, {CommonViewAppearance, ViewAppearance, CompositeViewAppearance});
        ToolObject shape = SubShape(view, element, 1, "LayoutGraphic");
        PutToolBool(shape, shape_dispid::Option68, TRUE);
        PutToolBool(shape, shape_dispid::Option70, TRUE);
        NameCompartment(shape, element, 1, {5, 5, 10, 10});
        break;
    }
    case plim_kind::FinalState:
    case plim_kind::InitialState:
        ApplyStyles(view, {CommonViewAppearance, ViewAppearance});
        NameCompartment(view, element, 7, {2, 2, 24, 2});
        break;
    case plim_kind::Activity: {
        ApplyStyles(view, {CommonViewAppearance, ViewAppearance, CompositeViewAppearance});
        ToolObject shape = SubShape(view, element, 1, "LayoutGraphic");
        PutToolBool(shape, shape_dispid::Option68, TRUE);
        PutToolBool(shape, shape_dispid::Option70, TRUE);
        SetMargins(shape, {2, 2, 10, 10});
        NameCompartment(shape, element, 1, {5, 5, 10, 10});
        break;
    }
    case plim_kind::Decision:
        ApplyStyles(view, {TextlessViewAppearance});
        break;
    case plim_kind::ObjectFlowState: {
        ApplyStyles(view, {CommonViewAppearance, ViewAppearance});
        NameCompartment(view, element, 1, {5, -1, 10, 10}, "Name;class_compartment");
        ToolObject state = NameCompartment(view, element, 1, {-1, 5, 10, 10}, "Name;state_compartment");
        PutToolLong(state, shape_dispid::Order, 1);
        break;
    }
    case plim_kind::Synchronization:
        ApplyStyles(view, {SynchroStateViewAppearance, TextlessViewAppearance});
        break;
    case plim_kind::Partition: {
        ApplyStyles(view, {CommonViewAppearance, ViewAppearance});
        NameCompartment(view, element, 1, {5, 5, 10, 10});
        VARIANT autoResize;
        VariantInit(&autoResize);
        autoResize.vt = VT_BOOL;
        autoResize.boolVal = VARIANT_FALSE;
        view.InvokeHelper(shape_dispid::SetProperty, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_VARIANT,
                          "AutoResize", &autoResize);
        break;
    }
    default:
        break;
    }
    return view;
}
