// The bar-like common controls and property sheets with the GUI started (offscreen): the native
// widgets show the controls' state, and what the user does in them comes back as the controls'
// notifications.
#include "platform/win32/commctrl.h"
#include "platform/win32/gdi.h"
#include "platform/win32/prsht.h"
#include "present_fixture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>

#include <cstdlib>
#include <cstring>

namespace {

class NativeBars : public PresentTest {
protected:
    HWND top_ = 0;
    std::vector<UINT> notes_;
    LRESULT refuse_ = 0;

    void SetUp() override {
        PresentTest::SetUp();
        top_ = Shown("Host");
        rec().handler = [this](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
            if (message != WM_NOTIFY || hwnd != top_) return -2;
            auto* n = reinterpret_cast<NMHDR*>(lParam);
            notes_.push_back(n->code);
            if (n->code == TTN_GETDISPINFOA) reinterpret_cast<NMTTDISPINFOA*>(n)->lpszText = const_cast<char*>("Save");
            return n->code == TCN_SELCHANGING ? refuse_ : 0;
        };
    }
    HWND make(const char* cls, DWORD style, int id, int x, int y, int w, int h) {
        HWND c = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, top_, static_cast<HMENU>(id),
                                 0, nullptr);
        Pump();
        rec().clear();
        notes_.clear();
        return c;
    }
    template <class W>
    static W* widget(HWND control) {
        return dynamic_cast<W*>(win32::NativeControlWidget(control));
    }
    static void Click(QWidget* w, QPoint at) {
        Mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
};

TEST_F(NativeBars, TabBarShowsTheTabsAndClicksAskTheParent) {
    HWND t = make(WC_TABCONTROLA, 0, 109, 5, 5, 280, 150);
    for (const char* text : {"General", "Details"}) {
        TCITEMA item;
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(text);
        SendMessageA(t, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
    }
    QWidget* outer = win32::NativeControlWidget(t);
    ASSERT_NE(outer, nullptr);
    auto* bar = outer->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->tabText(1), "Details");
    SendMessageA(t, TCM_SETCURSEL, 1, 0);
    EXPECT_EQ(bar->currentIndex(), 1);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    HBITMAP picture = CreateBitmap(16, 16, 1, 32, nullptr);
    ImageList_Add(images, picture, 0);
    SendMessageA(t, TCM_SETIMAGELIST, 0, static_cast<LPARAM>(images));
    TCITEMA withImage;
    withImage.mask = TCIF_IMAGE;
    withImage.iImage = 0;
    SendMessageA(t, TCM_SETITEMA, 1, reinterpret_cast<LPARAM>(&withImage));
    EXPECT_FALSE(bar->tabIcon(1).isNull()) << "the image from the control's image list";
    EXPECT_TRUE(bar->tabIcon(0).isNull());

    refuse_ = TRUE;
    Click(bar, bar->tabRect(0).center());
    EXPECT_EQ(notes_, (std::vector<UINT>{TCN_SELCHANGING}));
    EXPECT_EQ(bar->currentIndex(), 1) << "a refused change leaves the bar where it was";
    refuse_ = FALSE;
    notes_.clear();
    Click(bar, bar->tabRect(0).center());
    EXPECT_EQ(notes_, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(SendMessageA(t, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(bar->currentIndex(), 0);
    // The display area lets the windows placed over it show and take the mouse.
    RECT area;
    GetClientRect(t, &area);
    SendMessageA(t, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    QPoint inside((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    EXPECT_FALSE(outer->mask().contains(inside));
    EXPECT_TRUE(outer->mask().contains(bar->geometry().center()));
    DestroyWindow(t);
    ImageList_Destroy(images);
    DeleteObject(picture);
}

// More tabs than the row holds: arrows scroll the row without changing the selection, and a tab
// scrolled into view can be clicked.
TEST_F(NativeBars, TabRowLongerThanTheControlScrollsWithArrows) {
    HWND t = make(WC_TABCONTROLA, 0, 110, 5, 5, 160, 120);
    for (const char* text : {"General", "Details", "Classification", "Resources", "Staff", "Settings"}) {
        TCITEMA item;
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(text);
        SendMessageA(t, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
    }
    Pump();
    auto* bar = win32::NativeControlWidget(t)->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->rect().contains(bar->tabRect(5))) << "the last tab starts out of view";
    QToolButton* right = nullptr;
    for (QToolButton* arrow : bar->findChildren<QToolButton*>())
        if (arrow->isVisible() && (right == nullptr || arrow->x() > right->x())) right = arrow;
    ASSERT_NE(right, nullptr) << "no scroll arrows on an overfull row";
    for (int i = 0; i < 6; ++i) right->click();
    Pump();
    EXPECT_TRUE(notes_.empty()) << "scrolling is not a selection";
    EXPECT_EQ(SendMessageA(t, TCM_GETCURSEL, 0, 0), 0);
    const QRect last = bar->tabRect(5);
    ASSERT_TRUE(bar->rect().contains(last.center())) << "the arrows bring the last tab into view";
    Click(bar, last.center());
    EXPECT_EQ(notes_, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(SendMessageA(t, TCM_GETCURSEL, 0, 0), 5);
    DestroyWindow(t);
}

TEST_F(NativeBars, ProgressAndTrackBarsFollowTheControls) {
    HWND p = make(PROGRESS_CLASSA, 0, 5000, 5, 5, 200, 20);
    auto* progress = widget<QProgressBar>(p);
    ASSERT_NE(progress, nullptr);
    SendMessageA(p, PBM_SETRANGE32, 10, 60);
    SendMessageA(p, PBM_SETPOS, 35, 0);
    EXPECT_EQ(progress->minimum(), 10);
    EXPECT_EQ(progress->maximum(), 60);
    EXPECT_EQ(progress->value(), 35);

    HWND t = make(TRACKBAR_CLASSA, TBS_AUTOTICKS, 1021, 5, 40, 200, 30);
    auto* slider = widget<QSlider>(t);
    ASSERT_NE(slider, nullptr);
    SendMessageA(t, TBM_SETRANGE, TRUE, MAKELPARAM(20, 150));
    SendMessageA(t, TBM_SETTICFREQ, 10, 0);
    SendMessageA(t, TBM_SETPOS, TRUE, 40);
    EXPECT_EQ(slider->maximum(), 150);
    EXPECT_EQ(slider->value(), 40);
    EXPECT_EQ(slider->tickInterval(), 10);
    rec().clear();
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 66) << "a page is a fifth of the range";
    EXPECT_EQ(slider->value(), 66);
    std::vector<int> codes;
    for (const RecordedMessage& m : rec().seen({WM_HSCROLL})) codes.push_back(LOWORD(m.wParam));
    EXPECT_EQ(codes, (std::vector<int>{TB_PAGEDOWN, TB_ENDTRACK}));
}

TEST_F(NativeBars, UpDownArrowsStepTheBuddy) {
    HWND edit = make("Edit", 0, 401, 10, 80, 80, 24);
    HWND u = make(UPDOWN_CLASSA, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 402, 0, 0, 16, 24);
    SendMessageA(u, UDM_SETRANGE32, 0, 10);
    QWidget* arrows = win32::NativeControlWidget(u);
    ASSERT_NE(arrows, nullptr);
    auto buttons = arrows->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    QToolButton* up = buttons[0]->arrowType() == Qt::UpArrow ? buttons[0] : buttons[1];
    Click(up, QPoint(2, 2));
    Click(up, QPoint(2, 2));
    auto* line = widget<QLineEdit>(edit);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "2");
    EXPECT_EQ(notes_, (std::vector<UINT>{UDN_DELTAPOS, UDN_DELTAPOS}));
    std::vector<int> codes;
    for (const RecordedMessage& m : rec().seen({WM_VSCROLL})) codes.push_back(LOWORD(m.wParam));
    EXPECT_EQ(codes, (std::vector<int>{SB_THUMBPOSITION, SB_ENDSCROLL, SB_THUMBPOSITION, SB_ENDSCROLL}));
    Key(line, QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString());
    EXPECT_EQ(line->text(), "1") << "the arrow keys in the buddy step";
    EXPECT_EQ(SendMessageA(u, UDM_GETPOS32, 0, 0), 1);
}

TEST_F(NativeBars, StatusBarLabelsShowThePartsTexts) {
    HWND s = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "Ready", top_, 300);
    Pump();
    int edges[] = {120, -1};
    SendMessageA(s, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    SendMessageA(s, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("\t\tPage 1"));
    QWidget* row = win32::NativeControlWidget(s);
    ASSERT_NE(row, nullptr);
    auto labels = row->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "Ready");
    EXPECT_EQ(labels[1]->text(), "Page 1");
    EXPECT_TRUE(labels[1]->alignment() & Qt::AlignRight);
    EXPECT_EQ(labels[1]->geometry().left(), 120);
    SendMessageA(s, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>("Opens a file"));
    SendMessageA(s, SB_SIMPLE, TRUE, 0);
    labels = row->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "Opens a file");
}

TEST_F(NativeBars, ToolButtonsClickAndShowTheirTips) {
    HWND t = make(TOOLBARCLASSNAMEA, TBSTYLE_TOOLTIPS, 300, 0, 0, 0, 0);
    TBBUTTON buttons[2];
    buttons[0].idCommand = 501;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[1].idCommand = 502;
    buttons[1].fsState = TBSTATE_ENABLED;
    buttons[1].fsStyle = TBSTYLE_CHECK;
    buttons[1].iBitmap = 1;
    SendMessageA(t, TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(buttons));
    HBITMAP strip = CreateBitmap(32, 15, 1, 32, nullptr);
    TBADDBITMAP add;
    add.nID = strip;
    SendMessageA(t, TB_ADDBITMAP, 2, reinterpret_cast<LPARAM>(&add));
    QWidget* row = win32::NativeControlWidget(t);
    ASSERT_NE(row, nullptr);
    auto tools = row->findChildren<QToolButton*>();
    ASSERT_EQ(tools.size(), 2);
    QToolButton* check = tools[0]->isCheckable() ? tools[0] : tools[1];
    EXPECT_FALSE(check->icon().isNull()) << "the image from the bitmap";
    rec().clear();
    check->click();
    EXPECT_TRUE(SendMessageA(t, TB_ISBUTTONCHECKED, 502, 0));
    EXPECT_TRUE(check->isChecked());
    auto commands = rec().seen({WM_COMMAND});
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), 502);
    SendMessageA(t, TB_ENABLEBUTTON, 502, MAKELPARAM(FALSE, 0));
    EXPECT_FALSE(check->isEnabled());

    notes_.clear();
    QHelpEvent hover(QEvent::ToolTip, QPoint(3, 3), check->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(check, &hover);
    EXPECT_EQ(notes_, (std::vector<UINT>{TTN_GETDISPINFOA}));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains("Save"));
    auto tip = static_cast<HWND>(SendMessageA(t, TB_GETTOOLTIPS, 0, 0));
    EXPECT_TRUE(SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, 0));
    SendMessageA(tip, TTM_POP, 0, 0);
    EXPECT_FALSE(SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, 0));
    DestroyWindow(t);
    DeleteObject(strip);
}

const DialogItem kPageItems[] = {{101, "Static", "&Name:"}, {102, "Edit", ""}};

TEST_F(NativeBars, PropertySheetSwitchesPagesThroughItsTabBarAndEndsWithOk) {
    DialogTemplate page;
    page.caption = "General";
    page.items = kPageItems;
    page.count = 2;
    RegisterDialogTemplate(0, "GUIPAGE", page);
    PROPSHEETPAGEA pages[2];
    for (PROPSHEETPAGEA& p : pages) p.pszTemplate = "GUIPAGE";
    pages[1].dwFlags = PSP_USETITLE;
    pages[1].pszTitle = "Notes";
    PROPSHEETHEADERA header;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.pszCaption = "Element";
    header.nPages = 2;
    header.ppsp = pages;
    header.hwndParent = top_;
    bool drove = false;
    presenter_->onDialog("Element", [&](HWND sheet) {
        HWND tab = PropSheet_GetTabControl(sheet);
        auto* bar = win32::NativeControlWidget(tab) ? win32::NativeControlWidget(tab)->findChild<QTabBar*>() : nullptr;
        auto* ok = dynamic_cast<QPushButton*>(win32::NativeControlWidget(GetDlgItem(sheet, IDOK)));
        if (!bar || !ok || !win32::WidgetOf(sheet)->isVisible()) {
            EndDialog(sheet, 0);
            return;
        }
        drove = true;
        EXPECT_EQ(bar->tabText(1), "Notes");
        Click(bar, bar->tabRect(1).center());
        HWND second = PropSheet_GetCurrentPageHwnd(sheet);
        QWidget* secondWidget = win32::WidgetOf(second);
        ASSERT_NE(secondWidget, nullptr);
        EXPECT_TRUE(secondWidget->isVisible());
        // The page is over the tab control's display area, where the tab widget lets it show.
        QWidget* tabWidget = win32::NativeControlWidget(tab);
        QPoint centre = tabWidget->mapFrom(secondWidget->parentWidget(), secondWidget->geometry().center());
        EXPECT_FALSE(tabWidget->mask().contains(centre));
        ok->click();
    });
    EXPECT_EQ(PropertySheetA(&header), 1);
    EXPECT_TRUE(drove) << "the sheet came up with its widgets";
}

// The text the tip shows is painted: its image holds pixels in the tip's text colour.
bool TipShowsPaintedText() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("qtooltip_label") || !w->isVisible()) continue;
        const QImage image = w->grab().toImage();
        const QColor text = w->palette().color(QPalette::ToolTipText);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - text.red()) + std::abs(c.green() - text.green()) + std::abs(c.blue() - text.blue()) < 120)
                    ++inked;
            }
        return inked > 10;
    }
    return false;
}

// A tip whose text the parent copies into the notification's own buffer, as the diagram toolbox
// answers, shows that text; leaving the button takes the tip away.
TEST_F(NativeBars, ToolButtonTip_TextFromTheNotificationsBufferIsPainted_LeavingHidesIt) {
    rec().handler = [this](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        if (message != WM_NOTIFY || hwnd != top_) return -2;
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        if (info->hdr.code != TTN_GETDISPINFOA) return 0;
        std::strncpy(info->szText, "Connector", sizeof info->szText - 1);
        info->lpszText = info->szText;
        return 0;
    };
    HWND t = make(TOOLBARCLASSNAMEA, TBSTYLE_TOOLTIPS, 300, 0, 0, 0, 0);
    TBBUTTON buttons[2] = {};
    for (int i = 0; i < 2; ++i) {
        buttons[i].idCommand = 511 + i;
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].iBitmap = i;
    }
    SendMessageA(t, TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(buttons));
    QWidget* row = win32::NativeControlWidget(t);
    ASSERT_NE(row, nullptr);
    auto tools = row->findChildren<QToolButton*>();
    ASSERT_EQ(tools.size(), 2);
    QHelpEvent hover(QEvent::ToolTip, QPoint(3, 3), tools[0]->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(tools[0], &hover);
    Pump();
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains("Connector"));
    EXPECT_TRUE(TipShowsPaintedText());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tools[0], &leave);
    // The toolkit fades the tip out after a short while.
    QElapsedTimer waited;
    waited.start();
    while (QToolTip::isVisible() && waited.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(QToolTip::isVisible());
    auto tip = static_cast<HWND>(SendMessageA(t, TB_GETTOOLTIPS, 0, 0));
    EXPECT_FALSE(SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, 0));
    DestroyWindow(t);
}

}  // namespace
