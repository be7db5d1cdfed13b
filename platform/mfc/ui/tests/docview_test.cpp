// Documents and views in a multiple-document frame: new and opened documents get their frame, view,
// title and first update; commands go view, document, template, document window, main window,
// application; a saved document opens again equal; a damaged file is refused with its reason; closing
// the last window of a modified document asks first.
#include "platform/mfc/archive.h"
#include "platform/mfc/ui/docview.h"
#include "platform/mfc/ui/winapp.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/menu.h"
#include "platform/win32/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a small document and view pair through the real framework classes and checks titles,
// routing, files and prompts. The fixture builds an application, a main window and one template;
// the tests then open documents through these and get at views and child frames from the document.
// The framework creates the views itself, so they report through this shared log, which SetUp
// clears for each test. Answers to message boxes and print dialogs are set on presenter_ before
// the action that raises them, because the action runs to its end inside the call.
std::vector<std::string> g_viewLog;

class SketchDoc : public CDocument {
    DECLARE_DYNCREATE(SketchDoc)
public:
    // The archive holds bare values without names, so both branches must keep the same order: the
    // number, then the text. Changing one side alone would break reading of saved files.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << shapes << caption;
        } else {
            ar >> shapes >> caption;
        }
    }
    // Puts both fields back to the values a newly built document has. A field added to the class
    // must be reset here too, or old content could survive when the object is filled again.
    void DeleteContents() override {
        shapes = 0;
        caption.Empty();
    }
    int shapes = 0;
    CString caption;
};
IMPLEMENT_DYNCREATE(SketchDoc, CDocument)

class SketchView : public CView {
    DECLARE_DYNCREATE(SketchView)
public:
    // Ignores the device context and only counts, so the print test can tell that printing a page
    // came through here.
    void OnDraw(CDC*) override { ++draws; }
    int draws = 0;
    // The entry is written before the base call because the base call sends the first update; the
    // log then reads "initial" followed by "update 0". Including the title shows that it was
    // already set by this time.
    void OnInitialUpdate() override {
        g_viewLog.push_back("initial " + std::string(GetDocument()->GetTitle()));
        CView::OnInitialUpdate();
    }
    // Logs only the hint, which is how the tests tell one update from another. The first update
    // carries hint 0.
    void OnUpdate(CView*, LPARAM hint, CObject*) override { g_viewLog.push_back("update " + std::to_string(hint)); }
};
IMPLEMENT_DYNCREATE(SketchView, CView)

const StringTableEntry kStrings[] = {{120, "\nSketch\nSketch files"}};

class DocViewTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The template below is given the same id, 120. New documents are named from the text
        // between the line breaks, "Sketch" plus a number.
        RegisterStringTable(GetModuleHandleA(nullptr), kStrings, std::size(kStrings));
        g_viewLog.clear();
        app = std::make_unique<CWinApp>("Sketcher");
        // Created with new and never deleted here: a frame window deletes its own object when its
        // window is destroyed.
        main = new CMDIFrameWnd;
        // If this fails, SetUp returns before m_pMainWnd is set, and TearDown then skips the
        // window because it finds a null pointer.
        ASSERT_TRUE(main->Create(nullptr, "Sketcher", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
        app->m_pMainWnd = main;
        sketches = new CMultiDocTemplate(120, RUNTIME_CLASS(SketchDoc), RUNTIME_CLASS(CMDIChildWnd),
                                         RUNTIME_CLASS(SketchView));
        app->AddDocTemplate(sketches);
    }
    void TearDown() override {
        // The window goes first, while the application and its template still exist; child frames
        // and their documents may need both as they close.
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        app.reset();
        PlatformTest::TearDown();
    }
    // Walks the template's list. A null position means the list is empty or at its end, and
    // GetNextDoc moves the position on, so its result can be dropped.
    int DocumentCount() const {
        int count = 0;
        for (POSITION pos = sketches->GetFirstDocPosition(); pos; sketches->GetNextDoc(pos)) ++count;
        return count;
    }
    // Returns the document's first view, or null if it has none. Each document in these tests has
    // one view.
    static CView* FirstView(CDocument* doc) {
        POSITION pos = doc->GetFirstViewPosition();
        return pos ? doc->GetNextView(pos) : nullptr;
    }

    std::unique_ptr<CWinApp> app;
    // This pointer and the next are borrowed, not owned. Neither is cleared in TearDown, so they
    // must not be used after it.
    CMDIFrameWnd* main = nullptr;
    CMultiDocTemplate* sketches = nullptr;
};

TEST_F(DocViewTest, NewDocuments_GetANumberedTitleAFrameAndAView) {
    ASSERT_EQ(AfxGetApp(), app.get());
    // A null path asks for a new document. One goes through the application and the other straight
    // to the template, yet the numbering runs on from 1 to 2.
    CDocument* first = app->OpenDocumentFile(nullptr);
    CDocument* second = sketches->OpenDocumentFile(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first->GetTitle(), "Sketch1");
    EXPECT_STREQ(second->GetTitle(), "Sketch2");
    EXPECT_EQ(DocumentCount(), 2);
    EXPECT_EQ(g_viewLog, (std::vector<std::string>{"initial Sketch1", "update 0", "initial Sketch2", "update 0"}));

    CView* view = FirstView(second);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(SketchView)));
    EXPECT_EQ(view->GetDocument(), second);
    CMDIChildWnd* frame = main->MDIGetActive();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(view->GetParentFrame(), frame);
    EXPECT_EQ(main->GetActiveDocument(), second);
    CString caption;
    frame->GetWindowText(caption);
    EXPECT_STREQ(caption, "Sketch2");

    g_viewLog.clear();
    // A null sender means no view is left out, so hint 7 arrives. With the only view as sender,
    // hint 8 reaches nobody.
    second->UpdateAllViews(nullptr, 7);
    second->UpdateAllViews(view, 8);  // the sender is not told
    EXPECT_EQ(g_viewLog, (std::vector<std::string>{"update 7"}));
}

TEST_F(DocViewTest, Commands_GoViewDocumentTemplateWindowMainWindowApplication) {
    CDocument* doc = app->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    CView* view = FirstView(doc);
    CFrameWnd* child = view->GetParentFrame();
    const char* names[] = {"view", "document", "template", "document window", "main window", "application"};
    // Listed in the expected routing order and parallel to names: index k picks the target, its
    // name and command 700 + k.
    CCmdTarget* targets[] = {view, doc, sketches, child, main, app.get()};
    // The handlers hold a reference to this list, so commands 700 to 705 may be sent only while
    // the test body runs.
    std::vector<std::string> ran;
    // Command 700 + k has handlers in target k and every one after it.
    for (int k = 0; k < 6; ++k)
        for (int t = k; t < 6; ++t) targets[t]->MapCommand(700 + k, [&ran, &names, t] { ran.push_back(names[t]); });
    HMENU popup = CreatePopupMenu();
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(names[k]);
        ran.clear();
        // Every command goes to the main window, even those meant for the view. For 702 the
        // template, both windows and the application have handlers, but only "template" may run:
        // the first handler found ends the search.
        main->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(700 + k), 0), 0);
        EXPECT_EQ(ran, std::vector<std::string>{names[k]});
        AppendMenuA(popup, MF_STRING, 700 + k, names[k]);
    }
    AppendMenuA(popup, MF_STRING, 799, "Nobody");
    // Opening the menu makes the frame look for handlers along the same route, so a handler in any
    // of the six targets keeps its item enabled.
    main->SendMessage(WM_INITMENUPOPUP, popup, 0);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(GetMenuState(popup, 700 + k, MF_BYCOMMAND) & MF_GRAYED, 0u) << names[k];
    EXPECT_EQ(GetMenuState(popup, 799, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // The popup was never attached to a window or another menu, so nothing else would free it.
    DestroyMenu(popup);
}

// A document command that closes the document destroys the window that routed it to the document;
// the main window's routing must not touch the destroyed child afterwards.
TEST_F(DocViewTest, ACommandThatClosesTheDocument_EndsItsWindowCleanly) {
    CDocument* doc = app->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    // The handle is taken beforehand, as the view and frame objects can't be reached through the
    // document once the command has closed it.
    const HWND child = FirstView(doc)->GetParentFrame()->GetSafeHwnd();
    doc->MapCommand(720, [doc] { doc->OnCloseDocument(); });
    main->SendMessage(WM_COMMAND, MAKEWPARAM(720, 0), 0);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(main->MDIGetActive(), nullptr);
}

TEST_F(DocViewTest, SavedDocument_OpensAgainEqual_AndADamagedFileIsRefused) {
    auto* doc = static_cast<SketchDoc*>(app->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    doc->shapes = 1234;
    doc->caption = "Order intake";
    // Set by hand because writing the fields directly does not mark the document; otherwise the
    // check after saving would prove nothing.
    doc->SetModifiedFlag();
    const std::string path = settings_.file("intake.skt");
    ASSERT_TRUE(doc->DoSave(path.c_str()));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_STREQ(doc->GetTitle(), "intake.skt");
    // 1234 as four bytes, then the text with its one-byte length.
    EXPECT_EQ(settings_.read("intake.skt"), std::string("\xD2\x04\x00\x00\x0COrder intake", 17));
    EXPECT_FALSE(settings_.read("intake.skt.tmp").size()) << "no temporary file is left";

    // The first document is still open, and the count of 2 below shows that this is a second
    // object, so its values were read from the file.
    auto* again = static_cast<SketchDoc*>(app->OpenDocumentFile(path.c_str()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->shapes, 1234);
    EXPECT_STREQ(again->caption, "Order intake");
    EXPECT_STREQ(again->GetPathName(), path.c_str());
    EXPECT_EQ(DocumentCount(), 2);

    // The bytes D2 04 00 00 are 1234, low byte first, and 0C promises 12 characters, but only 5
    // follow: 4 + 1 + 5 = 10 bytes. Reading fails inside the text, after the number has been read.
    // The length is passed explicitly because the data contains zero bytes.
    settings_.write("broken.skt", std::string("\xD2\x04\x00\x00\x0COrder", 10));
    const std::string broken = settings_.file("broken.skt");
    EXPECT_EQ(app->OpenDocumentFile(broken.c_str()), nullptr);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The file is damaged or not of this kind: " + broken);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Sketcher");
    EXPECT_EQ(DocumentCount(), 2) << "nothing is left of the refused file";
    EXPECT_EQ(app->OpenDocumentFile(settings_.file("missing.skt").c_str()), nullptr);
    EXPECT_EQ(DocumentCount(), 2);
}

TEST_F(DocViewTest, ClosingTheLastWindowOfAModifiedDocument_AsksFirst) {
    CDocument* doc = app->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag();
    CFrameWnd* child = FirstView(doc)->GetParentFrame();
    // Kept as a plain handle so that it can still be tested after the frame object is gone.
    HWND childWindow = child->m_hWnd;

    presenter_->answer(IDCANCEL);
    child->SendMessage(WM_CLOSE);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Save the changes to Sketch1?");
    // The mask leaves just the button set, so an icon in the style does not matter.
    EXPECT_EQ(presenter_->boxes()[0].style & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
    EXPECT_TRUE(IsWindow(childWindow));
    EXPECT_EQ(DocumentCount(), 1);

    // No drops the changes and lets the close go on. After the next message, doc and child point
    // to deleted objects.
    presenter_->answer(IDNO);
    child->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(childWindow));
    EXPECT_EQ(DocumentCount(), 0) << "the document went with its last window";
    EXPECT_EQ(main->MDIGetActive(), nullptr);
}

TEST_F(DocViewTest, PrintPreparation_AsksThePrintDialogAndKeepsThePrinterChosen) {
    CDocument* doc = app->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    auto* view = static_cast<SketchView*>(FirstView(doc));

    presenter_->cancelPrint();
    {
        CPrintInfo info;
        EXPECT_FALSE(view->DoPreparePrinting(&info));
    }
    // A cancelled dialog must leave the application without a current printer.
    EXPECT_EQ(app->m_hDevMode, 0u);

    PrintDialogAnswer pages;
    pages.range = PD_PAGENUMS;
    pages.fromPage = 2;
    pages.toPage = 3;
    presenter_->answerPrint(pages);
    {
        CPrintInfo info;
        info.SetMaxPage(4);
        ASSERT_TRUE(view->DoPreparePrinting(&info));
        // The cancelled dialog was request 0, so this one is request 1.
        ASSERT_EQ(presenter_->printRequests().size(), 2u);
        EXPECT_EQ(presenter_->printRequests()[1].maxPage, 4);
        EXPECT_NE(info.m_pd.hDC, 0u);
        EXPECT_EQ(info.GetFromPage(), 2u);
        EXPECT_EQ(info.GetToPage(), 3u);
        EXPECT_NE(app->m_hDevMode, 0u) << "the printer chosen is the current one";
        EXPECT_EQ(app->m_hDevMode, info.m_pd.hDevMode);

        CDC dc(info.m_pd.hDC);
        // Page 2 lies within the known maximum of 4, so OnPrepareDC lets the job go on. The last
        // check of this test differs only in having no maximum set.
        info.m_nCurPage = 2;
        view->OnPrepareDC(&dc, &info);
        EXPECT_TRUE(info.m_bContinuePrinting);
        view->OnPrint(&dc, &info);
        EXPECT_EQ(view->draws, 1) << "a page is drawn as the view is";
    }
    CPrintInfo unknownLength;
    unknownLength.m_nCurPage = 2;
    view->OnPrepareDC(nullptr, &unknownLength);
    EXPECT_FALSE(unknownLength.m_bContinuePrinting) << "a job of unknown length stops after page 1";
}

}  // namespace
