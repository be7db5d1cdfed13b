// The connector properties dialog: the template chosen by the ends, OK writing the link and its
// twins, and the refusals that keep the link as it was.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

// Shapes on a row 200 pixels apart; a connector joins the right edge of one to the left of the next.
Shape EndBox(uint8_t kind, int column, int32_t objectId = 0) {
    return {kind, 100 + 200 * column, 100, 168 + 200 * column, 140, objectId, column + 1};
}
Shape Arrow(int from, int to, int32_t objectId = 0, int32_t elementId = 0, int32_t y = 120) {
    return {7, 168 + 200 * from, y, 100 + 200 * to, y, objectId, elementId};
}

void AddKeyedLine(HWND dialog, int32_t controlId, const char* text, int32_t key) {
    const LRESULT at = SendDlgItemMessageA(dialog, controlId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(dialog, controlId, CB_SETITEMDATA, static_cast<WPARAM>(at), key);
}

// Media "Air" (key 5) and "Sea" (key 70007), calendars "Office" (key 3) and "Night" (key 70007) as the
// repository's fillers would list them.
void FakeMedia(HWND dialog, int32_t, int32_t controlId, int32_t) {
    SendDlgItemMessageA(dialog, controlId, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dialog, controlId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
    AddKeyedLine(dialog, controlId, "Air", 5);
    AddKeyedLine(dialog, controlId, "Sea", 70007);
}
void FakeCalendars(HWND dialog, int32_t controlId) {
    AddKeyedLine(dialog, controlId, "Office", 3);
    AddKeyedLine(dialog, controlId, "Night", 70007);
}

float LinkFloat(const std::vector<uint8_t>& link, size_t offset) { return bytes::load_f32(link.data(), offset); }

class ConnectorDialogFixture : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        before_ = SetConnectorDialogServices({FakeMedia, FakeCalendars, nullptr});
    }
    void TearDown() override {
        SetConnectorDialogServices(before_);
        DiagramFixture::TearDown();
    }
    // Opens the dialog on the connector and lets `drive` work it.
    void open(int32_t connector, const std::string& expectedTemplate, std::function<void(HWND)> drive) {
        CurrentDiagram().selectedIndex = connector;
        presenter_->onDialog(expectedTemplate, std::move(drive));
        ShowConnectorDialog(0);
        ASSERT_FALSE(presenter_->dialogsShown().empty());
        EXPECT_EQ(presenter_->dialogsShown().back(), expectedTemplate);
    }
    static void choose(HWND dialog, int controlId, const char* text) {
        const LRESULT at = SendDlgItemMessageA(dialog, controlId, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(text));
        SendDlgItemMessageA(dialog, controlId, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    ConnectorDialogServices before_;
};

TEST_F(DiagramFixture, ConnectorDialog_TemplateFollowsTheShapesAtBothEnds) {
    struct Case {
        uint8_t start, end;
        int32_t after;  // kind of the shape the end shape leads on to, 0 none
        const char* expected;
    };
    const Case cases[] = {
        {6, 8, 0, "NEXNOMED"},   {6, 1, 0, "NEXSRCPHI"}, {1, 6, 0, "NEXNOMED2"}, {1, 6, 8, "NEXNOMED2"},
        {1, 6, 1, "NEXNOTRGT"}, {1, 8, 0, "NEXNOMED"},  {1, 1, 0, "NEXNOPHI"},
    };
    // Each case on its own row, 200 pixels below the one before.
    std::vector<Shape> connectors, shapes;
    int32_t row = 0;
    auto lower = [](Shape s, int32_t r) {
        s.y1 += 200 * r;
        s.y2 += 200 * r;
        return s;
    };
    for (const Case& c : cases) {
        connectors.push_back(lower(Arrow(0, 1, 1), row));
        shapes.push_back(lower(EndBox(c.start, 0), row));
        shapes.push_back(lower(EndBox(c.end, 1), row));
        if (c.after != 0) {
            connectors.push_back(lower(Arrow(1, 2, 2), row));
            shapes.push_back(lower(EndBox(static_cast<uint8_t>(c.after), 2), row));
        }
        ++row;
    }
    const auto at = draw(connectors, shapes);
    size_t connector = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_STREQ(ConnectorDialogTemplateFor(at[connector]), c.expected);
        connector += c.after != 0 ? 2 : 1;
    }
}

TEST_F(ConnectorDialogFixture, Ok_WritesTheLinkAndTheTwinsThatDoNotEndAtADecision) {
    addElementRecord(1, 1, 0, "Pack", "01");
    addElementRecord(2, 1, 0, "Ship", "01");
    addElementRecord(3, 1, 0, "Bill", "01");
    addElementRecord(4, 8, 0, "Check", "01");
    addLinkRecord(11, 1, 2);
    addLinkRecord(12, 1, 3);
    addLinkRecord(13, 1, 4);
    // Three connectors of one flow (element id 40): the main one and two twins.
    const auto at = draw({Arrow(0, 1, 11, 40), Arrow(0, 2, 12, 40, 125), Arrow(0, 3, 13, 40, 130)},
                         {EndBox(1, 0, 1), EndBox(1, 1, 2), EndBox(1, 2, 3), EndBox(8, 3, 4)});
    const std::vector<uint8_t> decisionBefore = link(13);
    open(at[0], "NEXNOPHI", [](HWND d) {
        char caption[100] = {};
        GetWindowTextA(d, caption, sizeof caption);
        EXPECT_STREQ(caption, "Process Flow Diagram : Connector Object");
        char name[100] = {};
        GetDlgItemTextA(d, 1511, name, sizeof name);
        EXPECT_STREQ(name, "Pack");
        choose(d, 611, "Air");
        SetDlgItemTextA(d, 1503, "2.5");
        SendDlgItemMessageA(d, 1504, CB_SETCURSEL, 1, 0);  // Days
        SendDlgItemMessageA(d, 1602, CB_SETCURSEL, 2, 0);  // SS
        choose(d, 1010, "Office");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    for (int32_t key : {11, 12}) {
        SCOPED_TRACE(key);
        const std::vector<uint8_t> l = link(key);
        ASSERT_FALSE(l.empty());
        EXPECT_FLOAT_EQ(LinkFloat(l, 35), 2.5f);
        EXPECT_EQ(l[39], 1);
        EXPECT_EQ(l[40], 2);
        EXPECT_EQ(bytes::load_i32(l.data(), 43), 5);
        EXPECT_EQ(bytes::load_i32(l.data(), 47), 0);
    }
    EXPECT_EQ(linkField(11, 56), 3);
    EXPECT_EQ(linkField(11, 60), 3);
    EXPECT_EQ(link(13), decisionBefore);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(ConnectorDialogFixture, Ok_StoresMediumAndCalendarKeysAbove16BitsWhole) {
    addElementRecord(1, 1);
    addElementRecord(2, 1);
    addLinkRecord(11, 1, 2);
    const auto at = draw({Arrow(0, 1, 11, 40)}, {EndBox(1, 0, 1), EndBox(1, 1, 2)});
    open(at[0], "NEXNOPHI", [](HWND d) {
        choose(d, 611, "Sea");
        SetDlgItemTextA(d, 1503, "1");
        SendDlgItemMessageA(d, 1504, CB_SETCURSEL, 1, 0);
        choose(d, 1010, "Night");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(linkField(11, 43), 70007);
    EXPECT_EQ(linkField(11, 56), 70007);
    EXPECT_EQ(linkField(11, 60), 70007);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(ConnectorDialogFixture, Ok_WithoutAMediumStoresNoDuration) {
    addElementRecord(1, 1);
    addElementRecord(2, 1);
    addLinkRecord(11, 1, 2);
    const auto at = draw({Arrow(0, 1, 11, 40)}, {EndBox(1, 0, 1), EndBox(1, 1, 2)});
    open(at[0], "NEXNOPHI", [](HWND d) {
        SetDlgItemTextA(d, 1503, "7");
        SendDlgItemMessageA(d, 1504, CB_SETCURSEL, 2, 0);
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_FLOAT_EQ(LinkFloat(link(11), 35), 0.0f);
    EXPECT_EQ(link(11)[39], 0);
    EXPECT_EQ(linkField(11, 43), 0);
    EXPECT_EQ(linkField(11, 56), -1);
}

TEST_F(ConnectorDialogFixture, BadDuration_ShowsItsMessageAndWritesNothing) {
    addElementRecord(1, 1);
    addElementRecord(2, 1);
    addLinkRecord(11, 1, 2);
    const std::vector<uint8_t> before = link(11);
    const auto at = draw({Arrow(0, 1, 11, 40)}, {EndBox(1, 0, 1), EndBox(1, 1, 2)});
    bool stayedOpen = false;
    open(at[0], "NEXNOPHI", [&stayedOpen](HWND d) {
        choose(d, 611, "Air");
        SetDlgItemTextA(d, 1503, "abc");
        SendDlgItemMessageA(d, 1504, CB_SETCURSEL, 1, 0);
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        stayedOpen = IsWindow(d) != 0;
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("The duration is not a number."), std::string::npos);
    EXPECT_EQ(link(11), before);
}

TEST_F(ConnectorDialogFixture, MissingLink_LeavesOkDisabled) {
    const auto at = draw({Arrow(0, 1, 77, 40)}, {EndBox(1, 0), EndBox(1, 1)});
    bool okEnabled = true;
    open(at[0], "NEXNOPHI", [&okEnabled](HWND d) {
        okEnabled = IsWindowEnabled(GetDlgItem(d, IDOK)) != 0;
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        EndDialog(d, IDCANCEL);
    });
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(link(77).empty());
}

TEST_F(ConnectorDialogFixture, DisplayOnlyTemplatesHaveNoOkButton) {
    addElementRecord(1, 1);
    addElementRecord(4, 8);
    addLinkRecord(11, 1, 4);
    const auto at = draw({Arrow(0, 1, 11, 40)}, {EndBox(1, 0, 1), EndBox(8, 1, 4)});
    bool hasOk = true, hasMedium = true;
    open(at[0], "NEXNOMED", [&](HWND d) {
        hasOk = GetDlgItem(d, IDOK) != 0;
        hasMedium = GetDlgItem(d, 611) != 0;
        EndDialog(d, IDCANCEL);
    });
    EXPECT_FALSE(hasOk);
    EXPECT_FALSE(hasMedium);
}

}  // namespace
