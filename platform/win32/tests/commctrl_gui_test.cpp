// The tree view, list view and header with the GUI started (offscreen): their native widgets show
// the controls' items, and clicks, double clicks, keys and label edits made in the widgets come back
// as the same notifications, in the same order, as the messages give without a display.
#include "notify_log.h"
#include "present_fixture.h"

#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

using Names = std::vector<std::string>;

class ItemWidgets : public PresentTest {
protected:
    void SetUp() override {
        PresentTest::SetUp();
        top_ = Shown("Host");
        log_.attach(rec(), top_);
    }
    HWND make(const char* cls, DWORD style, int id) {
        HWND c = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 240, 160, top_,
                                 static_cast<HMENU>(id), 0, nullptr);
        Pump();
        log_.clear();
        return c;
    }
    static HTREEITEM insert(HWND tree, HTREEITEM parent, const char* text, LPARAM data) {
        TVINSERTSTRUCTA is;
        is.hParent = parent;
        is.hInsertAfter = TVI_LAST;
        is.item.mask = TVIF_TEXT | TVIF_PARAM;
        is.item.pszText = const_cast<LPSTR>(text);
        is.item.lParam = data;
        return static_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
    }
    static HTREEITEM caret(HWND tree) { return static_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)); }
    void click(QAbstractItemView* view, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        Mouse(view->viewport(), QEvent::MouseButtonPress, at, button, button);
        Mouse(view->viewport(), QEvent::MouseButtonRelease, at, button, Qt::NoButton);
        Pump();
    }
    static QPoint labelPoint(QTreeWidget* w, QTreeWidgetItem* item) {
        QRect r = w->visualItemRect(item);
        return QPoint(r.left() + 6, r.center().y());
    }

    HWND top_ = 0;
    NotifyLog log_;
};

// Where the widget draws an item's picture, the control's hit test finds that item's picture: a
// dialog that ticks an item by a click on its picture (through TVM_HITTEST at the cursor) sees
// the click where the user made it, at every depth.
TEST_F(ItemWidgets, TreeHitTest_FindsThePictureWhereTheWidgetDrawsIt) {
    HWND tree = make(WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 92);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    std::vector<uint32_t> red(16 * 16, 0x00FF0000u);
    HBITMAP picture = CreateBitmap(16, 16, 1, 32, red.data());
    ImageList_Add(images, picture, 0);
    DeleteObject(picture);
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(images));
    HTREEITEM a = insert(tree, TVI_ROOT, "Alpha", 1);
    HTREEITEM a1 = insert(tree, a, "Alpha one", 11);
    HTREEITEM deep = insert(tree, a1, "Deep", 111);
    HTREEITEM b = insert(tree, TVI_ROOT, "Beta", 2);
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(a));
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(a1));
    Pump();
    auto* w = dynamic_cast<QTreeWidget*>(win32::NativeControlWidget(tree));
    ASSERT_NE(w, nullptr);
    struct Row {
        HTREEITEM item;
        QTreeWidgetItem* widgetItem;
    };
    const Row rows[] = {{a, w->topLevelItem(0)}, {a1, w->topLevelItem(0)->child(0)},
                        {deep, w->topLevelItem(0)->child(0)->child(0)}, {b, w->topLevelItem(1)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.widgetItem->text(0).toStdString());
        const QRect r = w->visualItemRect(row.widgetItem);
        // The picture's middle, as the widget lays it out: at the item's left, centred in the row.
        const QPoint inView(r.left() + w->iconSize().width() / 2 + 2, r.center().y());
        const QPoint inControl = w->viewport()->mapTo(w, inView);
        TVHITTESTINFO hit{};
        hit.pt = POINT{inControl.x(), inControl.y()};
        const auto found = static_cast<HTREEITEM>(SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        EXPECT_EQ(found, row.item);
        EXPECT_TRUE(hit.flags & TVHT_ONITEMICON) << hit.flags;
    }
    ImageList_Destroy(images);
}

// A parent that ticks an item by a click on its picture finds the item at the cursor when it hears
// NM_CLICK (GetCursorPos, ScreenToClient, TVM_HITTEST), as an export dialog's tree of check boxes
// does: with small pictures and a long tree, each click finds the row clicked, not a neighbour.
TEST_F(ItemWidgets, TreeClickAtTheCursor_FindsTheRowClickedAllDownALongTreeOfSmallPictures) {
    HWND tree = make(WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER, 93);
    MoveWindow(tree, 10, 10, 240, 460, TRUE);
    HIMAGELIST images = ImageList_Create(13, 13, ILC_COLOR24 | ILC_MASK, 3, 1);
    std::vector<uint32_t> grey(13 * 13, 0x00808080u);
    HBITMAP picture = CreateBitmap(13, 13, 1, 32, grey.data());
    ImageList_Add(images, picture, 0);
    DeleteObject(picture);
    std::vector<HTREEITEM> rows;
    const auto add = [&](HTREEITEM parent, const char* text) {
        TVINSERTSTRUCTA is{};
        is.hParent = parent;
        is.hInsertAfter = TVI_LAST;
        is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        is.item.pszText = const_cast<LPSTR>(text);
        const auto item = static_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
        rows.push_back(item);
        return item;
    };
    // The sections of an export: two levels under a root, then a second root.
    HTREEITEM root = add(TVI_ROOT, "Repository Data");
    HTREEITEM organisation = add(root, "Organization Data");
    for (const char* s : {"Organization Units", "External Entities", "Resources", "Employees", "Roles", "Applications"})
        add(organisation, s);
    HTREEITEM process = add(root, "Process Data");
    HTREEITEM tasks = add(process, "Tasks");
    for (const char* s : {"Check", "Pay", "Ship"}) add(tasks, s);
    for (const char* s : {"External Processes", "Phis", "PhiTypes", "Decisions", "Data Structures", "Data Fields"}) add(process, s);
    HTREEITEM processes = add(TVI_ROOT, "Processes");
    add(processes, "Traitement commande");
    add(processes, "Test d\xe9" "cision");
    for (HTREEITEM open : {root, organisation, process, tasks, processes})
        SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(open));
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(images));
    Pump();
    auto* w = dynamic_cast<QTreeWidget*>(win32::NativeControlWidget(tree));
    ASSERT_NE(w, nullptr);
    HTREEITEM found = 0;
    UINT flags = 0;
    log_.answer = [&](NMHDR* h) -> LRESULT {
        if (h->code != NM_CLICK) return 0;
        TVHITTESTINFO hit{};
        GetCursorPos(&hit.pt);
        ScreenToClient(tree, &hit.pt);
        found = static_cast<HTREEITEM>(SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        flags = hit.flags;
        return 0;
    };
    QTreeWidgetItemIterator it(w);
    for (HTREEITEM row : rows) {
        ASSERT_TRUE(*it);
        QTreeWidgetItem* shown = *it++;
        SCOPED_TRACE(shown->text(0).toStdString());
        w->scrollToItem(shown);
        Pump();
        const QRect r = w->visualItemRect(shown);
        found = 0;
        flags = 0;
        click(w, QPoint(r.left() + w->iconSize().width() / 2 + 2, r.center().y()));
        EXPECT_EQ(found, row);
        EXPECT_TRUE(flags & TVHT_ONITEMICON) << flags;
    }
    log_.answer = nullptr;
    ImageList_Destroy(images);
}

// As the tree paints, its parent hears NM_CUSTOMDRAW: before the tree, before and after each item
// when it asks for them (the item's handle, data, depth and state, its row in client coordinates,
// a DC it can draw on there), after the tree when it asks; the colours it sets are the item's, and
// "skip" leaves an item, or the whole tree, to the parent.
TEST_F(ItemWidgets, TreeCustomDraw_TellsTheParentStageByStage_AndTakesItsColours) {
    HWND tree = make(WC_TREEVIEW, WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 93);
    HTREEITEM a = insert(tree, TVI_ROOT, "Alpha", 1);
    HTREEITEM a1 = insert(tree, a, "Alpha one", 11);
    HTREEITEM b = insert(tree, TVI_ROOT, "Beta", 2);
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(a));
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(b));
    Pump();
    auto* w = dynamic_cast<QTreeWidget*>(win32::NativeControlWidget(tree));
    ASSERT_NE(w, nullptr);
    struct Stage {
        DWORD stage;
        HTREEITEM item;
        LPARAM data;
        int level;
        UINT state;
        RECT rc;
        bool dc;
    };
    std::vector<Stage> stages;
    LRESULT treeAnswer = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    log_.customDraw = [&](NMTVCUSTOMDRAW* cd) -> LRESULT {
        const NMCUSTOMDRAW& n = cd->nmcd;
        stages.push_back(Stage{n.dwDrawStage, static_cast<HTREEITEM>(n.dwItemSpec), n.lItemlParam, cd->iLevel, n.uItemState,
                               n.rc, n.hdc != 0});
        if (n.dwDrawStage == CDDS_PREPAINT) return treeAnswer;
        if (n.dwDrawStage == CDDS_ITEMPREPAINT && n.lItemlParam == 11) {
            cd->clrText = RGB(255, 0, 0);
            cd->clrTextBk = RGB(0, 255, 0);
        }
        if (n.dwDrawStage == CDDS_ITEMPREPAINT && n.lItemlParam == 1) return CDRF_SKIPDEFAULT;
        if (n.dwDrawStage == CDDS_ITEMPOSTPAINT && n.lItemlParam == 2) {
            // Drawn by the parent at the row's right end, in client coordinates.
            RECT mark{n.rc.right - 12, n.rc.top + 2, n.rc.right - 4, n.rc.bottom - 2};
            HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
            FillRect(n.hdc, &mark, blue);
            DeleteObject(blue);
        }
        return n.dwDrawStage == CDDS_ITEMPREPAINT ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
    };
    const RenderedImage image = GrabWindowToImage(tree);
    ASSERT_FALSE(image.empty());
    // Client coordinates within the widget (inside the border), and each item's row there.
    POINT origin{0, 0};
    RECT outer{};
    ClientToScreen(tree, &origin);
    GetWindowRect(tree, &outer);
    const QPoint inset(origin.x - outer.left, origin.y - outer.top);
    RECT client{};
    GetClientRect(tree, &client);
    auto rowOf = [&](QTreeWidgetItem* it) {
        const QRect r = w->visualItemRect(it).translated(w->viewport()->pos() - inset);
        return RECT{w->viewport()->pos().x() - inset.x(), r.top(), w->viewport()->pos().x() - inset.x() + w->viewport()->width(),
                    r.bottom() + 1};
    };
    const RECT rows[] = {rowOf(w->topLevelItem(0)), rowOf(w->topLevelItem(0)->child(0)), rowOf(w->topLevelItem(1))};
    struct Want {
        DWORD stage;
        HTREEITEM item;
        LPARAM data;
        int level;
        int row;  // -1: the whole client area
    };
    const Want want[] = {{CDDS_PREPAINT, 0, 0, 0, -1},          {CDDS_ITEMPREPAINT, a, 1, 0, 0},
                         {CDDS_ITEMPREPAINT, a1, 11, 1, 1},     {CDDS_ITEMPOSTPAINT, a1, 11, 1, 1},
                         {CDDS_ITEMPREPAINT, b, 2, 0, 2},       {CDDS_ITEMPOSTPAINT, b, 2, 0, 2},
                         {CDDS_POSTPAINT, 0, 0, 0, -1}};
    ASSERT_EQ(stages.size(), std::size(want));
    for (size_t i = 0; i < stages.size(); ++i) {
        SCOPED_TRACE(i);
        const Stage& got = stages[i];
        EXPECT_EQ(got.stage, want[i].stage);
        EXPECT_EQ(got.item, want[i].item);
        EXPECT_EQ(got.data, want[i].data);
        EXPECT_EQ(got.level, want[i].level);
        EXPECT_TRUE(got.dc);
        const RECT r = want[i].row < 0 ? client : rows[want[i].row];
        EXPECT_EQ(std::vector<LONG>({got.rc.left, got.rc.top, got.rc.right, got.rc.bottom}),
                  std::vector<LONG>({r.left, r.top, r.right, r.bottom}));
        EXPECT_EQ((got.state & CDIS_SELECTED) != 0, got.item == b) << got.state;
    }
    auto inImage = [&](const RECT& r) { return RECT{r.left + inset.x(), r.top + inset.y(), r.right + inset.x(), r.bottom + inset.y()}; };
    const RECT one = inImage(rows[1]);
    EXPECT_EQ(image.pixel(one.right - 6, (one.top + one.bottom) / 2), RGB(0, 255, 0)) << "the background the parent set";
    int red = 0;
    for (int y = one.top; y < one.bottom; ++y)
        for (int x = one.left; x < one.right; ++x) {
            const COLORREF c = image.pixel(x, y);
            red += GetRValue(c) > 150 && GetGValue(c) < 120 && GetBValue(c) < 80;
        }
    EXPECT_GT(red, 10) << "the text in the colour the parent set";
    const RECT beta = inImage(rows[2]);
    EXPECT_EQ(image.pixel(beta.right - 8, (beta.top + beta.bottom) / 2), RGB(0, 0, 255)) << "drawn after the item";
    const QRect alphaCell = w->visualItemRect(w->topLevelItem(0));
    const RECT alphaLabel{alphaCell.left() + w->viewport()->pos().x(), alphaCell.top() + w->viewport()->pos().y(),
                          alphaCell.right() + w->viewport()->pos().x(), alphaCell.bottom() + w->viewport()->pos().y()};
    EXPECT_EQ(image.countDark(alphaLabel), 0) << "a skipped item is not drawn";

    // Skipped as a whole: no item stages, no items drawn.
    stages.clear();
    treeAnswer = CDRF_SKIPDEFAULT;
    const RenderedImage blank = GrabWindowToImage(tree);
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(stages[0].stage, CDDS_PREPAINT);
    const RECT inside = inImage(RECT{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3});
    EXPECT_EQ(blank.countDark(inside), 0) << "nothing of the tree drawn";
    log_.customDraw = nullptr;
}

TEST_F(ItemWidgets, TreeWidgetClicksNotifyAsTheControlDoes) {
    HWND tree = make(WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 90);
    HTREEITEM a = insert(tree, TVI_ROOT, "Alpha", 1);
    HTREEITEM a1 = insert(tree, a, "Alpha one", 11);
    insert(tree, a1, "Deep", 111);
    HTREEITEM b = insert(tree, TVI_ROOT, "Beta", 2);
    auto* w = dynamic_cast<QTreeWidget*>(win32::NativeControlWidget(tree));
    ASSERT_NE(w, nullptr) << "the presentation made the tree's native widget";
    ASSERT_EQ(w->topLevelItemCount(), 2);
    EXPECT_EQ(w->topLevelItem(0)->text(0), "Alpha");
    EXPECT_EQ(w->topLevelItem(0)->child(0)->child(0)->text(0), "Deep");
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(a));
    EXPECT_TRUE(w->topLevelItem(0)->isExpanded());
    log_.clear();

    click(w, labelPoint(w, w->topLevelItem(1)));
    EXPECT_EQ(log_.names(), (Names{"NM_CLICK", "TVN_SELCHANGING", "TVN_SELCHANGED"}));
    ASSERT_EQ(log_.only(TVN_SELCHANGED).size(), 1u);
    EXPECT_EQ(log_.only(TVN_SELCHANGED)[0].item, b);
    EXPECT_EQ(log_.only(TVN_SELCHANGED)[0].data, 2);
    EXPECT_EQ(log_.only(TVN_SELCHANGED)[0].action, TVC_BYMOUSE);
    EXPECT_EQ(caret(tree), b);
    EXPECT_EQ(w->currentItem(), w->topLevelItem(1));
    EXPECT_EQ(GetFocus(), tree);

    // A refused change shows as refused.
    log_.clear();
    log_.answer = [](NMHDR* h) -> LRESULT { return h->code == TVN_SELCHANGING; };
    click(w, labelPoint(w, w->topLevelItem(0)));
    EXPECT_EQ(log_.names(), (Names{"NM_CLICK", "TVN_SELCHANGING"}));
    EXPECT_EQ(caret(tree), b);
    EXPECT_EQ(w->currentItem(), w->topLevelItem(1));
    log_.answer = nullptr;

    // The expand arrow collapses; a double click on the label expands again after NM_DBLCLK.
    log_.clear();
    QRect r = w->visualItemRect(w->topLevelItem(0));
    click(w, QPoint(r.left() - w->indentation() / 2, r.center().y()));
    EXPECT_EQ(log_.names(), (Names{"TVN_ITEMEXPANDING", "TVN_ITEMEXPANDED"}));
    EXPECT_EQ(log_.notices.back().action, TVE_COLLAPSE);
    EXPECT_FALSE(w->topLevelItem(0)->isExpanded());
    log_.clear();
    QPoint label = labelPoint(w, w->topLevelItem(0));
    Mouse(w->viewport(), QEvent::MouseButtonDblClick, label, Qt::LeftButton, Qt::LeftButton);
    Pump();
    EXPECT_EQ(log_.names(), (Names{"NM_DBLCLK", "TVN_ITEMEXPANDING", "TVN_ITEMEXPANDED"}));
    EXPECT_TRUE(w->topLevelItem(0)->isExpanded());

    // Keys go to the control.
    log_.clear();
    Key(w, QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString());
    Pump();
    EXPECT_EQ(log_.names(), (Names{"TVN_KEYDOWN", "TVN_SELCHANGING", "TVN_SELCHANGED"}));
    EXPECT_EQ(log_.only(TVN_SELCHANGED)[0].action, TVC_BYKEYBOARD);

    // Deleting an item removes its row.
    SendMessageA(tree, TVM_DELETEITEM, 0, static_cast<LPARAM>(a1));
    EXPECT_EQ(w->topLevelItem(0)->childCount(), 0);
}

TEST_F(ItemWidgets, TreeLabelEditTypedInTheWidget) {
    HWND tree = make(WC_TREEVIEW, TVS_HASBUTTONS | TVS_EDITLABELS, 91);
    HTREEITEM a = insert(tree, TVI_ROOT, "Alpha", 1);
    auto* w = dynamic_cast<QTreeWidget*>(win32::NativeControlWidget(tree));
    ASSERT_NE(w, nullptr);
    log_.answer = [](NMHDR* h) -> LRESULT { return h->code == TVN_ENDLABELEDIT; };
    auto edit = static_cast<HWND>(SendMessageA(tree, TVM_EDITLABEL, 0, static_cast<LPARAM>(a)));
    ASSERT_NE(edit, 0u);
    Pump();
    auto* line = dynamic_cast<QLineEdit*>(win32::NativeControlWidget(edit));
    ASSERT_NE(line, nullptr) << "the editor is a native line edit";
    EXPECT_EQ(line->text(), "Alpha");
    EXPECT_TRUE(line->isVisible());
    line->selectAll();
    for (QChar c : QString("Omega")) {
        Key(line, QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        Key(line, QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }
    Key(line, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    Pump();
    EXPECT_FALSE(IsWindow(edit));
    ASSERT_EQ(log_.only(TVN_ENDLABELEDIT).size(), 1u);
    EXPECT_EQ(log_.only(TVN_ENDLABELEDIT)[0].text, "Omega");
    EXPECT_EQ(w->topLevelItem(0)->text(0), "Omega");
}

TEST_F(ItemWidgets, ListWidgetShowsColumnsAndClicksNotify) {
    HWND list = make(WC_LISTVIEW, LVS_REPORT, 92);
    const char* titles[] = {"Name", "Size"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNA col;
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<LPSTR>(titles[c]);
        col.cx = 90;
        SendMessageA(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    const char* names[] = {"pear", "apple"};
    for (int i = 0; i < 2; ++i) {
        LVITEMA it;
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = i;
        it.pszText = const_cast<LPSTR>(names[i]);
        it.lParam = 100 + i;
        SendMessageA(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
        LVITEMA sub;
        sub.iSubItem = 1;
        sub.pszText = const_cast<LPSTR>(i == 0 ? "3 kg" : "1 kg");
        SendMessageA(list, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&sub));
    }
    auto* w = dynamic_cast<QTreeWidget*>(win32::NativeControlWidget(list));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->topLevelItemCount(), 2);
    EXPECT_EQ(w->columnCount(), 2);
    EXPECT_EQ(w->headerItem()->text(1), "Size");
    EXPECT_EQ(w->topLevelItem(1)->text(1), "1 kg");
    EXPECT_EQ(w->header()->sectionSize(0), 90);
    log_.clear();

    QRect r = w->visualItemRect(w->topLevelItem(1));
    click(w, QPoint(r.left() + 10, r.center().y()));
    EXPECT_EQ(log_.names(), (Names{"LVN_ITEMCHANGING", "LVN_ITEMCHANGED", "NM_CLICK"}));
    EXPECT_EQ(log_.only(LVN_ITEMCHANGED)[0].index, 1);
    EXPECT_EQ(log_.only(LVN_ITEMCHANGED)[0].data, 101);
    EXPECT_EQ(log_.only(NM_CLICK)[0].index, 1);
    EXPECT_TRUE(w->topLevelItem(1)->isSelected());
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);

    // A click on a column title.
    log_.clear();
    QHeaderView* header = w->header();
    QPoint title(header->sectionViewportPosition(1) + 20, header->height() / 2);
    Mouse(header->viewport(), QEvent::MouseButtonPress, title, Qt::LeftButton, Qt::LeftButton);
    Mouse(header->viewport(), QEvent::MouseButtonRelease, title, Qt::LeftButton, Qt::NoButton);
    Pump();
    EXPECT_EQ(log_.names(), (Names{"HDN_ITEMCLICK", "LVN_COLUMNCLICK"}));
    EXPECT_EQ(log_.only(LVN_COLUMNCLICK)[0].subItem, 1);

    // Messages reach the widget: a new width, a deleted item.
    SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, 120);
    EXPECT_EQ(w->header()->sectionSize(1), 120);
    SendMessageA(list, LVM_DELETEITEM, 0, 0);
    ASSERT_EQ(w->topLevelItemCount(), 1);
    EXPECT_EQ(w->topLevelItem(0)->text(0), "apple");
    EXPECT_TRUE(w->topLevelItem(0)->isSelected());
}

// A subitem's picture shows in its column when the list has LVS_EX_SUBITEMIMAGES; a row whose
// subitems were never set shows none there, and without the style no column but the first has one.
TEST_F(ItemWidgets, ListWidgetShowsSubitemPicturesOnlyWhereSetAndWithTheStyle) {
    HWND list = make(WC_LISTVIEW, LVS_REPORT, 93);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    std::vector<uint32_t> red(16 * 16, 0x00FF0000u);
    HBITMAP picture = CreateBitmap(16, 16, 1, 32, red.data());
    ImageList_Add(images, picture, 0);
    DeleteObject(picture);
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(images));
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<LPSTR>(c == 0 ? "Name" : "State");
        col.cx = 90;
        SendMessageA(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    for (int i = 0; i < 2; ++i) {
        LVITEMA it{};
        it.mask = LVIF_TEXT | LVIF_IMAGE;
        it.iItem = i;
        it.pszText = const_cast<LPSTR>(i == 0 ? "pear" : "apple");
        it.iImage = -1;
        SendMessageA(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
    LVITEMA sub{};
    sub.mask = LVIF_IMAGE;
    sub.iItem = 0;
    sub.iSubItem = 1;
    sub.iImage = 0;
    SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&sub));
    auto* w = dynamic_cast<QTreeWidget*>(win32::NativeControlWidget(list));
    ASSERT_NE(w, nullptr);
    Pump();
    ASSERT_EQ(w->topLevelItemCount(), 2);
    EXPECT_TRUE(w->topLevelItem(0)->icon(1).isNull()) << "no LVS_EX_SUBITEMIMAGES yet";
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_SUBITEMIMAGES, LVS_EX_SUBITEMIMAGES);
    Pump();
    EXPECT_FALSE(w->topLevelItem(0)->icon(1).isNull());
    EXPECT_TRUE(w->topLevelItem(1)->icon(1).isNull());
    DestroyWindow(list);
    ImageList_Destroy(images);
}

// The list's text colour and text background colour reach every row's cells and its painting; the
// default colours give the rows back the toolkit's own.
TEST_F(ItemWidgets, ListTextColoursReachTheRows) {
    HWND list = make(WC_LISTVIEW, LVS_REPORT, 93);
    LVCOLUMNA col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = const_cast<LPSTR>("Name");
    col.cx = 200;
    SendMessageA(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
    for (const char* name : {"pear", "apple"}) {
        LVITEMA it;
        it.mask = LVIF_TEXT;
        it.iItem = 9;
        it.pszText = const_cast<LPSTR>(name);
        SendMessageA(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
    auto* w = dynamic_cast<QTreeWidget*>(win32::NativeControlWidget(list));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->topLevelItemCount(), 2);
    // LVM_SETTEXTCOLOR 0x1024, LVM_SETTEXTBKCOLOR 0x1026 and their readers 0x1023, 0x1025.
    EXPECT_EQ(SendMessageA(list, 0x1024, 0, RGB(255, 255, 0)), TRUE);
    EXPECT_EQ(SendMessageA(list, 0x1026, 0, RGB(0, 0, 128)), TRUE);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(list, 0x1023, 0, 0)), RGB(255, 255, 0));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(list, 0x1025, 0, 0)), RGB(0, 0, 128));
    Pump();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(w->topLevelItem(i)->background(0).color(), QColor(0, 0, 128)) << i;
        EXPECT_EQ(w->topLevelItem(i)->foreground(0).color(), QColor(255, 255, 0)) << i;
    }
    const QImage shown = w->viewport()->grab().toImage();
    const QRect row = w->visualItemRect(w->topLevelItem(1));
    EXPECT_EQ(shown.pixelColor(row.right() - 4, row.center().y()), QColor(0, 0, 128));
    // Back to the defaults: no colour of the list's own on the rows.
    SendMessageA(list, 0x1024, 0, CLR_DEFAULT);
    SendMessageA(list, 0x1026, 0, CLR_DEFAULT);
    Pump();
    EXPECT_EQ(w->topLevelItem(1)->background(0).style(), Qt::NoBrush);
    EXPECT_EQ(w->topLevelItem(1)->foreground(0).style(), Qt::NoBrush);
}

TEST_F(ItemWidgets, StandaloneHeaderShowsTitlesAndClicksNotify) {
    HWND header = make(WC_HEADER, HDS_BUTTONS, 93);
    HDITEMA item;
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.pszText = const_cast<LPSTR>("Task");
    item.cxy = 80;
    EXPECT_EQ(SendMessageA(header, HDM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), 0);
    item.pszText = const_cast<LPSTR>("Owner");
    EXPECT_EQ(SendMessageA(header, HDM_INSERTITEM, 1, reinterpret_cast<LPARAM>(&item)), 1);
    auto* w = dynamic_cast<QHeaderView*>(win32::NativeControlWidget(header));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->count(), 2);
    EXPECT_EQ(w->model()->headerData(1, Qt::Horizontal).toString(), "Owner");
    EXPECT_EQ(w->sectionSize(0), 80);
    log_.clear();
    QPoint at(w->sectionViewportPosition(1) + 10, w->height() / 2);
    Mouse(w->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(w->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    Pump();
    EXPECT_EQ(log_.names(), (Names{"HDN_ITEMCLICK"}));
    EXPECT_EQ(log_.notices.back().index, 1);
}

}  // namespace
