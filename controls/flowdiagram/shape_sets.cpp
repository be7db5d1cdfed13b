// The built-in shape sets. The Generic template names 27 slots and leaves the others as a pattern;
// each diagram kind then activates its own shapes and rewrites the fields it names. Names are kept
// letter for letter as the sets have always shown them ("Text Filed", "Horozintal", "Note ").
#include "controls/flowdiagram/shape_sets.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

// Fills a diagram template in two stages. BuildGenericTemplate resets every slot to a blank
// pattern and then names the Generic shapes; ApplyDiagramKind runs one set-up on top of that. A
// set-up changes only the fields it writes, and some slots are merely activated, so it depends on
// the Generic contents being there first. The small helpers write sizes, parts, texts and toolbar
// buttons. A shape's command id is 500 plus its slot, and the button lists refer to shapes by that
// id.
struct Part {
    uint16_t kind;
    int32_t x1, y1, x2, y2;
};
// Describes a change to one text. {nullptr, 4} moves a text to position 4 and leaves its words
// alone, as the state shapes do.
struct Label {
    const char* text;  // null: keep the text
    int position;      // -1: keep the position
};

constexpr int kKeep = -1;

// The rectangle starts at the origin, so the part coordinates in the sets are measured from the
// shape's top left corner.
void setSize(ShapeDefinition& d, int width, int height) { d.defaultRect = RECT{0, 0, width, height}; }

// Part lists the kind first and ShapePrimitive takes it last, hence the copy field by field. Parts
// beyond count keep their old values and are hidden only by primitiveCount. The count is not
// checked here, so callers must stay within the primitives array.
void setParts(ShapeDefinition& d, const Part* parts, int count) {
    for (int i = 0; i < count; ++i) {
        const Part& p = parts[i];
        d.primitives[i] = ShapePrimitive{p.x1, p.y1, p.x2, p.y2, 0, p.kind};
    }
    d.primitiveCount = static_cast<uint16_t>(count);
}

void setParts(ShapeDefinition& d, std::initializer_list<Part> parts) {
    setParts(d, parts.begin(), static_cast<int>(parts.size()));
}

// Labels go to the texts by position, and textCount becomes the length of the list. A shorter list
// than before therefore hides the later texts without clearing them.
void setTexts(ShapeDefinition& d, std::initializer_list<Label> labels) {
    int i = 0;
    for (const Label& l : labels) {
        NodeText& t = d.texts[i++];
        if (l.text) t.text = l.text;
        if (l.position != kKeep) t.placement = static_cast<uint16_t>(l.position);
    }
    d.textCount = static_cast<uint16_t>(labels.size());
}

// A slot as every set names it: its kind, active, and where given its name, image and command.
ShapeDefinition& activate(DiagramTemplate& t, int slot, ShapeKindFlags kind) {
    ShapeDefinition& d = t.shapes[slot];
    d.kindFlags = kind;
    // Set by the kind set-ups only; genericSlot does not touch it.
    d.active = 1;
    return d;
}

// Writes name, geometry and command id in addition to what activate sets. Size, parts, texts,
// colours and arrow heads stay as the slot had them, so callers must set whatever should differ.
// Slot 8 gets command 508, the number setButtons is given for it.
ShapeDefinition& define(DiagramTemplate& t, int slot, const char* name, ShapeKindFlags kind, int geometry) {
    ShapeDefinition& d = activate(t, slot, kind);
    d.name = name;
    d.geometry = static_cast<uint16_t>(geometry);
    d.commandId = static_cast<uint16_t>(500 + slot);
    return d;
}

// ---- Generic ---------------------------------------------------------------------------------------

ShapeDefinition patternDefinition() {
    ShapeDefinition d;
    d.name = CString(' ', 28);
    // Zero is black. genericSlot turns both colours white for the slots it names, while the
    // remaining slots keep black until a set-up changes it.
    d.fillColour = 0;
    d.patternBackColour = 0;
    const LOGFONTA font = TemplateFont();
    // Fills in every text, including those beyond textCount, so that a set which later raises the
    // count finds a font, a colour and an alignment in place.
    for (NodeText& t : d.texts) {
        t.placement = 13;
        t.align = 1;
        t.color = 0;
        t.text = " ";
        t.font = font;
        t.editable = TRUE;
    }
    return d;
}

// A named slot of the Generic set, before its own fields.
ShapeDefinition& genericSlot(DiagramTemplate& t, int slot, const char* name, ShapeKindFlags kind, int geometry,
                             int width, int height) {
    ShapeDefinition& d = t.shapes[slot];
    d.slot = static_cast<uint16_t>(slot);
    d.name = name;
    d.kindFlags = kind;
    d.geometry = static_cast<uint16_t>(geometry);
    d.commandId = static_cast<uint16_t>(500 + slot);
    d.fillColour = 0xFFFFFF;
    d.patternBackColour = 0xFFFFFF;
    setSize(d, width, height);
    // Picks out the named slots that are shapes; the links in 54 to 63 get 0. A shape added in
    // another slot has to be listed here as well.
    const bool node = slot <= 14 || slot == 24 || slot == 26 || slot == 27 || slot == 51 || slot == 52;
    d.memoryOnlyValue = node ? 1 : 0;
    return d;
}

void fillGenericSlots(DiagramTemplate& t) {
    struct Plain {
        int slot;
        const char* name;
        ShapeKindFlags kind;
        int geometry;
        int width, height;
        uint16_t part;
    };
    // The shapes drawn as one part over their whole rectangle.
    static const Plain plain[] = {
        {0, "TASK", 0x0000000004000000, 32, 60, 40, 3},    {2, "Square", 0x4, 30, 50, 50, 1},
        {3, "Phi", 0x8, 25, 30, 30, 11},                   {4, "Condition", 0x10, 15, 50, 50, 6},
        {5, "8 Edge", 0x20, 37, 50, 50, 10},               {6, "WIDEDIAMOND", 0x40, 36, 60, 46, 7},
        {7, "OCTAL", 0x80, 24, 50, 50, 5},                 {8, "Rectangle", 0x100, 27, 60, 40, 1},
        {9, "Cross", 0x200, 14, 60, 40, 4},                {10, "Circle", 0x400, 12, 50, 50, 11},
        {11, "Process", 0x1000, 26, 60, 40, 8},            {12, "Star", 0x800, 31, 50, 50, 9},
        {13, "Initial", 0x2000, 18, 60, 40, 2},            {14, "RoundBox", 0x1, 29, 60, 40, 2},
        {24, "Note ", 0x0000000001000000, 23, 100, 80, 19},
    };
    // Each shape of the table gets a single part from 0,0 to its full width and height. Its texts
    // are not touched.
    for (const Plain& p : plain) {
        ShapeDefinition& d = genericSlot(t, p.slot, p.name, p.kind, p.geometry, p.width, p.height);
        setParts(d, {{p.part, 0, 0, p.width, p.height}});
    }
    ShapeDefinition& ellipse = genericSlot(t, 1, "Ellipse", 0x2, 16, 85, 35);
    setParts(ellipse, {{12, 0, 0, 85, 35}});
    setTexts(ellipse, {{"Name", 4}});

    ShapeDefinition& classBox = genericSlot(t, 26, "Class", shape_kind::kClass, 13, 160, 80);
    // Lines at 30 and 60 split the box of 80 into bands of 30, 30 and 20, matching the three
    // texts.
    setParts(classBox, {{1, 0, 0, 160, 80}, {20, 0, 30, 160, 30}, {20, 0, 60, 160, 60}});
    setTexts(classBox, {{"Class Name", kKeep}, {"Attributes", kKeep}, {"Operations", kKeep}});

    // With these values and integer division the head spans 20,0 to 40,20, the body runs down x =
    // 30 from 20 to 53, the arms lie at y = 35 from 15 to 45, and the legs go from 30,53 to 15,70
    // and 45,70.
    const int w = 60, h = 70;
    ShapeDefinition& actor = genericSlot(t, 27, "Actor", shape_kind::kActor, 41, w, h);
    setParts(actor, {{11, w / 3, 0, w - w / 3, w / 3},
                     {20, w / 2, w / 3, w / 2, h - h / 4},
                     {20, w / 4, h / 2, w - w / 4, h / 2},
                     {20, w / 2, h - h / 4, w / 4, h},
                     {20, w / 2, h - h / 4, w - w / 4, h}});
    setTexts(actor, {{"Actor Name", 4}});

    ShapeDefinition& group = genericSlot(t, 51, "Group", shape_kind::kGroup, 17, 200, 200);
    setParts(group, {{1, 0, 0, 200, 200}});
    group.lineStyle = 2;

    ShapeDefinition& textField = genericSlot(t, 52, "Text Filed", shape_kind::kTextField, 33, 100, 100);
    setTexts(textField, {{"Text", kKeep}});
    // setTexts writes no rectangle, so the text's box of 50 by 20 is given separately.
    textField.texts[0].rect = RECT{0, 0, 50, 20};

    ShapeDefinition& arrow = genericSlot(t, 54, "Arrow", 0x0020000000000000, 1, 0, 0);
    setTexts(arrow, {{" ", 5}});
    arrow.endArrowHead = 1;

    struct LinkSlot {
        int slot;
        const char* name;
        ShapeKindFlags kind;
        int geometry;
        uint16_t endHead;
        uint16_t lineStyle;
    };
    // In this table the kind is the bit one below the slot number: slot 55 has bit 54 and slot 63
    // has bit 62. One bit each lets the in and out masks name every link kind on its own.
    static const LinkSlot links[] = {
        {55, "Arrow 2", 0x0040000000000000, 2, 3, 0},      {56, "Arrow 3", 0x0080000000000000, 6, 0, 0},
        {57, "Text Anchor", 0x0100000000000000, 4, 2, 0},  {58, "Arrow 5", 0x0200000000000000, 5, 0, 2},
        {59, "Arrow 6", 0x0400000000000000, 38, 0, 0},     {60, "Arrow 7", 0x0800000000000000, 3, 0, 0},
        {61, "Arrow 8", 0x1000000000000000, 8, 0, 0},      {62, "Arrow 9", 0x2000000000000000, 9, 0, 0},
        {63, "Arrow 10", 0x4000000000000000, 0, 0, 0},
    };
    for (const LinkSlot& l : links) {
        // The links are stored with a size of 0 by 0.
        ShapeDefinition& d = genericSlot(t, l.slot, l.name, l.kind, l.geometry, 0, 0);
        setTexts(d, {{"n..n", 1}, {"n..n", 3}});
        d.endArrowHead = l.endHead;
        d.lineStyle = l.lineStyle;
    }
}

// ---- Kind set-ups ----------------------------------------------------------------------------------

// The rulers of a kind: the switch, the horizontal ruler's unit and whether it is on; the vertical
// ruler counts in unit 0 and is off.
void setRulers(DiagramTemplate& t, int rulerSwitch, int horizontalUnit, int horizontalOn) {
    // The span is a view of the template's ruler data, so each set writes straight into the
    // template.
    records::RecordSpan ruler = t.Ruler();
    ruler.set(ruler_settings::rulerSwitch, rulerSwitch);
    ruler.set(ruler_settings::horizontalUnit, horizontalUnit);
    ruler.set(ruler_settings::verticalUnit, 0);
    ruler.set(ruler_settings::horizontalEnabled, horizontalOn);
    ruler.set(ruler_settings::verticalEnabled, 0);
}

// Seven entries that open every kind's list. They are part of the count passed to setButtons: the
// class set has 7 + 5 = 12.
constexpr int kFirstKindButtons[] = {600, 0, 552, 524, 551, 557, 0};

void setButtons(ConstructionButtons& buttons, std::initializer_list<int> own, int count) {
    int n = 0;
    for (int id : kFirstKindButtons) buttons.ids[n++] = id;
    for (int id : own) buttons.ids[n++] = id;
    // May be smaller than the number of ids written, which hides the last ones: with 12 ids and a
    // count of 10 the final two are left out. Ids beyond the list keep their earlier values. The
    // longest list is the activity set's, 7 + 13 = 20, and the ids array must hold it.
    buttons.count = count;
}

// The note, group, text field and text anchor of every kind. Kinds 6, 7 and 8 only activate the
// first three.
void setUpGeneralShapes(DiagramTemplate& t, int kind) {
    ShapeDefinition& textField = activate(t, 52, shape_kind::kTextField);
    ShapeDefinition& note = activate(t, 24, 0x0000000001000000);
    ShapeDefinition& group = activate(t, 51, shape_kind::kGroup);
    // True for kinds 1 to 5 and 9. For 6, 7 and 8 the three slots keep the names, sizes and parts
    // that the Generic template gave them.
    if (kind < 6 || kind == 9) {
        textField.name = kind == 1 || kind == 9 ? "Text Field" : "Text Filed";
        textField.commandId = 552;
        setSize(textField, 100, 100);
        // No parts, so nothing but the text remains to be drawn.
        textField.primitiveCount = 0;
        textField.lineStyle = 0;
        textField.fillColour = 0xFFFFFF;
        textField.textCount = 1;
        textField.memoryOnlyValue = 1;

        note.name = "Note ";
        note.commandId = 524;
        setSize(note, 100, 80);
        setParts(note, {{19, 0, 0, 100, 80}});
        note.textCount = 1;

        group.name = "Group";
        group.commandId = 551;
        setSize(group, 200, 200);
        setParts(group, {{1, 0, 0, 200, 200}});
        group.lineStyle = 2;
        group.textCount = 1;
    }
    // From here on the code runs for every kind, unlike the block above.
    ShapeDefinition& anchor = activate(t, 57, 0x0100000000000000);
    anchor.name = "Text Anchor";
    anchor.commandId = 557;
    setSize(anchor, 0, 0);
    anchor.primitiveCount = 0;
    anchor.fillColour = 0xFFFFFF;
    anchor.patternBackColour = 0xFFFFFF;
    // The first text is at position 1 throughout. The other two get 5 and 5 for kinds 1 and 9, 3
    // and 3 for kinds 2 and 4, and 5 and 3 for the rest.
    const int second = kind == 2 || kind == 4 ? 3 : 5;
    const int third = kind == 1 || kind == 9 ? 5 : 3;
    setTexts(anchor, {{" ", 1}, {"  ", second}, {"  ", third}});
}

// Takes over slot 11, which setUpStates uses for its end shape, so one kind cannot call both.
void setUpPackage(DiagramTemplate& t) {
    ShapeDefinition& d = define(t, 11, "Package", 0x1000, 40);
    setSize(d, 100, 70);
    // The body starts at y = 20, and a tab of 40 by 20 sits on its top left corner.
    setParts(d, {{1, 0, 20, 100, 70}, {1, 0, 0, 40, 20}});
    setTexts(d, {{"Package xx", 5}});
}

// Geometry and arrow heads are not written, so they stay as the Generic links in slots 54 to 56
// have them. The two associations differ in the order of their text positions: 1, 3, 5 against 1,
// 5, 3.
void setUpAssociations(DiagramTemplate& t) {
    ShapeDefinition& generalization = activate(t, 54, 0x0020000000000000);
    generalization.name = "Generalization";
    generalization.commandId = 554;
    setSize(generalization, 0, 0);
    setTexts(generalization, {{" ", 5}});
    ShapeDefinition& first = activate(t, 55, 0x0040000000000000);
    first.name = "Association 1";
    first.commandId = 555;
    setTexts(first, {{" ", 1}, {"  ", 3}, {"  ", 5}});
    ShapeDefinition& second = activate(t, 56, 0x0080000000000000);
    second.name = "Association 2";
    second.commandId = 556;
    setTexts(second, {{" ", 1}, {"  ", 5}, {"  ", 3}});
}

void setUpClass(DiagramTemplate& t, ConstructionButtons& buttons) {
    setUpGeneralShapes(t, 1);
    // define overwrites the geometry, so the slot's present value is handed back in to keep it.
    ShapeDefinition& classBox = define(t, 26, "Class", shape_kind::kClass, t.shapes[26].geometry);
    setSize(classBox, 160, 80);
    setParts(classBox, {{1, 0, 0, 160, 80}, {20, 0, 30, 160, 30}, {20, 0, 60, 160, 60}});
    setTexts(classBox, {{"Class Name", kKeep}, {"Attributes", kKeep}, {"Operations", kKeep}});
    setUpPackage(t);
    setUpAssociations(t);
    setButtons(buttons, {526, 511, 554, 555, 556}, 12);
}

// Serves kinds 2 to 5. The kind is only passed on to the general shapes; sequence selects the
// object in slot 8 and the rulers, and enhanced affects nothing but the button count.
void setUpCollaborationOrSequence(DiagramTemplate& t, ConstructionButtons& buttons, int kind, bool sequence,
                                  bool enhanced) {
    setUpGeneralShapes(t, kind);
    if (sequence) {
        ShapeDefinition& object = define(t, 8, "S.Object", shape_kind::kSequenceObject, 27);
        setSize(object, 80, 40);
        // The second part is a bar 4 wide, centred under the box at x = 40. It reaches down to 90,
        // well below the default height of 40.
        setParts(object, {{1, 0, 0, 80, 40}, {1, 38, 40, 42, 90}});
        // 5 is 1 + 4, the bits that the Rules page shows as Left and Right, so links meet the
        // object only at its sides.
        object.inSides = 5;
        object.outSides = 5;
        setRulers(t, 1, 5, 1);
        t.Ruler().set(ruler_settings::trailingValue, 0);
    } else {
        ShapeDefinition& object = define(t, 8, "Object", 0x100, 27);
        setSize(object, 80, 40);
        setParts(object, {{1, 0, 0, 80, 40}});
    }
    ShapeDefinition& condition = define(t, 4, "Condition", 0x10, 15);
    setSize(condition, 50, 50);
    setParts(condition, {{6, 0, 0, 50, 50}});

    ShapeDefinition& connector = define(t, 56, "Conditional Connector", 0x0080000000000000, 42);
    // Both heads are written explicitly, so the connector has none whatever the slot held before.
    connector.startArrowHead = 0;
    connector.endArrowHead = 0;
    setTexts(connector, {{" ", 1}, {" ", 5}, {" ", 3}});
    ShapeDefinition& synchronous = define(t, 60, "Synchrous Message", 0x0800000000000000, 3);
    synchronous.endArrowHead = 1;
    setTexts(synchronous, {{" ", 1}, {" ", 5}, {" ", 3}});
    ShapeDefinition& asynchronous = define(t, 58, "Asynchrous Message", 0x0200000000000000, 39);
    asynchronous.endArrowHead = 7;
    asynchronous.fillColour = 0;
    asynchronous.patternBackColour = 0;
    setTexts(asynchronous, {{" ", 1}, {" ", 5}, {" ", 3}});
    // Without the enhancement the two message buttons are left out; the shapes stay active.
    setButtons(buttons, {508, 504, 556, 560, 558}, enhanced ? 12 : 10);
}

// Leans on the Generic template more than the other sets: the actor keeps its name, size, parts
// and command 527, and slot 1 keeps its ellipse and command 501 and is only renamed.
void setUpUseCase(DiagramTemplate& t, ConstructionButtons& buttons) {
    setUpGeneralShapes(t, 6);
    activate(t, 27, shape_kind::kActor);
    activate(t, 1, 0x2).name = "UseCase";
    setUpPackage(t);
    setUpAssociations(t);
    setButtons(buttons, {527, 501, 511, 554, 555, 556}, 13);
}

// The slots the state and activity sets share.
void setUpStates(DiagramTemplate& t) {
    ShapeDefinition& start = define(t, 10, "Start", shape_kind::kStart, 44);
    setSize(start, 30, 30);
    setParts(start, {{11, 0, 0, 30, 30}});
    setTexts(start, {{nullptr, 4}});
    start.fillColour = 0xFFFFFF;
    start.patternBackColour = 0xFFFFFF;
    ShapeDefinition& end = define(t, 11, "End", 0x20000000, 43);
    setSize(end, 30, 30);
    // The inner circle runs from 8 to 22 in a box of 30, leaving a margin of 8 all round.
    setParts(end, {{11, 0, 0, 30, 30}, {11, 8, 8, 22, 22}});
    setTexts(end, {{nullptr, 4}});
    // The Generic template gives kind 0x1 to slot 14, and in a state diagram that slot still holds
    // it though it is not activated. A kind alone therefore does not identify a slot.
    ShapeDefinition& state = define(t, 13, "State", 0x1, 32);
    setSize(state, 100, 40);
    setParts(state, {{2, 0, 0, 100, 40}});
    setTexts(state, {{nullptr, 4}});
    ShapeDefinition& transition = activate(t, 54, 0x0020000000000000);
    transition.name = "Transition";
    transition.commandId = 554;
    setTexts(transition, {{" ", 5}});
}

void setUpState(DiagramTemplate& t, ConstructionButtons& buttons) {
    setUpGeneralShapes(t, 7);
    setUpStates(t);
    ShapeDefinition& toSelf = define(t, 31, "ToSelf", shape_kind::kToSelf, 48);
    setSize(toSelf, 0, 0);
    toSelf.primitives[0] = ShapePrimitive{0, 0, 15, 50, 0, 1};  // the count stays as it was
    setTexts(toSelf, {{" ", 5}});
    // Only the switches are cleared; the units keep their values, which is why setRulers is not
    // used.
    records::RecordSpan ruler = t.Ruler();
    ruler.set(ruler_settings::rulerSwitch, 0);
    ruler.set(ruler_settings::horizontalEnabled, 0);
    ruler.set(ruler_settings::verticalEnabled, 0);
    setButtons(buttons, {510, 511, 513, 0, 554, 531}, 13);
}

void setUpActivity(DiagramTemplate& t, ConstructionButtons& buttons) {
    setUpGeneralShapes(t, 8);
    setUpStates(t);
    ShapeDefinition& activity = define(t, 14, "Activity", 0x2, 18);
    setSize(activity, 100, 30);
    // The horizontal lines stop 15 short of either edge, and the two end pieces close the outline
    // there, the right one given from top to bottom and the left one from bottom to top.
    setParts(activity, {{20, 15, 0, 85, 0}, {20, 15, 30, 85, 30}, {18, 85, 0, 85, 30}, {17, 15, 30, 15, 0}});
    setTexts(activity, {{nullptr, 4}});
    ShapeDefinition& object = define(t, 2, "Object", 0x4, 30);
    setSize(object, 50, 50);
    setParts(object, {{1, 0, 0, 50, 50}});
    setTexts(object, {{nullptr, 4}});
    // activate rather than define, so the slot keeps its Generic name and command id 504, which
    // the button list below uses.
    ShapeDefinition& decision = activate(t, 4, 0x10);
    decision.geometry = 15;
    setSize(decision, 34, 34);
    setParts(decision, {{6, 0, 0, 34, 33}});
    setTexts(decision, {{nullptr, 4}});
    ShapeDefinition& vertical = define(t, 29, "Vertical", 0x0000000200000000, 46);
    // One unit larger each way than the part, whose far corner is at 5,50.
    setSize(vertical, 6, 51);
    setParts(vertical, {{1, 0, 0, 5, 50}});
    // Any kind may link to and from the bar, but only in on the left and out on the right. The
    // horizontal bar works the same way from top to bottom.
    vertical.inShapesMask = vertical.outShapesMask = kAllKinds;
    vertical.inSides = node_side::kLeft;
    vertical.outSides = node_side::kRight;
    ShapeDefinition& horizontal = define(t, 28, "Horozintal", 0x0000000100000000, 45);
    setSize(horizontal, 51, 6);
    setParts(horizontal, {{1, 0, 0, 50, 5}});
    horizontal.inShapesMask = horizontal.outShapesMask = kAllKinds;
    horizontal.inSides = node_side::kTop;
    horizontal.outSides = node_side::kBottom;
    ShapeDefinition& swimlane = define(t, 30, "Swimlane", shape_kind::kSwimlane, 47);
    setSize(swimlane, 2, 32000);
    // Five lines side by side at x = 0 to 4 form a single thick stroke down the page.
    setParts(swimlane, {{20, 0, 0, 0, 32600}, {20, 1, 0, 1, 32600}, {20, 2, 0, 2, 32600}, {20, 3, 0, 3, 32600},
                        {20, 4, 0, 4, 32600}});
    // With empty masks and no sides, the rules allow no link to start or end at a swimlane.
    swimlane.inShapesMask = swimlane.outShapesMask = 0;
    swimlane.inSides = swimlane.outSides = 0;
    swimlane.memoryOnlyValue = 0;
    ShapeDefinition& toSelf = define(t, 31, "ToSelf", shape_kind::kToSelf, 48);
    toSelf.endArrowHead = 1;
    // Differs from the state set, which writes a first part and leaves the count alone.
    toSelf.primitiveCount = 0;
    toSelf.textCount = 1;
    ShapeDefinition& flow = define(t, 58, "Object Flow", 0x0200000000000000, 49);
    flow.lineStyle = 2;
    flow.endArrowHead = 1;
    flow.fillColour = 0;
    flow.patternBackColour = 0;
    setTexts(flow, {{"n..n", 1}, {"n..n", 3}});
    // Has to follow setTexts, which sets the count to 2. The two texts keep their words and
    // positions but are not counted.
    flow.textCount = 0;
    setRulers(t, 1, 6, 1);
    setButtons(buttons, {510, 511, 513, 514, 502, 504, 529, 528, 530, 0, 554, 531, 558}, 20);
}

void setUpComponent(DiagramTemplate& t, ConstructionButtons& buttons) {
    setUpGeneralShapes(t, 9);
    setUpPackage(t);
    struct Component {
        int slot;
        const char* name;
        ShapeKindFlags kind;
        int geometry;
        int width, height;
        // The array has a fixed length, so partCount must say how many entries are real; the rest
        // are zero and must not be copied.
        Part parts[4];
        int partCount;
        const char* text;
    };
    // The Generic template does not name these slots, so their colours come from the blank
    // pattern. The name Package occurs twice in this kind, in slots 11 and 17, with different
    // kinds and the commands 511 and 517.
    static const Component components[] = {
        {15, "Component", 0x0000020000000000, 51, 60, 70, {{1, 12, 0, 60, 70}, {1, 0, 20, 25, 30}, {1, 0, 40, 25, 50}}, 3,
         "Component xx"},
        {16, "Subprogram", 0x0000040000000000, 50, 50, 70, {{1, 0, 0, 50, 20}, {1, 0, 20, 50, 70}}, 2, "Subprogram xx"},
        {17, "Package", 0x0000080000000000, 52, 60, 70,
         {{1, 12, 0, 60, 70}, {1, 0, 12, 25, 22}, {12, 0, 28, 25, 42}, {1, 0, 47, 25, 56}}, 4, "Package xx"},
        {18, "Task", 0x0000100000000000, 53, 70, 70,
         {{22, 10, 0, 70, 70}, {1, 13, 12, 38, 22}, {12, 8, 27, 33, 41}, {1, 3, 47, 28, 56}}, 4, "Task xx"},
        {19, "Data base", 0x0000200000000000, 54, 50, 60, {{1, 0, 10, 49, 50}, {12, 0, 0, 50, 20}, {12, 0, 40, 50, 60}}, 3,
         "Data base xx"},
    };
    for (const Component& c : components) {
        ShapeDefinition& d = define(t, c.slot, c.name, c.kind, c.geometry);
        setSize(d, c.width, c.height);
        setParts(d, c.parts, c.partCount);
        setTexts(d, {{c.text, 4}});
    }
    ShapeDefinition& dependency = define(t, 58, "Dependency", 0x0200000000000000, 49);
    dependency.lineStyle = 2;
    dependency.endArrowHead = 2;
    dependency.fillColour = 0;
    dependency.patternBackColour = 0;
    dependency.textCount = 0;
    setButtons(buttons, {511, 515, 516, 517, 518, 519, 558}, 14);
}

}  // namespace

// Overwrites every slot, the bands and the ruler, so calling it after ApplyDiagramKind would undo
// the set-up.
void BuildGenericTemplate(DiagramTemplate& t) {
    const ShapeDefinition pattern = patternDefinition();
    for (int slot = 0; slot < kShapeSlotCount; ++slot) {
        t.shapes[slot] = pattern;
        // After the copy, which would otherwise put the pattern's own number in every slot.
        t.shapes[slot].slot = static_cast<uint16_t>(slot);
    }
    t.templateValue = 1;
    t.gridWidth = 100;
    t.snapToGrid = FALSE;
    t.name = "Generic";
    const LOGFONTA font = TemplateFont();
    records::RecordSpan bands = t.Bands();
    // Cleared before the title width and font are stored, since clearing afterwards would wipe
    // them. The ruler below follows the same order and stays switched off until a kind turns it
    // on.
    std::fill(std::begin(t.bands), std::end(t.bands), 0);
    bands.set(band_settings::titleWidth, 10);
    StoreFont(bands, band_settings::font, font);
    std::fill(std::begin(t.ruler), std::end(t.ruler), 0);
    StoreFont(t.Ruler(), ruler_settings::font, font);
    // Not a fixed colour: the preview paints this value in the system's window colour.
    t.backgroundColour = 0xFFFFFFFFu;
    fillGenericSlots(t);
}

// Kinds 1 to 9 have a set-up. For any other value, including 0 for Generic, it returns FALSE and
// leaves the template and the buttons untouched.
BOOL ApplyDiagramKind(int kind, DiagramTemplate& t, ConstructionButtons& buttons) {
    switch (kind) {
    case 1: setUpClass(t, buttons); break;
    // The last two arguments are sequence and enhanced: kinds 2 and 4 are the collaboration pair,
    // 3 and 5 the sequence pair.
    case 2: setUpCollaborationOrSequence(t, buttons, kind, false, true); break;
    case 3: setUpCollaborationOrSequence(t, buttons, kind, true, true); break;
    case 4: setUpCollaborationOrSequence(t, buttons, kind, false, false); break;
    case 5: setUpCollaborationOrSequence(t, buttons, kind, true, false); break;
    case 6: setUpUseCase(t, buttons); break;
    case 7: setUpState(t, buttons); break;
    case 8: setUpActivity(t, buttons); break;
    case 9: setUpComponent(t, buttons); break;
    default: return FALSE;
    }
    return TRUE;
}

// The index is the kind number, so the order must match the cases of ApplyDiagramKind, and a new
// kind also needs the limit of 9 raised. Other values give null, which callers have to expect; the
// strings are static and must not be freed.
const char* DefaultTemplateName(int kind) {
    static const char* const names[] = {"Generic",
                                        "Default Class Diagram",
                                        "Default Enhanced Collaborat Diagram",
                                        "Default Enhanced Sequence Diagram",
                                        "Default Collaborat Diagram",
                                        "Default Sequence Diagram",
                                        "Default UseCase Diagram",
                                        "Default State Diagram",
                                        "Default Activity Diagram",
                                        "Default Component Diagram"};
    return kind >= 0 && kind <= 9 ? names[kind] : nullptr;
}
