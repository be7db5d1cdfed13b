// The templates dialog "Options" and the options sheet "Template Setting", driven as a user drives
// them: names made unique, the one template acted on when nothing is selected, Delete within the
// dialog's kind, the default flag, a write-protected or damaged file, and the sheet's sliders.
#include "controls/flowdiagram/options_sheet.h"
#include "controls/flowdiagram/shape_sets.h"
#include "controls/flowdiagram/template_dialog.h"
#include "controls/flowdiagram/template_store.h"
#include "controls/flowdiagram/text_templates.h"
#include "flow_fixture.h"

#include "platform/testing/render_window.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/files.h"
#include "platform/win32/prsht.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TemplateDialog : public ClassDiagramTest {
protected:
    static std::unique_ptr<TemplateRecord> Record(const char* name, uint16_t kind, uint16_t isDefault) {
        auto record = std::make_unique<TemplateRecord>();
        BuildGenericTemplate(record->options);
        ConstructionButtons buttons;
        ApplyDiagramKind(kind, record->options, buttons);
        record->options.name = name;
        record->kind = kind;
        record->isDefault = isDefault;
        return record;
    }
    void Store(TemplateRecords records) { ASSERT_EQ(WriteTemplateFile(UserTemplatePath(), records), 0); }
    TemplateRecords Stored() {
        TemplateRecords records;
        EXPECT_EQ(ReadTemplateFile(UserTemplatePath(), records), 0);
        return records;
    }
    static std::vector<std::string> Listed(HWND dialog) {
        HWND list = GetDlgItem(dialog, template_dialog::kList);
        std::vector<std::string> names;
        const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            LVITEMA item{};
            item.iSubItem = 0;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            names.emplace_back(text);
        }
        return names;
    }
    static void Select(HWND dialog, int index) {
        LVITEMA item{};
        item.stateMask = LVIS_SELECTED;
        item.state = index >= 0 ? LVIS_SELECTED : 0;
        SendMessageA(GetDlgItem(dialog, template_dialog::kList), LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item));
    }
    static void Click(HWND window, int id) {
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(window, id)));
    }
    static std::string Text(HWND window, int id) {
        char text[256] = {};
        GetDlgItemTextA(window, id, text, sizeof text);
        return text;
    }
    static HWND Page(HWND sheet) { return static_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
    // The sheet, when it comes up, gets its name set (when given) and is left with OK.
    void SheetAnswers(const char* name = nullptr) {
        presenter_->onDialog("Template Setting", [name](HWND sheet) {
            if (name) SetDlgItemTextA(Page(sheet), options_sheet::kName, name);
            SendMessageA(sheet, WM_COMMAND, IDOK, 0);
        });
    }
    void OpenDialog(std::function<void(HWND)> drive) {
        presenter_->onDialog("#261", [drive](HWND dialog) {
            drive(dialog);
            Click(dialog, IDOK);
        });
        Call(flow_dispid::EditTemplate, VTS_I2, 1);
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : presenter_->boxes()) texts.push_back(box.text);
        return texts;
    }
    // The preview item of a page or dialog as painted now.
    static RenderedImage Preview(HWND window) { return RenderWindowToImage(GetDlgItem(window, options_sheet::kPreview)); }
    static int Count(const RenderedImage& image, COLORREF colour) {
        return image.count(RECT{0, 0, image.width(), image.height()}, colour);
    }
    // Pixels mostly red (text is smoothed: few of its pixels are the colour itself).
    static int Reddish(const RenderedImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const COLORREF c = image.pixel(x, y);
                count += GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110;
            }
        return count;
    }
    // How wide the dark pixels of the preview's middle row reach.
    static int DarkWidth(const RenderedImage& image) {
        int first = -1, last = -1;
        const int y = image.height() / 2;
        for (int x = 2; x < image.width() - 2; ++x)
            if (image.countDark(RECT{x, y - 1, x + 1, y + 2}) > 0) {
                if (first < 0) first = x;
                last = x;
            }
        return first < 0 ? 0 : last - first;
    }
};

TEST_F(TemplateDialog, AClassTemplateAddedUnrenamed_IsNumbered1Then2_AndStoredWithItsKind) {
    SheetAnswers();
    std::vector<std::string> listed;
    OpenDialog([&](HWND dialog) {
        Click(dialog, template_dialog::kAdd);
        Click(dialog, template_dialog::kAdd);
        listed = Listed(dialog);
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"Default Class Diagram1", "Default Class Diagram2"}));
    const TemplateRecords stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]->options.name, "Default Class Diagram2");
    EXPECT_EQ(stored[1]->kind, 1);
    EXPECT_EQ(stored[1]->isDefault, 0);
}

TEST_F(TemplateDialog, RenamedToASiblingsName_TakesTheNextFreeNumber) {
    TemplateRecords records;
    records.push_back(Record("Blue", 1, 0));
    records.push_back(Record("Blue1", 1, 0));
    records.push_back(Record("Green", 1, 0));
    Store(std::move(records));
    SheetAnswers("  Blue ");
    std::vector<std::string> listed;
    OpenDialog([&](HWND dialog) {
        Select(dialog, 2);
        Click(dialog, template_dialog::kModify);
        listed = Listed(dialog);
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"Blue", "Blue1", "Blue2"}));
    EXPECT_EQ(Stored()[2]->options.name, "Blue2");
}

TEST_F(TemplateDialog, WithOneTemplateAndNothingSelected_EveryButtonActsOnIt_AndDeleteKeepsOtherKinds) {
    TemplateRecords records;
    records.push_back(Record("Only", 6, 1));
    records.push_back(Record("Only", 1, 0));
    records[1]->options.backgroundColour = 0x00ABCDEF;
    records[1]->options.gridWidth = 250;
    records[1]->options.snapToGrid = FALSE;
    Store(std::move(records));
    control->m_template.snapToGrid = TRUE;
    SheetAnswers();
    std::string shownDefault;
    OpenDialog([&](HWND dialog) {
        Click(dialog, template_dialog::kModify);
        Click(dialog, template_dialog::kSetAsDefault);
        shownDefault = Text(dialog, template_dialog::kDefaultName);
        const TemplateRecords flagged = Stored();
        EXPECT_EQ(flagged[1]->isDefault, 1);
        EXPECT_EQ(flagged[0]->isDefault, 1) << "another kind's flag is its own";
        Click(dialog, template_dialog::kApply);
        Click(dialog, template_dialog::kDelete);
        EXPECT_TRUE(Listed(dialog).empty());
        EXPECT_EQ(Text(dialog, template_dialog::kDefaultName), "");
    });
    EXPECT_EQ(std::count(presenter_->dialogsShown().begin(), presenter_->dialogsShown().end(), "Template Setting"), 1);
    EXPECT_EQ(shownDefault, "Only");
    EXPECT_EQ(control->m_template.name, "Only");
    EXPECT_EQ(control->m_template.backgroundColour, 0x00ABCDEFu);
    EXPECT_EQ(control->m_template.gridWidth, 100) << "Apply keeps the diagram's zoom";
    EXPECT_EQ(control->m_template.snapToGrid, TRUE) << "and its grid flag";
    const TemplateRecords left = Stored();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->kind, 6);
    EXPECT_EQ(left[0]->isDefault, 1);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(TemplateDialog, NothingSelectedAmongTwo_EachButtonWarns_AndNothingChanges) {
    TemplateRecords records;
    records.push_back(Record("A", 1, 0));
    records.push_back(Record("B", 1, 0));
    Store(std::move(records));
    const std::string before = settings_.read("Option.opt");
    OpenDialog([&](HWND dialog) {
        for (int id : {template_dialog::kModify, template_dialog::kSetAsDefault, template_dialog::kDelete,
                       template_dialog::kApply})
            Click(dialog, id);
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Select a Template to be Modified", "Select a Template to be The Default",
                                                    "Select a Template to be Deleted", "Select a Template to be The Default"}));
    EXPECT_EQ(presenter_->boxes()[0].caption, "Warning");
    EXPECT_EQ(settings_.read("Option.opt"), before);
}

TEST_F(TemplateDialog, TwoDefaultsOfTheKind_TheLaterIsShown_AndAWriteLeavesOneFlag) {
    TemplateRecords records;
    records.push_back(Record("Early", 1, 1));
    records.push_back(Record("Late", 1, 1));
    Store(std::move(records));
    SheetAnswers();
    std::string shown;
    OpenDialog([&](HWND dialog) {
        shown = Text(dialog, template_dialog::kDefaultName);
        Click(dialog, template_dialog::kAdd);
    });
    EXPECT_EQ(shown, "Late");
    const TemplateRecords stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0]->isDefault, 0);
    EXPECT_EQ(stored[1]->isDefault, 1);
    EXPECT_EQ(stored[2]->isDefault, 0);
}

TEST_F(TemplateDialog, AReadOnlyFile_IsToldAndKept_AndTheTemplateIsGoneOnReopening) {
    Store(TemplateRecords{});
    ASSERT_TRUE(SetFileAttributesA(UserTemplatePath().c_str(), FILE_ATTRIBUTE_READONLY));
    SheetAnswers();
    std::vector<std::string> listed;
    OpenDialog([&](HWND dialog) {
        Click(dialog, template_dialog::kAdd);
        listed = Listed(dialog);
    });
    EXPECT_EQ(listed, std::vector<std::string>{"Default Class Diagram1"});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                              "The options file \"Option.opt\" is read-only, please toggle the read-only attribute."});
    EXPECT_EQ(presenter_->boxes()[0].caption, "Error") << "the system's caption: none of its own";
    OpenDialog([&](HWND dialog) { listed = Listed(dialog); });
    EXPECT_TRUE(listed.empty());
    SetFileAttributesA(UserTemplatePath().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(TemplateDialog, ADamagedFile_GivesTheBuiltInSet_AndIsNeverWrittenOver) {
    TemplateRecords records;
    records.push_back(Record("Kept", 1, 1));
    Store(std::move(records));
    const std::string damaged = settings_.read("Option.opt").substr(0, 5000);
    settings_.write("Option.opt", damaged);
    const CString builtIn = control->m_template.name;
    Call(flow_dispid::DiagramInit, VTS_I2, 1);
    EXPECT_EQ(control->m_template.name, builtIn);
    EXPECT_NE(control->m_template.name, "Kept");
    EXPECT_TRUE(BoxTexts().empty()) << "no message at start-up";
    SheetAnswers();
    OpenDialog([&](HWND dialog) { Click(dialog, template_dialog::kAdd); });
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_NE(BoxTexts()[0].find("is damaged"), std::string::npos);
    EXPECT_EQ(settings_.read("Option.opt"), damaged);
}

TEST_F(TemplateDialog, TheDefaultTemplateOfTheFile_IsTheDiagramsAfterInit) {
    TemplateRecords records;
    records.push_back(Record("Mine", 1, 1));
    records[0]->options.backgroundColour = 0x00102030;
    Store(std::move(records));
    Call(flow_dispid::DiagramInit, VTS_I2, 1);
    EXPECT_EQ(control->m_template.name, "Mine");
    EXPECT_EQ(control->m_backColour, 0x00102030u);
}

// ---- The options sheet ----------------------------------------------------------------------------

TEST_F(TemplateDialog, Sheet_A40HighShape_PutsTheHeightSliderAt130_AndCancelKeepsTheTemplate) {
    TemplateRecords records;
    records.push_back(Record("Sized", 1, 0));
    records[0]->options.backgroundColour = 0xFFFFFFFFu;
    int firstListed = -1;
    for (const ShapeDefinition& shape : records[0]->options.shapes)
        if (ListedOnPages(shape) && SizeSlidersEnabled(shape)) {
            firstListed = shape.slot;
            break;
        }
    ASSERT_GE(firstListed, 0);
    // Make it the first shape of the combo: only it and later slots stay listed.
    for (ShapeDefinition& shape : records[0]->options.shapes)
        if (shape.slot < firstListed) shape.active = 0;
    records[0]->options.shapes[firstListed].defaultRect = RECT{0, 0, 60, 40};
    Store(std::move(records));
    const std::string before = settings_.read("Option.opt");
    int position = -1;
    std::string shownHeight;
    presenter_->onDialog("Template Setting", [&](HWND sheet) {
        HWND first = Page(sheet);
        EXPECT_EQ(IsDlgButtonChecked(first, options_sheet::kWindowsBackground), BST_CHECKED);
        CheckDlgButton(first, options_sheet::kWindowsBackground, BST_UNCHECKED);
        Click(first, options_sheet::kWindowsBackground);
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        HWND page = Page(sheet);
        HWND slider = GetDlgItem(page, options_sheet::kHeightSlider);
        position = static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0));
        shownHeight = Text(page, options_sheet::kHeightText);
        SendMessageA(slider, TBM_SETPOS, TRUE, 100);
        SendMessageA(page, WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 100), static_cast<LPARAM>(slider));
        EXPECT_NE(Text(page, options_sheet::kHeightText), "40");
        SendMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    OpenDialog([&](HWND dialog) { Click(dialog, template_dialog::kModify); });
    EXPECT_EQ(position, 130);
    EXPECT_EQ(shownHeight, "40");
    EXPECT_EQ(settings_.read("Option.opt"), before);
}

// Each page shows the current shape on the template's background: "Activate Shapes" the shape last
// clicked in its lists at half size, "Shape default" at actual size, "Rules" at half size with a
// grey arrow at every side that takes links.
TEST_F(TemplateDialog, Sheet_PreviewsShowTheShape_OnTheTemplatesBackground) {
    TemplateRecords records;
    records.push_back(Record("Shown", 1, 0));
    records[0]->options.backgroundColour = 0x00FFFF;  // yellow
    Store(std::move(records));
    std::vector<int> checks;
    presenter_->onDialog("Template Setting", [&](HWND sheet) {
        HWND first = Page(sheet);
        auto* activate = static_cast<CActivateShapePage*>(CWnd::FromHandle(first));
        RenderedImage shown = Preview(first);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.pixel(3, 3), 0x00FFFFu) << "the template's background";
        EXPECT_EQ(shown.pixel(1, shown.height() / 2), 0x000000u) << "the frame one unit inside";
        EXPECT_GT(shown.countDark(RECT{2, 2, shown.width() - 2, shown.height() - 2}), 0) << "the first active shape";
        const int firstShape = activate->m_previewSlot;
        EXPECT_GE(firstShape, 0);
        // A click on the second active shape makes it the preview's.
        HWND list = GetDlgItem(first, options_sheet::kActive);
        RECT row{};
        row.left = LVIR_BOUNDS;
        ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
        const LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(list, WM_LBUTTONUP, 0, at);
        EXPECT_NE(activate->m_previewSlot, firstShape);
        // Another background colour: the preview follows.
        CheckDlgButton(first, options_sheet::kWindowsBackground, BST_UNCHECKED);
        Click(first, options_sheet::kWindowsBackground);
        HWND colours = GetDlgItem(first, options_sheet::kBackColour);
        const int count = static_cast<int>(SendMessageA(colours, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
            if (SendMessageA(colours, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 0xFF0000) {
                SendMessageA(colours, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                SendMessageA(first, WM_COMMAND, MAKEWPARAM(options_sheet::kBackColour, CBN_SELCHANGE),
                             static_cast<LPARAM>(colours));
            }
        shown = Preview(first);
        EXPECT_EQ(shown.pixel(3, 3), 0xFF0000u) << "blue";

        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        const RenderedImage actualSize = Preview(Page(sheet));
        SendMessageA(sheet, PSM_SETCURSEL, 2, 0);
        HWND rules = Page(sheet);
        const RenderedImage halfSize = Preview(rules);
        checks.push_back(DarkWidth(actualSize));
        checks.push_back(DarkWidth(halfSize));
        EXPECT_GT(Count(halfSize, RGB(100, 100, 100)), 0) << "arrows at the sides";
        for (int id : {1014, 1015, 1016, 1017, 1029, 1030, 1031, 1032}) {
            CheckDlgButton(rules, id, BST_UNCHECKED);
            Click(rules, id);
        }
        EXPECT_EQ(Count(Preview(rules), RGB(100, 100, 100)), 0) << "no side takes links";
        SendMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    OpenDialog([&](HWND dialog) { Click(dialog, template_dialog::kModify); });
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_GT(checks[0], checks[1] * 3 / 2) << "actual size against half size";
}

TEST(OptionsSheetRules, ResizingMeasuresAgainstTheReference_AndTheActivityKeepsHalfCircleEnds) {
    auto diagram = std::make_unique<DiagramTemplate>();
    BuildGenericTemplate(*diagram);
    ConstructionButtons buttons;
    ApplyDiagramKind(8, *diagram, buttons);
    const ShapeDefinition& reference = diagram->shapes[14];
    ASSERT_TRUE(IsActivityShape(reference));
    ShapeDefinition activity = reference;
    ResizeShapeWidth(activity, reference, 100);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(activity.primitives[i].x1, reference.primitives[i].x1) << i;
        EXPECT_EQ(activity.primitives[i].x2, reference.primitives[i].x2) << i;
    }
    EXPECT_EQ(activity.defaultRect.left, 0);
    EXPECT_EQ(activity.defaultRect.right, 100);
    ResizeShapeWidth(activity, reference, 120);
    // Strokes of 70 scaled by 1.2, plus the height of 30.
    EXPECT_EQ(activity.defaultRect.right - activity.defaultRect.left, 84 + 30);
    EXPECT_EQ(activity.primitives[3].x1, 15);
    EXPECT_EQ(activity.primitives[2].x1, 15 + 84);
    ResizeShapeHeight(activity, reference, 60);
    EXPECT_EQ(activity.defaultRect.bottom - activity.defaultRect.top, 60);
    EXPECT_EQ(activity.defaultRect.right - activity.defaultRect.left, 84 + 60);
    EXPECT_EQ(activity.defaultRect.left, 0);

    ShapeDefinition plain = reference;
    plain.kindFlags = 0x4;
    plain.defaultRect = RECT{0, 0, 100, 50};
    ShapeDefinition plainReference = plain;
    ResizeShapeWidth(plain, plainReference, 130);
    ResizeShapeWidth(plain, plainReference, 130);
    EXPECT_EQ(plain.defaultRect.right, 130) << "never compounded";
    ResizeShapeHeight(plain, plainReference, 20);
    EXPECT_EQ(plain.defaultRect.bottom, 20);
}

TEST(OptionsSheetRules, SliderRanges_LineEntries_AndWhatThePagesList) {
    ShapeDefinition shape;
    shape.kindFlags = 0x4;
    shape.active = 1;
    EXPECT_EQ(HeightSliderPosition(HeightRange(shape), 40), 130);
    EXPECT_EQ(HeightOfSliderPosition(HeightRange(shape), 130), 40);
    EXPECT_TRUE(SizeSlidersEnabled(shape));
    EXPECT_TRUE(ListedOnPages(shape));
    for (ShapeKindFlags fixed : {0x1000000ull, 0x2000000ull, 0x40000000ull, 0x8000000ull, 0x100000000ull,
                                 0x200000000ull, 0x0020000000000000ull}) {
        shape.kindFlags = fixed;
        EXPECT_FALSE(SizeSlidersEnabled(shape)) << std::hex << fixed;
    }
    for (ShapeKindFlags never : {0x0004000000000000ull, 0x0008000000000000ull, 0x80000000ull}) {
        shape.kindFlags = never;
        EXPECT_FALSE(ListedOnPages(shape)) << std::hex << never;
    }
    const struct {
        int entry;
        uint16_t style, width;
    } lines[] = {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 0, 2}, {5, 0, 3}, {6, 0, 4}};
    for (const auto& l : lines) {
        uint16_t style = 9, width = 9;
        LineEntryStyle(l.entry, &style, &width);
        EXPECT_EQ(style, l.style);
        EXPECT_EQ(width, l.width);
        EXPECT_EQ(LineEntryOfStyle(l.style, l.width), l.entry);
    }
    EXPECT_EQ(LineEntryOfStyle(2, 4), 2);
    EXPECT_EQ(LineEntryOfStyle(0, 5), -1);
}

// ---- The text templates ---------------------------------------------------------------------------

namespace text_templates_tests {

class TextTemplates : public TemplateDialog {
protected:
    // A stored template whose first listed shape is the first of the kind wanted (a link or not),
    // holding the given placements; returns its slot.
    int StoreWithFirstShape(bool link, std::vector<uint16_t> placements) {
        TemplateRecords records;
        records.push_back(Record("Texts", 1, 0));
        int slot = -1;
        for (const ShapeDefinition& shape : records[0]->options.shapes)
            if (ListedOnPages(shape) && IsLinkKind(shape.kindFlags) == link && shape.kindFlags != shape_kind::kClass) {
                slot = shape.slot;
                break;
            }
        EXPECT_GE(slot, 0);
        for (ShapeDefinition& shape : records[0]->options.shapes)
            if (shape.slot < slot) shape.active = 0;
        ShapeDefinition& shape = records[0]->options.shapes[slot];
        shape.textCount = static_cast<uint16_t>(placements.size());
        for (size_t i = 0; i < placements.size(); ++i) {
            shape.texts[i].placement = placements[i];
            shape.texts[i].text = ("t" + std::to_string(i)).c_str();
        }
        Store(std::move(records));
        return slot;
    }
    // Opens the dialog, Modify, the sheet's Text page; runs `onPage`, then leaves the sheet with OK.
    void OnTextPage(std::function<void(HWND page)> onPage) {
        presenter_->onDialog("Template Setting", [onPage](HWND sheet) {
            SendMessageA(sheet, PSM_SETCURSEL, 3, 0);
            onPage(Page(sheet));
            SendMessageA(sheet, WM_COMMAND, IDOK, 0);
        });
        OpenDialog([](HWND dialog) { Click(dialog, template_dialog::kModify); });
    }
    static std::vector<std::string> ComboTexts(HWND dialog, int id) {
        std::vector<std::string> texts;
        HWND combo = GetDlgItem(dialog, id);
        const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = {};
            SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            texts.emplace_back(text);
        }
        return texts;
    }
};

// The page "Text" shows the shape with every template as "Text" in its colour; "Text Edit" shows its
// one template only once a position is chosen.
TEST_F(TextTemplates, Previews_ShowTheTemplatesAsText_TheDialogsOnceAPositionIsChosen) {
    const int slot = StoreWithFirstShape(false, {5});
    {
        TemplateRecords records = Stored();
        records[0]->options.shapes[slot].texts[0].color = RGB(255, 0, 0);
        records[0]->options.shapes[slot].texts[1].color = RGB(255, 0, 0);
        Store(std::move(records));
    }
    int onPage = -1, beforeChoice = -1, shapeBeforeChoice = -1, afterChoice = -1;
    presenter_->onDialog("#259", [&](HWND dialog) {
        RenderedImage shown = Preview(dialog);
        beforeChoice = Reddish(shown);
        shapeBeforeChoice = shown.countDark(RECT{2, 2, shown.width() - 2, shown.height() - 2});
        HWND combo = GetDlgItem(dialog, text_page::kPosition);
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(text_page::kPosition, CBN_SELCHANGE), static_cast<LPARAM>(combo));
        afterChoice = Reddish(Preview(dialog));
        Click(dialog, IDCANCEL);
    });
    OnTextPage([&](HWND page) {
        onPage = Reddish(Preview(page));
        Click(page, text_page::kAdd);
    });
    EXPECT_GT(onPage, 0) << "the template's text in red";
    EXPECT_EQ(beforeChoice, 0);
    EXPECT_EQ(shapeBeforeChoice, 0) << "nothing but the background before a position is chosen";
    EXPECT_GT(afterChoice, 0);
}

TEST_F(TextTemplates, TheNinthAdd_IsRefused) {
    StoreWithFirstShape(false, {1, 2, 3, 4, 5, 6, 7, 8});
    OnTextPage([](HWND page) { Click(page, text_page::kAdd); });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You are allowed to add only 8 positions"});
    EXPECT_EQ(presenter_->boxes()[0].caption, "Warning");
}

TEST_F(TextTemplates, ALinkOffersLeftRightInside_AndANewTemplateHoldsTwoBlanks) {
    const int slot = StoreWithFirstShape(true, {});
    std::vector<std::string> offered;
    presenter_->onDialog("#259", [&](HWND dialog) {
        offered = ComboTexts(dialog, text_page::kPosition);
        HWND combo = GetDlgItem(dialog, text_page::kPosition);
        SendMessageA(combo, CB_SETCURSEL, 1, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(text_page::kPosition, CBN_SELCHANGE), static_cast<LPARAM>(combo));
        Click(dialog, IDOK);
    });
    OnTextPage([](HWND page) { Click(page, text_page::kAdd); });
    EXPECT_EQ(offered, (std::vector<std::string>{"Left", "Right", "Inside"}));
    const TemplateRecords stored = Stored();
    const ShapeDefinition& shape = stored[0]->options.shapes[slot];
    ASSERT_EQ(shape.textCount, 1);
    EXPECT_EQ(shape.texts[0].placement, 3);
    EXPECT_EQ(shape.texts[0].text, "  ");
    ShapeDefinition full = shape;
    full.textCount = 3;
    EXPECT_FALSE(CanAddTextTemplate(full));
    full.kindFlags = 0x4;
    EXPECT_TRUE(CanAddTextTemplate(full));
}

TEST_F(TextTemplates, ATakenPosition_IsRefused_AndThePositionStays) {
    const int slot = StoreWithFirstShape(false, {5, 2});
    presenter_->onDialog("#259", [&](HWND dialog) {
        HWND combo = GetDlgItem(dialog, text_page::kPosition);
        // Editing shows every position; "Top" (code 2) is the second template's.
        SendMessageA(combo, CB_SETCURSEL, 1, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(text_page::kPosition, CBN_SELCHANGE), static_cast<LPARAM>(combo));
        char shown[64] = {};
        GetDlgItemTextA(dialog, text_page::kPosition, shown, sizeof shown);
        EXPECT_STREQ(shown, "Inside");
        Click(dialog, IDOK);
    });
    OnTextPage([](HWND page) {
        LVITEMA item{};
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        SendMessageA(GetDlgItem(page, text_page::kPositions), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        Click(page, text_page::kEdit);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"This Position Already Exists, Select another one ."});
    EXPECT_EQ(Stored()[0]->options.shapes[slot].texts[0].placement, 5);
}

TEST_F(TextTemplates, RulesPage_ALinksSideBoxesAreClearedAndOff_AndAddAllFillsItsInKinds) {
    const int link = StoreWithFirstShape(true, {});
    bool linkBoxesOff = true;
    presenter_->onDialog("Template Setting", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 2, 0);
        HWND page = Page(sheet);
        for (int id : {1014, 1015, 1016, 1017, 1029, 1030, 1031, 1032})
            linkBoxesOff = linkBoxesOff && !IsWindowEnabled(GetDlgItem(page, id)) &&
                           IsDlgButtonChecked(page, id) == BST_UNCHECKED;
        // Every listed shape into the link's in-kinds.
        Click(page, options_sheet::kMoveAllIn);
        SendMessageA(sheet, WM_COMMAND, IDOK, 0);
    });
    OpenDialog([](HWND dialog) { Click(dialog, template_dialog::kModify); });
    EXPECT_TRUE(linkBoxesOff);
    const TemplateRecords stored = Stored();
    const DiagramTemplate& t = stored[0]->options;
    for (const ShapeDefinition& shape : t.shapes)
        if (ListedOnPages(shape)) {
            EXPECT_TRUE(KindInMask(shape.kindFlags, t.shapes[link].inShapesMask)) << shape.slot;
        }
}

TEST(TextTemplateRules, DeletingTheFirstOfThree_MovesTheOthersDownWhole) {
    ShapeDefinition shape;
    shape.textCount = 3;
    for (int i = 0; i < 3; ++i) {
        shape.texts[i].placement = static_cast<uint16_t>(i + 1);
        shape.texts[i].align = static_cast<uint16_t>(i);
        shape.texts[i].text = std::to_string(i).c_str();
        shape.texts[i].color = static_cast<COLORREF>(0x10 * i);
    }
    RemoveTextTemplate(shape, 0);
    ASSERT_EQ(shape.textCount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(shape.texts[i].placement, i + 2);
        EXPECT_EQ(shape.texts[i].align, i + 1);
        EXPECT_EQ(shape.texts[i].text, std::to_string(i + 1).c_str());
        EXPECT_EQ(shape.texts[i].color, static_cast<COLORREF>(0x10 * (i + 1)));
    }
    EXPECT_EQ(PlacementName(12), nullptr);
    EXPECT_STREQ(PlacementName(13), "Inside-Top-Left");
    ShapeDefinition plain;
    plain.kindFlags = 0x4;
    EXPECT_EQ(AllowedPlacements(plain).size(), 12u);
    plain.kindFlags = shape_kind::kClass;
    EXPECT_FALSE(CanDeleteTextTemplate(plain));
}

}  // namespace text_templates_tests

}  // namespace
