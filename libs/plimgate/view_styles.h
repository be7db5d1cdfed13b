// CPlimViewStyles: the look and the scale of every view a Plim export draws. It holds the 26 style
// entries of the model's "Appearance" profile, found once per export by name, and the factors that
// turn the modeller's screen pixels into the model server's units (twips per pixel of the screen;
// positions take twice the larger factor). The shape and connector views are built here too.
//
// States: empty (constructed, loaded false) --LoadStyles 0--> loaded --ReleaseStyles--> empty.
// The diagram exporters attach the diagram styles only while loaded.
#pragma once

#include "shared/bridgekit/tool_calls.h"

#include <array>

class CPlimViewStyles {
public:
    static constexpr int kSlotCount = 26;
    // Slots by number, 1 to 26, in the order of the style names.
    enum Slot {
        CommonViewAppearance = 1, ViewAppearance, UnnamedViewAppearance, TextViewAppearance,
        TextlessViewAppearance, SwimmingPoolViewAppearance, SynchroStateViewAppearance, PseudoStateViewAppearance,
        DiagramAppearance, DiagramAppearanceStatechart, DiagramViewAppearance, ClassifierViewAppearance,
        SubSystemViewAppearance, SignalReceptionViewAppearance, ClassifierNodeViewAppearance,
        ClassifierNodeInstanceViewAppearance, ClassifierComponentViewAppearance,
        ClassifierComponentInstanceViewAppearance, ClassShapeAppearance, ConnectorViewAppearance,
        GenericShapeAppearance, GeneralRelationshipAppearance, CompositeViewAppearance,
        SubmachineStateViewAppearance, MessageViewAppearance, ClassifierEnumerationViewAppearance
    };
    static const char* const kStyleNames[kSlotCount];

    // Factors from the screen's pixels per inch (read from the main window's screen).
    CPlimViewStyles();
    // Factors from the given resolution (0 when the screen reports none).
    CPlimViewStyles(int pixelsPerInchX, int pixelsPerInchY);
    virtual ~CPlimViewStyles();
    CPlimViewStyles(const CPlimViewStyles&) = delete;
    CPlimViewStyles& operator=(const CPlimViewStyles&) = delete;

    // 0 when all 26 slots were filled from the "Appearance" profile of the model (its "UMLModel"
    // face); 1 without that profile; else 10 plus the number of slots filled.
    int LoadStyles(ToolObject umlModel);
    int ReleaseStyles();
    bool Loaded() const { return m_loaded; }
    ToolObject& Style(Slot slot) { return m_slots[static_cast<size_t>(slot) - 1]; }

    int HorizontalFactor() const { return m_twipsX; }
    int VerticalFactor() const { return m_twipsY; }
    int PositionScale() const { return m_positionScale; }

    // The view of the element in the diagram at (x, y) with the size (all in the modeller's
    // pixels), inside the parent view when one is given (states, activities and decisions only);
    // none when the element's kind has no view.
    ToolObject CreateShapeView(ToolObject& diagram, ToolObject& element, int x, int y, int width, int height,
                               ToolObject parent);
    // The connector of the relationship between two views of the diagram; `messageRect` (left, top,
    // right, bottom in pixels; only the top is read) places a message.
    ToolObject CreateConnectorView(ToolObject& diagram, ToolObject& relationship, ToolObject& first,
                                   ToolObject& second, const RECT& messageRect);

private:
    void ComputeFactors(int pixelsPerInchX, int pixelsPerInchY);
    void ApplyStyles(ToolObject& view, std::initializer_list<Slot> slots);

    int m_slotCount = kSlotCount;
    std::array<ToolObject, kSlotCount> m_slots;
    int m_twipsX = 15;
    int m_twipsY = 15;
    int m_positionScale = 30;
    bool m_loaded = false;
};
