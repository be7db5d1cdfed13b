// What a form's script reads and sets on each kind of object, drawn or live: position and size,
// colours, text and value, enabled, the list methods; the live windows the controls get; and how
// each kind is drawn.
#include "platform/formkit/form_objects.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using formscript::Value;

// Every class of the kit, with the name its objects are numbered after and the class of the window
// it runs as (null: it stays drawn).
struct KitClass {
    const char* baseCode;
    std::unique_ptr<CHyperOb> (*make)();
    bool control;
    const char* liveClass;
};

template <class T>
std::unique_ptr<CHyperOb> MakeKitObject() {
    return std::make_unique<T>();
}

const KitClass kKitClasses[] = {
    {"Line", MakeKitObject<CLineOb>, false, nullptr},
    {"Polyline", MakeKitObject<CPolyLineOb>, false, nullptr},
    {"Border", MakeKitObject<CBorderOb>, false, nullptr},
    {"Arc", MakeKitObject<CArcOb>, false, nullptr},
    {"Ellipse", MakeKitObject<CCircleOb>, false, nullptr},
    {"Text", MakeKitObject<CTextOb>, false, nullptr},
    {"Frame", MakeKitObject<CRectOb>, false, nullptr},
    {"Bitmap", MakeKitObject<CBitmapOb>, false, nullptr},
    {"Button", MakeKitObject<CBtnRteOb>, true, "Button"},
    {"CheckButton", MakeKitObject<CCheckOb>, true, "Button"},
    {"RadioButton", MakeKitObject<CRadioOb>, true, "Button"},
    {"ComboBox", MakeKitObject<CComboOb>, true, "ComboBox"},
    {"ListBox", MakeKitObject<CListBoxOb>, true, "ListBox"},
    {"EditBox", MakeKitObject<CEditCtrlL0>, true, "Edit"},
    {"MultiEditBox", MakeKitObject<CMLEditOb>, true, "Edit"},
    {"Slider", MakeKitObject<CSliderOb>, true, "msctls_trackbar32"},
    {"Spinner", MakeKitObject<CSpinnerOb>, true, "msctls_updown32"},
    {"ActiveX", MakeKitObject<CGenericOcx>, true, nullptr},
};

class FormObjectPropertiesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        form_ = CreateWindowExA(0, "Static", "form", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
        ASSERT_NE(0u, form_);
    }
    void TearDown() override {
        DestroyWindow(form_);
        PlatformTest::TearDown();
    }
    static Value Read(CHyperOb& object, const char* name) {
        Value out;
        EXPECT_TRUE(object.GetScriptProperty(name, out)) << name;
        return out;
    }
    static std::string Set(CHyperOb& object, const char* name, const Value& value) {
        std::string error;
        if (!object.SetScriptProperty(name, value, error)) return error.empty() ? "refused" : error;
        return "";
    }
    // The live window's place in the form, as left, top, width, height.
    std::vector<long> LivePlace(HWND live) const {
        RECT r{};
        GetWindowRect(live, &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(0, form_, corners, 2);
        return {corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y};
    }
    static std::vector<long> ScriptPlace(CHyperOb& object) {
        return {static_cast<long>(Read(object, "Left").number), static_cast<long>(Read(object, "Top").number),
                static_cast<long>(Read(object, "Width").number), static_cast<long>(Read(object, "Height").number)};
    }
    HWND form_ = 0;
};

std::string WindowTextOf(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Each property set moves or sizes the object as it says and nothing else, on every class, drawn or
// live: Left and Top move without resizing, Width and Height size from the left and top edge (a
// negative size is none), names in any case, numbers given as text too.
TEST_F(FormObjectPropertiesTest, PositionAndSizeReadBackAfterTheyAreSet_OnEveryClass) {
    struct Step {
        const char* name;
        Value value;
        long left, top, width, height;
    };
    const Step steps[] = {
        {"Left", Value::Number(30), 30, 20, 100, 24},
        {"Top", Value::Number(50), 30, 50, 100, 24},
        {"Width", Value::Number(60), 30, 50, 60, 24},
        {"Height", Value::Number(40), 30, 50, 60, 40},
        {"top", Value::Text("7"), 30, 7, 60, 40},
        {"LEFT", Value::Number(5.9), 5, 7, 60, 40},
        {"Top", Value::Number(-12), 5, -12, 60, 40},
        {"width", Value::Number(-3), 5, -12, 0, 40},
        {"Height", Value::Text("-8"), 5, -12, 0, 0},
        {"Width", Value::Number(17), 5, -12, 17, 0},
        {"Left", Value::Number(0), 0, -12, 17, 0},
        {"Height", Value::Number(9), 0, -12, 17, 9},
    };
    for (const KitClass& k : kKitClasses) {
        for (const bool live : {false, true}) {
            if (live && !k.liveClass) continue;
            SCOPED_TRACE(std::string(k.baseCode) + (live ? " live" : " drawn"));
            std::unique_ptr<CHyperOb> object = k.make();
            object->SetRect(RECT{10, 20, 110, 44});
            if (live) {
                ASSERT_TRUE(object->MakeLiveWindow(form_, 1001));
            }
            EXPECT_EQ((std::vector<long>{10, 20, 100, 24}), ScriptPlace(*object));
            for (const Step& s : steps) {
                SCOPED_TRACE(std::string(s.name) + " = " + s.value.AsText());
                EXPECT_EQ("", Set(*object, s.name, s.value));
                const std::vector<long> expected{s.left, s.top, s.width, s.height};
                EXPECT_EQ(expected, ScriptPlace(*object));
                const RECT r = object->GetRect();
                EXPECT_EQ(expected, (std::vector<long>{r.left, r.top, r.right - r.left, r.bottom - r.top}));
                if (live) {
                    EXPECT_EQ(expected, LivePlace(object->LiveWindow()));
                }
            }
        }
    }
}

// The colours take the low 24 bits of the number; a bad number changes nothing and says why; Code
// is read only while the form runs; a name the objects do not have is refused without a reason.
TEST_F(FormObjectPropertiesTest, ColoursReadBack_AndBadValuesChangeNothing) {
    for (const KitClass& k : kKitClasses) {
        SCOPED_TRACE(k.baseCode);
        std::unique_ptr<CHyperOb> object = k.make();
        object->SetRect(RECT{10, 20, 110, 44});
        object->SetCode("Thing3");
        EXPECT_EQ("", Set(*object, "ForeColor", Value::Number(0x123456)));
        EXPECT_EQ("", Set(*object, "backcolor", Value::Text("16777471")));  // 0x10000FF
        EXPECT_EQ(0x123456, Read(*object, "ForeColor").number);
        EXPECT_EQ(0xFF, Read(*object, "BackColor").number);
        EXPECT_EQ(0x123456u, object->m_foreColour);
        EXPECT_EQ(0xFFu, object->m_backColour);
        EXPECT_EQ("Thing3", Read(*object, "code").AsText());

        struct Refusal {
            const char* name;
            Value value;
            const char* error;
        };
        const Refusal refusals[] = {
            {"Left", Value::Text("abc"), "Type mismatch: Left takes a number"},
            {"Top", Value::Text(""), "Type mismatch: Top takes a number"},
            {"Width", Value::Text("12x"), "Type mismatch: Width takes a number"},
            {"Height", Value::Number(1e9), "Overflow"},
            {"Left", Value::Number(-1e9), "Overflow"},
            {"Top", Value::Number(std::numeric_limits<double>::quiet_NaN()), "Overflow"},
            {"ForeColor", Value::Text("red"), "Type mismatch: ForeColor takes a number"},
            {"BackColor", Value::Number(2e9), "Overflow"},
            {"Code", Value::Text("Other"), "Code cannot be changed while the form runs"},
            {"Colour", Value::Number(1), "refused"},
        };
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.name);
            EXPECT_EQ(r.error, Set(*object, r.name, r.value));
            EXPECT_EQ((std::vector<long>{10, 20, 100, 24}), ScriptPlace(*object));
            EXPECT_EQ(0x123456u, object->m_foreColour);
            EXPECT_EQ(0xFFu, object->m_backColour);
            EXPECT_EQ(CString("Thing3"), object->GetCode());
        }
        Value none;
        EXPECT_FALSE(object->GetScriptProperty("Colour", none));
    }
}

// Text and Value as each kind of control takes them while it runs: a check or radio button's Value
// is its check (1 or 0), a slider's or spinner's its position from 0 to 100, anything else's its
// text; a list box's text is its items, read back as the selected one.
TEST_F(FormObjectPropertiesTest, TextAndValueReadBackAsEachKindOfControlTakesThem) {
    struct Case {
        size_t kitClass;  // index into kKitClasses
        const char* name;
        Value value;
        const char* readName;
        const char* read;       // the value read back, as text
        const char* shownText;  // the live window's text, null: not looked at
    };
    const Case cases[] = {
        {13, "Text", Value::Text("abc"), "Text", "abc", "abc"},
        {13, "Value", Value::Text("def"), "Value", "def", "def"},
        {14, "Value", Value::Text("line"), "Text", "line", "line"},
        {8, "Value", Value::Text("OK"), "Text", "OK", "OK"},
        {9, "Text", Value::Text("Agree"), "Text", "Agree", "Agree"},
        {9, "Value", Value::Number(1), "Value", "1", nullptr},
        {9, "Value", Value::Text("0"), "Value", "0", nullptr},
        {10, "Value", Value::Number(7), "Value", "1", nullptr},
        {15, "Value", Value::Number(40), "Value", "40", nullptr},
        {15, "Value", Value::Number(250), "Value", "100", nullptr},
        {16, "Value", Value::Text("-5"), "value", "0", nullptr},
        {16, "Value", Value::Number(70), "Value", "70", nullptr},
        {11, "Text", Value::Text("one"), "Text", "one", "one"},
        {12, "Text", Value::Text("a\nb\nc"), "Text", "", nullptr},
    };
    for (const Case& c : cases) {
        const KitClass& k = kKitClasses[c.kitClass];
        SCOPED_TRACE(std::string(k.baseCode) + "." + c.name + " = " + c.value.AsText());
        std::unique_ptr<CHyperOb> object = k.make();
        object->SetRect(RECT{10, 10, 150, 40});
        ASSERT_TRUE(object->MakeLiveWindow(form_, 1002));
        EXPECT_EQ("", Set(*object, c.name, c.value));
        EXPECT_EQ(c.read, Read(*object, c.readName).AsText());
        if (c.shownText) {
            EXPECT_EQ(c.shownText, WindowTextOf(object->LiveWindow()));
        }
    }
    // The list box: its items from the text's lines, the selected one read as its text and value.
    CListBoxOb list;
    list.SetRect(RECT{10, 10, 150, 90});
    ASSERT_TRUE(list.MakeLiveWindow(form_, 1003));
    EXPECT_EQ("", Set(list, "Text", Value::Text("a\r\nb\nc\n")));
    EXPECT_EQ(3, SendMessageA(list.LiveWindow(), LB_GETCOUNT, 0, 0));
    SendMessageA(list.LiveWindow(), LB_SETCURSEL, 1, 0);
    EXPECT_EQ("b", Read(list, "Text").AsText());
    EXPECT_EQ("b", Read(list, "Value").AsText());
    // A check box's Value follows its window's check, however it came about.
    CCheckOb check;
    check.SetRect(RECT{10, 10, 150, 30});
    ASSERT_TRUE(check.MakeLiveWindow(form_, 1004));
    SendMessageA(check.LiveWindow(), BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(1, Read(check, "Value").number);
    EXPECT_EQ("Type mismatch: Value takes a number", Set(check, "Value", Value::Text("yes")));
    EXPECT_EQ(1, Read(check, "Value").number);
}

// Drawn (the form not running, or a kind that stays drawn) the text is what was set; a slider's
// Value is kept in its text, bounded as when it runs.
TEST_F(FormObjectPropertiesTest, WithoutALiveWindowTheTextKeepsWhatWasSet) {
    CTextOb text;
    EXPECT_EQ("", Set(text, "Text", Value::Text("Hello")));
    EXPECT_EQ("Hello", Read(text, "Value").AsText());
    EXPECT_EQ(CString("Hello"), text.m_text);
    CSliderOb slider;
    EXPECT_EQ("", Set(slider, "Value", Value::Number(130)));
    EXPECT_EQ(100, Read(slider, "Value").number);
    EXPECT_EQ(CString("100"), slider.m_text);
    EXPECT_EQ("", Set(slider, "Value", Value::Text("12")));
    EXPECT_EQ(12, Read(slider, "Value").number);
    EXPECT_TRUE(Read(slider, "Enabled").boolean);
}

// Without a live window (the form not running) a check or radio button keeps the Value a script
// set, as 1 or 0, and every object the Enabled; each reads back, and the window the object gets
// when the form runs starts from them.
TEST_F(FormObjectPropertiesTest, WithoutALiveWindowValueAndEnabledAreKept_AndTheLiveWindowStartsFromThem) {
    struct Case {
        size_t kitClass;  // index into kKitClasses
        const char* name;
        Value value;
        const char* read;  // Value (1 or 0) or Enabled (True or False) read back, as text
    };
    const Case cases[] = {
        {9, "Value", Value::Number(1), "1"},
        {9, "value", Value::Text("5"), "1"},
        {10, "Value", Value::Number(-2), "1"},
        {10, "Value", Value::Text("0"), "0"},
        {9, "Enabled", Value::Bool(false), "False"},
        {10, "Enabled", Value::Text("0"), "False"},
        {13, "Enabled", Value::Bool(false), "False"},
        {9, "Enabled", Value::Number(1), "True"},
    };
    for (const Case& c : cases) {
        const KitClass& k = kKitClasses[c.kitClass];
        SCOPED_TRACE(std::string(k.baseCode) + "." + c.name + " = " + c.value.AsText());
        std::unique_ptr<CHyperOb> object = k.make();
        object->SetRect(RECT{10, 10, 150, 30});
        EXPECT_EQ("", Set(*object, c.name, c.value));
        const bool value = std::strcmp(c.name, "Enabled") != 0;
        EXPECT_EQ(c.read, Read(*object, value ? "Value" : "Enabled").AsText());
        ASSERT_TRUE(object->MakeLiveWindow(form_, 1007));
        EXPECT_EQ(c.read, Read(*object, value ? "Value" : "Enabled").AsText()) << "live";
        if (value) {
            EXPECT_EQ(std::string(c.read) == "1" ? BST_CHECKED : BST_UNCHECKED, SendMessageA(object->LiveWindow(), BM_GETCHECK, 0, 0));
        } else {
            EXPECT_EQ(std::string(c.read) == "True", IsWindowEnabled(object->LiveWindow()) != FALSE);
        }
    }
    // A refused value keeps what was there.
    CCheckOb check;
    EXPECT_EQ("", Set(check, "Value", Value::Number(1)));
    EXPECT_EQ("Type mismatch: Value takes a number", Set(check, "Value", Value::Text("yes")));
    EXPECT_EQ(1, Read(check, "Value").number);
}

TEST_F(FormObjectPropertiesTest, EnabledTurnsTheLiveWindowOffAndOn) {
    CEditCtrlL0 edit;
    edit.SetRect(RECT{10, 10, 150, 30});
    ASSERT_TRUE(edit.MakeLiveWindow(form_, 1005));
    const struct {
        Value value;
        bool enabled;
    } steps[] = {{Value::Bool(false), false}, {Value::Bool(true), true}, {Value::Text("0"), false}, {Value::Number(1), true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.value.AsText());
        EXPECT_EQ("", Set(edit, "enabled", s.value));
        EXPECT_EQ(s.enabled, IsWindowEnabled(edit.LiveWindow()) != FALSE);
        EXPECT_EQ(s.enabled, Read(edit, "Enabled").boolean);
    }
}

// AddItem and Clear change a combo or list box's items (in its text, and in its window while it
// runs); SetFocus gives a live control the focus; other objects have no such methods.
TEST_F(FormObjectPropertiesTest, ListMethodsChangeTheItems_OtherObjectsHaveNone) {
    for (const size_t index : {size_t{11}, size_t{12}}) {
        for (const bool live : {false, true}) {
            const KitClass& k = kKitClasses[index];
            SCOPED_TRACE(std::string(k.baseCode) + (live ? " live" : " drawn"));
            std::unique_ptr<CHyperOb> object = k.make();
            object->SetRect(RECT{10, 10, 150, 90});
            if (live) {
                ASSERT_TRUE(object->MakeLiveWindow(form_, 1006));
            }
            const UINT count = index == 11 ? CB_GETCOUNT : LB_GETCOUNT;
            Value out;
            std::string error;
            EXPECT_TRUE(object->CallScriptMethod("AddItem", {Value::Text("first")}, out, nullptr, error));
            EXPECT_TRUE(object->CallScriptMethod("additem", {Value::Number(2)}, out, nullptr, error));
            EXPECT_EQ(CString("first\n2"), object->m_text);
            if (live) {
                EXPECT_EQ(2, SendMessageA(object->LiveWindow(), count, 0, 0));
            }
            EXPECT_FALSE(object->CallScriptMethod("AddItem", {}, out, nullptr, error));
            EXPECT_EQ("AddItem takes the item's text", error);
            error.clear();
            EXPECT_FALSE(object->CallScriptMethod("AddItem", {Value::Text("a"), Value::Text("b")}, out, nullptr, error));
            EXPECT_EQ("AddItem takes the item's text", error);
            EXPECT_EQ(CString("first\n2"), object->m_text);
            EXPECT_TRUE(object->CallScriptMethod("Clear", {}, out, nullptr, error));
            EXPECT_EQ(CString(""), object->m_text);
            if (live) {
                EXPECT_EQ(0, SendMessageA(object->LiveWindow(), count, 0, 0));
            }
            EXPECT_TRUE(object->CallScriptMethod("SetFocus", {}, out, nullptr, error));
            if (live) {
                EXPECT_EQ(object->LiveWindow(), GetFocus());
            }
        }
    }
    CBtnRteOb button;
    Value out;
    std::string error;
    EXPECT_FALSE(button.CallScriptMethod("AddItem", {Value::Text("x")}, out, nullptr, error));
    EXPECT_FALSE(button.CallScriptMethod("Clear", {}, out, nullptr, error));
    EXPECT_FALSE(button.CallScriptMethod("Open", {}, out, nullptr, error));
    EXPECT_EQ("", error);
    EXPECT_EQ(CString(""), button.m_text);
}

// What each class is: the name its objects are numbered after, whether it is a control, and the
// window it runs as, over its rectangle with its text (a list's lines as items, a slider's or
// spinner's number as its position from 0 to 100); ending the run ends the window.
TEST_F(FormObjectPropertiesTest, EachClassHasItsBaseCodeAndRunsAsItsWindow) {
    for (const KitClass& k : kKitClasses) {
        SCOPED_TRACE(k.baseCode);
        std::unique_ptr<CHyperOb> object = k.make();
        EXPECT_EQ(CString(k.baseCode), object->BaseCode());
        EXPECT_EQ(k.control, object->IsControl() != FALSE);
        object->SetRect(RECT{20, 30, 140, 70});
        object->m_text = "x\ny";
        EXPECT_EQ(k.liveClass != nullptr, object->MakeLiveWindow(form_, 1007) != FALSE);
        if (!k.liveClass) {
            EXPECT_EQ(0u, object->LiveWindow());
            continue;
        }
        const HWND live = object->LiveWindow();
        ASSERT_NE(0u, live);
        EXPECT_EQ(TRUE, object->MakeLiveWindow(form_, 1008)) << "a second call keeps the window";
        EXPECT_EQ(live, object->LiveWindow());
        char name[64] = "";
        GetClassNameA(live, name, sizeof name);
        EXPECT_STRCASEEQ(k.liveClass, name);
        EXPECT_EQ(form_, GetParent(live));
        EXPECT_EQ(1007, GetDlgCtrlID(live));
        EXPECT_EQ((std::vector<long>{20, 30, 120, 40}), LivePlace(live));
        const std::string base = k.baseCode;
        if (base == "ComboBox") {
            EXPECT_EQ(2, SendMessageA(live, CB_GETCOUNT, 0, 0));
        } else if (base == "ListBox") {
            EXPECT_EQ(2, SendMessageA(live, LB_GETCOUNT, 0, 0));
        } else if (base != "Slider" && base != "Spinner") {
            EXPECT_EQ("x\ny", WindowTextOf(live));
        }
        object->OnToolEvent(0);
        EXPECT_TRUE(object->IsActivated());
        object->OnToolEvent(1);
        EXPECT_FALSE(object->IsActivated());
        EXPECT_EQ(0u, object->LiveWindow());
        EXPECT_FALSE(IsWindow(live));
    }
    // A slider and a spinner start at the number of their text, bounded to 0 to 100.
    const struct {
        const char* text;
        LRESULT position;
    } starts[] = {{"35", 35}, {"250", 100}, {"-4", 0}, {"", 0}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.text);
        CSliderOb slider;
        CSpinnerOb spinner;
        slider.m_text = spinner.m_text = s.text;
        slider.SetRect(RECT{10, 10, 200, 40});
        spinner.SetRect(RECT{10, 50, 30, 80});
        ASSERT_TRUE(slider.MakeLiveWindow(form_, 1009));
        ASSERT_TRUE(spinner.MakeLiveWindow(form_, 1010));
        EXPECT_EQ(s.position, SendMessageA(slider.LiveWindow(), TBM_GETPOS, 0, 0));
        EXPECT_EQ(s.position, SendMessageA(spinner.LiveWindow(), UDM_GETPOS32, 0, 0));
        EXPECT_EQ(s.position, static_cast<LRESULT>(Read(slider, "Value").number));
    }
}

// Lines keep their corners as drawn (they may run any way); every other object's corners are put
// in order.
TEST_F(FormObjectPropertiesTest, OnlyLinesKeepReversedCorners) {
    for (const KitClass& k : kKitClasses) {
        SCOPED_TRACE(k.baseCode);
        std::unique_ptr<CHyperOb> object = k.make();
        RECT r{90, 80, 10, 20};
        const bool line = std::string(k.baseCode) == "Line" || std::string(k.baseCode) == "Polyline";
        EXPECT_EQ(line ? 1 : 0, object->AdjustRect(&r));
        const RECT expected = line ? RECT{90, 80, 10, 20} : RECT{10, 20, 90, 80};
        EXPECT_EQ(expected.left, r.left);
        EXPECT_EQ(expected.top, r.top);
        EXPECT_EQ(expected.right, r.right);
        EXPECT_EQ(expected.bottom, r.bottom);
    }
}

// An event's data changes the object only when it differs from its text; the view object takes
// "colour=<n>" as its background and nothing else.
TEST_F(FormObjectPropertiesTest, EventDataChangesOnlyWhatDiffers) {
    CEditCtrlL0 edit;
    edit.m_text = "same";
    EXPECT_FALSE(edit.EventData("same"));
    EXPECT_TRUE(edit.EventData("new"));
    EXPECT_EQ(CString("new"), edit.m_text);
    CHyperViewOb view;
    EXPECT_FALSE(view.EventData("color=255"));
    EXPECT_EQ(0u, view.BackgroundColour());
    EXPECT_TRUE(view.EventData("colour=255"));
    EXPECT_EQ(255u, view.BackgroundColour());
}

// A picture property names a linked file (kind 3) or none (kind 0); embedded bytes give way to it.
TEST_F(FormObjectPropertiesTest, APictureNamesItsFileOrNone) {
    CExtDib bound;
    bound.kind = 1;
    bound.bytes = {1, 2, 3};
    CPropBitmap picture(5, "Picture", 100, 8, &bound);
    EXPECT_EQ(CString(""), picture.GetText());
    picture.SetText("logo.bmp");
    EXPECT_EQ(3, bound.kind);
    EXPECT_EQ(CString("logo.bmp"), bound.fileName);
    EXPECT_TRUE(bound.bytes.empty());
    EXPECT_EQ(CString("logo.bmp"), picture.GetText());
    EXPECT_EQ(0u, bound.MakeBitmap()) << "no such file";
    picture.SetText("");
    EXPECT_EQ(0, bound.kind);
    EXPECT_TRUE(bound.IsEmpty());
    EXPECT_EQ(0u, bound.MakeBitmap());
}

// How each kind looks at design time on a white form, black pen and font: the probes (x, y) that
// must be dark or lit in a 160 x 80 image of the object over (20, 20)-(140, 60).
TEST_F(FormObjectPropertiesTest, EachKindIsDrawnAsItsShape) {
    struct Probe {
        int x, y;
        COLORREF colour;  // exact colour, or kDark for anything darker than mid-grey
    };
    constexpr COLORREF kDark = 0xFF000000;
    constexpr COLORREF white = RGB(255, 255, 255);
    struct Case {
        size_t kitClass;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {0, {{20, 20, kDark}, {80, 40, kDark}, {110, 50, kDark}, {80, 22, white}}},                       // line
        {1, {{30, 30, kDark}, {99, 30, kDark}, {30, 50, white}}},                                        // polyline
        {2, {{20, 40, kDark}, {139, 40, kDark}, {80, 20, kDark}, {80, 59, kDark}, {25, 25, white}}},      // border
        {3, {{80, 20, kDark}, {20, 40, kDark}, {138, 40, white}, {80, 58, white}}},                         // arc
        {10, {{20, 40, kDark}, {26, 33, kDark}, {26, 40, white}, {138, 22, white}}},                       // radio button
        {4, {{20, 40, kDark}, {80, 20, kDark}, {22, 22, white}, {80, 40, white}}},                         // ellipse
        {6, {{20, 40, kDark}, {80, 59, kDark}, {22, 22, white}}},                                         // frame
        {7, {{20, 40, kDark}, {80, 40, kDark}, {125, 25, white}}},                                        // bitmap
        {8, {{22, 22, RGB(212, 208, 200)}, {20, 40, kDark}}},                                              // button
        {9, {{20, 40, kDark}, {32, 40, kDark}, {26, 40, white}, {138, 22, white}}},                        // check box
        {11, {{22, 22, RGB(255, 255, 255)}, {130, 40, white}, {124, 40, kDark}}},                          // combo
        {13, {{22, 22, RGB(0, 128, 0)}, {20, 40, kDark}}},                                                 // edit field
        {15, {{80, 40, kDark}, {22, 30, kDark}, {26, 20, kDark}, {80, 30, white}}},                                         // slider
        {16, {{80, 20, kDark}, {80, 40, kDark}, {80, 59, kDark}, {80, 30, white}}},                        // spinner
        {17, {{22, 22, RGB(240, 240, 240)}, {20, 40, kDark}}},                                             // ActiveX
    };
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP surface = CreateCompatibleBitmap(screen, 160, 80);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, surface);
    for (const Case& c : cases) {
        const KitClass& k = kKitClasses[c.kitClass];
        SCOPED_TRACE(k.baseCode);
        std::unique_ptr<CHyperOb> object = k.make();
        object->SetRect(RECT{20, 20, 140, 60});
        object->m_points = {{30, 30}, {100, 30}};
        object->m_backColour = c.kitClass == 13 ? RGB(0, 128, 0) : RGB(255, 255, 255);
        const RECT all{0, 0, 160, 80};
        HBRUSH fill = CreateSolidBrush(white);
        FillRect(dc, &all, fill);
        DeleteObject(fill);
        object->Draw(dc, FALSE);
        for (const Probe& p : c.probes) {
            const COLORREF at = GetPixel(dc, p.x, p.y);
            if (p.colour == kDark) {
                EXPECT_LT(GetRValue(at) + GetGValue(at) + GetBValue(at), 3 * 128) << p.x << ", " << p.y;
            } else {
                EXPECT_EQ(p.colour, at) << p.x << ", " << p.y;
            }
        }
    }
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
}

// A text, frame or control without text of its own shows its code while the form is designed and
// nothing while it runs; a polyline of one point draws nothing.
TEST_F(FormObjectPropertiesTest, AnEmptyCaptionShowsTheCodeOnlyAtDesignTime) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP surface = CreateCompatibleBitmap(screen, 160, 80);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, surface);
    const auto darkAfterDrawing = [&](CHyperOb& object, BOOL runMode) {
        const RECT all{0, 0, 160, 80};
        HBRUSH fill = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, fill);
        DeleteObject(fill);
        object.Draw(dc, runMode);
        int dark = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 160; ++x) {
                const COLORREF at = GetPixel(dc, x, y);
                dark += GetRValue(at) + GetGValue(at) + GetBValue(at) < 3 * 128;
            }
        return dark;
    };
    CTextOb text;
    text.SetRect(RECT{10, 10, 150, 70});
    text.SetCode("Text1");
    const int designed = darkAfterDrawing(text, FALSE);
    EXPECT_GT(designed, 0);
    EXPECT_EQ(0, darkAfterDrawing(text, TRUE));
    text.m_text = "Text1";
    EXPECT_EQ(designed, darkAfterDrawing(text, TRUE));
    CPolyLineOb polyline;
    polyline.m_points = {{10, 10}};
    EXPECT_EQ(0, darkAfterDrawing(polyline, FALSE));
    polyline.m_points.push_back(POINT{100, 10});
    EXPECT_GT(darkAfterDrawing(polyline, FALSE), 0);
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
}

}  // namespace
