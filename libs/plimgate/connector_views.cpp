// The connector view of one relationship between two views of a diagram of the model server: its
// route where the server cannot choose one (a loop to the same view, a message between lifelines),
// the labels of an association's ends and of a message, and its styles.
#include "libs/plimgate/view_styles.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"

namespace {

constexpr int kLoop = 500;

namespace connector_dispid {
constexpr DISPID Subject = 52;
constexpr DISPID Visible = 50;
constexpr DISPID FirstEnd = 70;
constexpr DISPID SecondEnd = 75;
constexpr DISPID Point = 64;
constexpr DISPID Labels = 73;
constexpr DISPID SubViews = 62;
constexpr DISPID DiagramViews = 78;
constexpr DISPID Left = 68;
constexpr DISPID Top = 69;
constexpr DISPID Width = 64;
constexpr DISPID Height = 65;
constexpr DISPID Text = 49;
constexpr DISPID OffsetX = 63;
constexpr DISPID OffsetY = 64;
constexpr DISPID LabelOption = 65;
constexpr DISPID Shown = 58;
constexpr DISPID Option68 = 68;
constexpr DISPID Layout = 67;
constexpr DISPID FirstName = 83;
constexpr DISPID FirstMultiplicity = 82;
constexpr DISPID SecondName = 96;
constexpr DISPID SecondMultiplicity = 95;
constexpr DISPID Ends = 120;
}  // namespace connector_dispid

struct ViewBox {
    int left = 0, top = 0, width = 0, height = 0;
};

ViewBox BoxOf(ToolObject& view) {
    ToolObject positional = PlimTypedFace(view, "UMLPositionalGeneralView");
    return ViewBox{GetToolLong(positional, connector_dispid::Left), GetToolLong(positional, connector_dispid::Top),
            GetToolLong(positional, connector_dispid::Width), GetToolLong(positional, connector_dispid::Height)};
}

void RoutePoint(ToolObject& connector, int index, int x, int y) {
    connector.InvokeHelper(connector_dispid::Point, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_I4 VTS_I4, index, x, y);
}

void Route(ToolObject& connector, std::initializer_list<std::pair<int, int>> points) {
    int index = 1;
    for (const auto& [x, y] : points) RoutePoint(connector, index++, x, y);
}

}  // namespace

ToolObject CPlimViewStyles::CreateConnectorView(ToolObject& diagram, ToolObject& relationship, ToolObject& first,
                                                ToolObject& second, const RECT& messageRect) {
    ToolObject views = CallTool(diagram, connector_dispid::DiagramViews);
    ToolObject made = PlimAppend(views, plim_kind::ConnectorView);
    ToolObject connector = PlimFace(made, "UMLConnectorView");
    CallToolVoid(connector, connector_dispid::Subject, relationship);
    PutToolBool(connector, connector_dispid::Visible, TRUE);
    CallToolVoid(connector, connector_dispid::FirstEnd, first);
    CallToolVoid(connector, connector_dispid::SecondEnd, second);

    const int kind = PlimKind(relationship);
    const bool sameView = SameToolObject(first, second);
    if (kind == plim_kind::Stimulus) {
        const ViewBox from = BoxOf(first);
        int y0 = messageRect.top * m_positionScale;
        if (y0 == 0) y0 = from.top + from.height / 2;
        if (sameView) {
            Route(connector, {{from.left + from.width / 2, y0},
                              {from.left + from.width, y0},
                              {from.left + from.width, y0 + kLoop},
                              {from.left + from.width / 2, y0 + kLoop}});
        } else {
            const ViewBox to = BoxOf(second);
            Route(connector, {{from.left + from.width / 2, y0}, {to.left + to.width / 2, y0}});
        }
    } else if (sameView) {
        const ViewBox box = BoxOf(first);
        Route(connector, {{box.left + 25, box.top},
                          {box.left - kLoop, box.top},
                          {box.left - kLoop, box.top + kLoop},
                          {box.left, box.top + kLoop}});
    }

    if (kind == plim_kind::Association) {
        ToolObject association = PlimFace(relationship, "UMLAssociation");
        ToolObject labels = CallTool(connector, connector_dispid::Labels);
        struct Label {
            DISPID text;
            int end;
            const char* fields;
            int offsetX, offsetY;
        };
        const Label kLabels[] = {{connector_dispid::FirstName, 1, "Name;Visibility", -200, -100},
                                 {connector_dispid::FirstMultiplicity, 1, "Multiplicity", -200, 100},
                                 {connector_dispid::SecondName, 2, "Name;Visibility", 200, 100},
                                 {connector_dispid::SecondMultiplicity, 2, "Multiplicity", 200, -100}};
        ToolObject made[4];
        for (int i = 0; i < 4; ++i) {
            if (GetToolText(association, kLabels[i].text).IsEmpty()) continue;
            made[i] = PlimFace(PlimAppend(labels, plim_kind::OnLineView), "UMLOnLineView");
        }
        ToolObject ends = CallTool(association, connector_dispid::Ends);
        ToolObject end[2] = {PlimMember(ends, 1), PlimMember(ends, 2)};
        for (int i = 0; i < 4; ++i) {
            if (IsNone(made[i])) continue;
            CallToolVoid(made[i], connector_dispid::Subject, end[kLabels[i].end - 1]);
            PutToolBool(made[i], connector_dispid::Visible, TRUE);
            PutToolText(made[i], connector_dispid::Text, kLabels[i].fields);
            PutToolLong(made[i], connector_dispid::OffsetX, kLabels[i].offsetX);
            PutToolLong(made[i], connector_dispid::OffsetY, kLabels[i].offsetY);
        }
    }

    if (kind == plim_kind::Stimulus) {
        ToolObject labels = CallTool(connector, connector_dispid::Labels);
        ToolObject label = PlimFace(PlimAppend(labels, plim_kind::OnLineView), "UMLOnLineView");
        CallToolVoid(label, connector_dispid::Subject, relationship);
        PutToolText(label, connector_dispid::Text, "Name");
        PutToolBool(label, connector_dispid::Visible, TRUE);
        PutToolLong(label, connector_dispid::OffsetX, 20);
        PutToolLong(label, connector_dispid::OffsetY, -100);
        PutToolBool(label, connector_dispid::LabelOption, TRUE);
        ToolObject subViews = CallTool(connector, connector_dispid::SubViews);
        ToolObject name = PlimFace(PlimAppend(subViews, plim_kind::NameCompartmentView), "UMLNameCompartmentView");
        CallToolVoid(name, connector_dispid::Subject, relationship);
        PutToolBool(name, connector_dispid::Shown, TRUE);
        PutToolBool(name, connector_dispid::Option68, TRUE);
        PutToolLong(name, connector_dispid::Layout, 1);
        PutToolText(name, connector_dispid::Text, "Name;Stereotype");
        ApplyStyles(connector, {CommonViewAppearance, ConnectorViewAppearance, MessageViewAppearance});
    } else {
        ApplyStyles(connector, {CommonViewAppearance, ConnectorViewAppearance});
    }
    return connector;
}
