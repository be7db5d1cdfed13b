// The kit's objects written and read back, version marks that may or may not be there, damaged
// counts, and the tools of a view making numbered objects.
#include "platform/formkit/form_view.h"

#include "platform/mfc/file.h"
#include "platform/testing/platform_test.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

class CTestButton : public CBtnRteOb {
    DECLARE_SERIAL(CTestButton)
};
IMPLEMENT_SERIAL(CTestButton, CBtnRteOb, 0)

std::vector<BYTE> Store(const std::function<void(CArchive&)>& write) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    const UINT size = static_cast<UINT>(file.GetLength());
    BYTE* block = file.Detach();
    std::vector<BYTE> bytes(block, block + size);
    std::free(block);
    return bytes;
}

// Reads the bytes; the archive's error after the reader ran.
int Load(std::vector<BYTE> bytes, const std::function<void(CArchive&)>& read) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    read(ar);
    return ar.GetError();
}

TEST(FormObjects, ObjectRoundTripKeepsCodeRectFontTextAndGroup) {
    CTestButton button;
    button.SetCode("Button7");
    button.SetRect(RECT{10, 20, 110, 44});
    button.m_text = "OK";
    button.m_font.lf.lfHeight = 18;
    std::strcpy(button.m_font.lf.lfFaceName, "MS SHell Dlg");
    button.GroupInfo()->layer = 3;
    const std::vector<BYTE> bytes = Store([&](CArchive& ar) { ar << static_cast<CObject*>(&button); });
    CHyperOb* read = nullptr;
    ASSERT_EQ(0, Load(bytes, [&](CArchive& ar) { ar >> read; }));
    std::unique_ptr<CHyperOb> owned(read);
    ASSERT_TRUE(read && read->IsKindOf(RUNTIME_CLASS(CTestButton)));
    EXPECT_EQ(CString("Button7"), read->GetCode());
    EXPECT_EQ(20, read->GetRect().top);
    EXPECT_EQ(110, read->GetRect().right);
    EXPECT_EQ(CString("OK"), read->m_text);
    EXPECT_EQ(18, read->m_font.lf.lfHeight);
    EXPECT_STREQ("MS SHell Dlg", read->m_font.lf.lfFaceName);
    EXPECT_EQ(3, read->GroupInfo()->layer);
    EXPECT_TRUE(read->IsControl());
}

TEST(FormObjects, TruncatedOrCountPastTheEnd_FailsWithoutAnObject) {
    CTestButton button;
    const std::vector<BYTE> bytes = Store([&](CArchive& ar) { ar << static_cast<CObject*>(&button); });
    for (size_t cut : {bytes.size() - 1, bytes.size() / 2, size_t{3}}) {
        CHyperOb* read = nullptr;
        std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_NE(0, Load(part, [&](CArchive& ar) { ar >> read; })) << cut;
        EXPECT_EQ(nullptr, read) << cut;
    }
}

// Each object owns its group information: a file whose second object names the first one's (a
// reference to an object read before) is refused, the first object left whole.
TEST(FormObjects, GroupInfoOfAnotherObject_IsRefused) {
    CTestButton first, second;
    first.GroupInfo()->layer = 4;
    second.GroupInfo()->layer = 5;
    std::vector<BYTE> bytes = Store([&](CArchive& ar) {
        ar << static_cast<CObject*>(&first);
        ar << static_cast<CObject*>(&second);
    });
    // The second object ends with its group information: the class read before (entry 3) and two
    // ints. In its place goes a reference to the first object's group information (entry 4).
    ASSERT_GE(bytes.size(), 10u);
    ASSERT_EQ(0x03, bytes[bytes.size() - 10]);
    ASSERT_EQ(0x80, bytes[bytes.size() - 9]);
    bytes.resize(bytes.size() - 10);
    bytes.push_back(0x04);
    bytes.push_back(0x00);
    CHyperOb* readFirst = nullptr;
    CHyperOb* readSecond = nullptr;
    EXPECT_NE(0, Load(bytes, [&](CArchive& ar) { ar >> readFirst >> readSecond; }));
    std::unique_ptr<CHyperOb> ownedFirst(readFirst), ownedSecond(readSecond);
    EXPECT_EQ(nullptr, readSecond);
    ASSERT_NE(nullptr, readFirst);
    EXPECT_EQ(4, readFirst->GroupInfo()->layer);
}

// An object's corners from a damaged file far beyond any drawable place are refused where the file
// is read, so no object's drawing works with them; corners at the edge of the range are kept.
TEST(FormObjects, CornersBeyondTheDrawableRange_AreRefused) {
    struct Case {
        RECT rect;
        bool refused;
    } cases[] = {
        {{10, 20, 110, 40}, false},
        {{-134217728, -134217728, 134217728, 134217728}, false},
        {{-134217729, 20, 110, 40}, true},
        {{10, 20, 134217729, 40}, true},
        {{10, -2147483647 - 1, 110, 40}, true},
        {{10, 20, 110, 2147483647}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.left << " " << c.rect.top << " " << c.rect.right << " " << c.rect.bottom);
        CTestButton button;
        button.SetRect(c.rect);
        const std::vector<BYTE> bytes = Store([&](CArchive& ar) { ar << static_cast<CObject*>(&button); });
        CHyperOb* read = nullptr;
        const int status = Load(bytes, [&](CArchive& ar) { ar >> read; });
        std::unique_ptr<CHyperOb> owned(read);
        if (c.refused) {
            EXPECT_NE(0, status);
            EXPECT_EQ(nullptr, read);
        } else {
            EXPECT_EQ(0, status);
            ASSERT_NE(nullptr, read);
            EXPECT_EQ(c.rect.right, read->GetRect().right);
        }
    }
}

TEST(FormObjects, VersionMarkIsTakenOnlyWhenThere) {
    const std::vector<BYTE> marked = Store([](CArchive& ar) {
        CVersionInfo::Mark(ar, 2);
        ar << 7;
    });
    // The mark: a 32-bit signature and the 16-bit version.
    ASSERT_EQ(10u, marked.size());
    EXPECT_EQ(2, marked[4]);
    int value = 0;
    CVersionInfo info;
    EXPECT_EQ(0, Load(marked, [&](CArchive& ar) {
                  EXPECT_TRUE(info.IsMark(ar));
                  ar >> value;
              }));
    EXPECT_EQ(2, info.GetVer());
    EXPECT_EQ(7, value);
    const std::vector<BYTE> plain = Store([](CArchive& ar) { ar << 0x22222222 << 9; });
    EXPECT_EQ(0, Load(plain, [&](CArchive& ar) {
                  CVersionInfo none;
                  EXPECT_FALSE(none.IsMark(ar));
                  EXPECT_FALSE(CVersionInfo::Probe(ar, 0x33333333));
                  EXPECT_TRUE(CVersionInfo::Probe(ar, 0x22222222));
                  ar >> value;
              }));
    EXPECT_EQ(9, value);
}

TEST(FormObjects, FrameObjectAndViewObjectRoundTrip) {
    CHyperFrameOb frame;
    frame.m_name = "Panel";
    frame.m_formats = {"0.00", "#"};
    frame.EnsureScriptRun()->m_scriptValue = 0x1234;
    const std::vector<BYTE> bytes = Store([&](CArchive& ar) { ar << static_cast<CObject*>(&frame); });
    CHyperFrameOb* read = nullptr;
    ASSERT_EQ(0, Load(bytes, [&](CArchive& ar) { ar >> read; }));
    std::unique_ptr<CHyperFrameOb> owned(read);
    EXPECT_EQ(CString("Panel"), read->m_name);
    ASSERT_EQ(2u, read->m_formats.size());
    ASSERT_NE(nullptr, read->m_pRun);
    EXPECT_EQ(0x1234u, read->m_pRun->m_scriptValue);
}

// Every change the user can undo counts against the one limit of 50 entries, objects drawn with the
// mouse as much as commands; what redo puts back counts too.
TEST(FormObjects, UndoKeepsAtMostFiftyEntries_HoweverTheChangesCameAbout) {
    constexpr UINT kButtonTool = 0x7001;
    CHyperRunView view;
    view.RegisterObject(kButtonTool, RUNTIME_CLASS(CTestButton));
    for (int i = 0; i < 60; ++i) {
        view.SetCurrentTool(kButtonTool);
        view.OnButtonDown(POINT{4 + 90 * (i % 10), 4 + 30 * (i / 10)});
        view.OnButtonUp(POINT{4 + 90 * (i % 10), 4 + 30 * (i / 10)});
    }
    ASSERT_EQ(60u, view.Objects().size());
    auto undoAll = [&view] {
        int undone = 0;
        for (; view.CanUndo() && undone < 100; ++undone) view.Undo();
        return undone;
    };
    EXPECT_EQ(50, undoAll());
    EXPECT_EQ(10u, view.Objects().size());
    for (int i = 0; i < 50; ++i) view.Redo();
    EXPECT_EQ(60u, view.Objects().size());
    view.Select(view.Objects().front());
    view.DeleteSelected();
    EXPECT_EQ(50, undoAll());
}

// An object's body as the kit writes it, with the parts a test damages given: the version mark
// (or none), the point count and the points.
std::vector<BYTE> ObjectBody(bool marked, DWORD_PTR pointCount, const std::vector<POINT>& points) {
    return Store([&](CArchive& ar) {
        if (marked) CVersionInfo::Mark(ar, 1);
        ar << CString("Line1");
        ar << 10 << 20 << 110 << 44;
        ar << 0;
        CExtLF font(KitDefaultFont());
        font.Serialize(ar);
        ar << DWORD{0} << DWORD{0xFFFFFF};
        ar << CString("");
        ar.WriteCount(pointCount);
        for (const POINT& p : points) ar << static_cast<int>(p.x) << static_cast<int>(p.y);
        CGroupInfo group;
        ar << static_cast<CObject*>(&group);
    });
}

// Damaged object data is refused where it is read: a body without its version mark, a point count
// the rest of the file cannot hold, a point beyond any drawable place, a picture or a format list
// whose count runs past the end; whole data reads back.
TEST(FormObjects, DamagedObjectDataIsRefused) {
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        bool refused;
    };
    const Case cases[] = {
        {"whole", ObjectBody(true, 2, {{1, 2}, {3, 4}}), false},
        {"no version mark", ObjectBody(false, 2, {{1, 2}, {3, 4}}), true},
        {"a count past the end", ObjectBody(true, 1000, {{1, 2}, {3, 4}}), true},
        {"a point beyond the drawable range", ObjectBody(true, 2, {{1, 2}, {134217729, 4}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLineOb line;
        const int status = Load(c.bytes, [&](CArchive& ar) { line.Serialize(ar); });
        EXPECT_EQ(c.refused, status != 0);
        if (!c.refused) {
            ASSERT_EQ(2u, line.m_points.size());
            EXPECT_EQ(3, line.m_points[1].x);
            EXPECT_EQ(CString("Line1"), line.GetCode());
        }
    }
    // A picture: embedded bytes read back; a size past the end refused.
    CExtDib picture;
    picture.kind = 1;
    picture.bytes = {7, 8, 9};
    const std::vector<BYTE> stored = Store([&](CArchive& ar) { picture.Serialize(ar); });
    CExtDib back;
    EXPECT_EQ(0, Load(stored, [&](CArchive& ar) { back.Serialize(ar); }));
    EXPECT_EQ((std::vector<BYTE>{7, 8, 9}), back.bytes);
    CExtDib none;
    const std::vector<BYTE> empty = Store([&](CArchive& ar) { none.Serialize(ar); });
    EXPECT_EQ(0, Load(empty, [&](CArchive& ar) { back.Serialize(ar); }));
    EXPECT_TRUE(back.bytes.empty());
    std::vector<BYTE> cut = stored;
    cut.pop_back();
    EXPECT_NE(0, Load(cut, [&](CArchive& ar) { back.Serialize(ar); }));
    // A format list whose count the file cannot hold.
    const std::vector<BYTE> formats = Store([](CArchive& ar) {
        ar.WriteCount(5000);
        ar << CString("0.00");
    });
    CHyperFrameOb frame;
    EXPECT_NE(0, Load(formats, [&](CArchive& ar) { frame.SerializeFormatList(ar); }));
    EXPECT_TRUE(frame.m_formats.empty());
}

// Assign copies everything an object stores, its group information included, and the view
// object's settings, font and script.
TEST(FormObjects, AssignCopiesWhatIsStored) {
    CTestButton from, to;
    from.SetCode("Button4");
    from.SetRect(RECT{1, 2, 3, 4});
    from.m_text = "Go";
    from.m_font.lf.lfHeight = 21;
    from.m_hasFont = TRUE;
    from.m_foreColour = 0x123456;
    from.m_backColour = 0x654321;
    from.m_placement = 3;
    from.m_points = {{5, 6}};
    from.GroupInfo()->group = 8;
    from.GroupInfo()->layer = 9;
    to.Assign(from);
    EXPECT_EQ(CString("Button4"), to.GetCode());
    EXPECT_EQ(4, to.GetRect().bottom);
    EXPECT_EQ(CString("Go"), to.m_text);
    EXPECT_EQ(21, to.m_font.lf.lfHeight);
    EXPECT_TRUE(to.m_hasFont);
    EXPECT_EQ(0x123456u, to.m_foreColour);
    EXPECT_EQ(0x654321u, to.m_backColour);
    EXPECT_EQ(3, to.m_placement);
    ASSERT_EQ(1u, to.m_points.size());
    EXPECT_EQ(6, to.m_points[0].y);
    EXPECT_EQ(8, to.GroupInfo()->group);
    EXPECT_EQ(9, to.GroupInfo()->layer);
    EXPECT_NE(from.GroupInfo(), to.GroupInfo());
    CHyperViewOb viewFrom, viewTo;
    viewFrom.m_settings[3] = 0xABCDEF;
    viewFrom.m_font.lf.lfHeight = 30;
    viewFrom.m_script = "MsgBox 1";
    viewTo.Assign(viewFrom);
    EXPECT_EQ(0xABCDEFu, viewTo.BackgroundColour());
    EXPECT_EQ(30, viewTo.m_font.lf.lfHeight);
    EXPECT_EQ(CString("MsgBox 1"), viewTo.m_script);
}

TEST(FormObjects, BaseNameIsTheFilePart) {
    EXPECT_EQ(CString("a.pnq"), baseName("C:\\forms\\a.pnq"));
    EXPECT_EQ(CString("b.pnq"), baseName("/home/u/b.pnq"));
    EXPECT_EQ(CString("c.pnq"), baseName("c.pnq"));
    EXPECT_EQ(kVbsNoForm, vbsRun(0));
}

}  // namespace
