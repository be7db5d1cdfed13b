// Native widget of the "SysHeader32" class: a QHeaderView showing the titles, widths and alignment;
// a click on a title and the end of a divider drag go to the control (HDN_ITEMCLICK, HDN_BEGINTRACK /
// HDN_ENDTRACK). A list view's own header is shown by the list view's widget; its window gets an
// empty stand-in that lets the mouse through.
#include "qt/qt_internal.h"

#include "comctl/listview_internal.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace win32 {

namespace {

class HeaderWidget : public QHeaderView, public NativeControl {
public:
    HeaderWidget(HWND hwnd, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), hwnd_(hwnd), model_(0, 0, this) {
        setModel(&model_);
        setSectionsClickable(true);
        setStretchLastSection(false);
        connect(this, &QHeaderView::sectionClicked, this, [this](int index) { HeaderUserClick(hwnd_, index, 0); });
        connect(this, &QHeaderView::sectionResized, this, [this](int index, int, int width) {
            if (syncing_) return;
            resizing_ = index;
            resizedTo_ = width;
        });
    }

    void syncFromState() override {
        HeaderState* s = HeaderStateOf(hwnd_);
        if (!s || syncing_) return;
        syncing_ = true;
        int n = static_cast<int>(s->items.size());
        if (model_.columnCount() != n) model_.setColumnCount(n);
        for (int i = 0; i < n; ++i) {
            const HeaderItem& item = s->items[static_cast<size_t>(i)];
            QString text = ControlTextToQt(item.text);
            if (model_.headerData(i, Qt::Horizontal).toString() != text) model_.setHeaderData(i, Qt::Horizontal, text);
            Qt::Alignment align = (item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? Qt::AlignRight
                                  : (item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? Qt::AlignHCenter
                                                                               : Qt::AlignLeft;
            model_.setHeaderData(i, Qt::Horizontal, QVariant::fromValue(align | Qt::AlignVCenter), Qt::TextAlignmentRole);
            if (sectionSize(i) != item.width) resizeSection(i, item.width);
        }
        setSectionsClickable(StyleOf(hwnd_) & HDS_BUTTONS);
        setEnabled(IsWindowEnabled(hwnd_));
        syncing_ = false;
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QHeaderView::mouseReleaseEvent(e);
        if (resizing_ < 0) return;
        int index = resizing_, width = resizedTo_;
        resizing_ = -1;
        HeaderUserResized(hwnd_, index, width);
        syncFromState();
    }

private:
    HWND hwnd_;
    QStandardItemModel model_;
    bool syncing_ = false;
    int resizing_ = -1;
    int resizedTo_ = 0;
};

class EmbeddedHeader : public QWidget, public NativeControl {
public:
    explicit EmbeddedHeader(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    void syncFromState() override {}
};

QWidget* createHeaderWidget(HWND hwnd, QWidget* parent) {
    if (HeaderInsideListView(hwnd)) {
        auto* w = new EmbeddedHeader(parent);
        TrackNativeControl(hwnd, w, w, 0);
        return w;
    }
    auto* w = new HeaderWidget(hwnd, parent);
    TrackNativeControl(hwnd, w, w, 0);
    w->syncFromState();
    return w;
}

const NativeWidgetRegistration kHeaderWidgets(kHeaderClass, createHeaderWidget);

}  // namespace

}  // namespace win32
