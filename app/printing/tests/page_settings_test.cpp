// Page settings: the defaults of a diagram view, stored sets loaded with their scale checked, and
// the page geometry computed for a device context.
#include "app/printing/page_settings.h"
#include "app/printing/window_printing.h"

#include "app/documents/process_slots.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class PageSettingsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    // One stored chunk of page set `set`: kind '5', the set number little-endian, the chunk's text.
    static void addChunk(int32_t key, int32_t set, char chunk, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> r(109, 0);
        bytes::store_i32(r.data(), 0, key);
        r[4] = '5';
        r[5] = static_cast<uint8_t>(set & 0xFF);
        r[6] = static_cast<uint8_t>(set >> 8);
        r[7] = static_cast<uint8_t>(chunk);
        std::memcpy(r.data() + 9, data.data(), std::min<size_t>(data.size(), 100));
        ASSERT_EQ(addOrgRecord(53, r), 0);
    }
    static std::vector<uint8_t> firstChunk(float margin, int8_t scale) {
        std::vector<uint8_t> d(100, 0);
        for (int i = 0; i < 4; ++i) bytes::store_f32(d.data(), 4 * i, margin);
        bytes::store_i32(d.data(), 16, 1);  // portrait
        d[20] = 1;                          // print grid
        d[21] = static_cast<uint8_t>(scale);
        bytes::store_i32(d.data(), 22, 4);  // first page
        d[27] = 0;                          // no border
        d[28] = 1;
        return d;
    }
    static std::vector<uint8_t> textChunk(const char* text) {
        std::vector<uint8_t> d(100, 0);
        std::memcpy(d.data(), text, std::strlen(text));
        return d;
    }
};

LRESULT PageViewProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

TEST_F(PageSettingsTest, Reset_DefaultsHeadedByTheViewsProcess) {
    const int32_t id = newProcess("Orders", 3);
    ASSERT_NE(id, 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PageViewProc;
    wc.cbWndExtra = 8;
    wc.lpszClassName = "PageSettingsTestView";
    RegisterClassA(&wc);
    HWND view = CreateWindowExA(0, "PageSettingsTestView", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    SetWindowLongA(view, 0, id);
    PageSettingsOf(1).scale = 1;
    ResetPageSettings(view);
    for (int32_t mode : {1, 2}) {
        const PageSettings& s = PageSettingsOf(mode);
        EXPECT_STREQ(s.header, "Orders") << mode;
        EXPECT_EQ(s.leftMargin, 50.0f) << mode;
        EXPECT_EQ(s.bottomMargin, 50.0f) << mode;
        EXPECT_EQ(s.scale, 3) << mode;
        EXPECT_EQ(s.orientation, 2) << mode;
        EXPECT_EQ(s.printGrid, 0) << mode;
        EXPECT_STREQ(s.legend, "Done By :\r\nDate :") << mode;
        EXPECT_STREQ(s.footer, "Page No &P") << mode;  // the footer numbers the pages
        EXPECT_EQ(s.border + s.headerOn + s.legendOn + s.footerOn, 4) << mode;
    }
    // Pages are numbered from 1: a preview of one page says "1" of "1".
    for (int32_t mode : {1, 2, 3}) EXPECT_EQ(PageSettingsOf(mode).firstPage, 1) << mode;
    EXPECT_STREQ(PageSettingsOf(3).header, "");

    // A diagram without a stored page set is headed by its own process, not by the one whose view
    // was set up last.
    const int32_t billing = newProcess("Billing", 3);
    ASSERT_NE(billing, 0);
    SetWindowLongA(view, 0, billing);
    ResetPageSettings(view);
    EXPECT_STREQ(PageSettingsOf(1).header, "Billing");
    DestroyWindow(view);
    ASSERT_EQ(SelectCurrentProcess(id), 0);
    SetPageSetupViewFlag(1);
    ApplyWindowPageSetup();
    SetPageSetupViewFlag(0);
    EXPECT_STREQ(PageSettingsOf(1).header, "Orders");
}

TEST_F(PageSettingsTest, Load_ScaleOutsideOneToThreeBecomesThree_AndAMissingSetLeavesTheBlock) {
    addChunk(1, 999, '1', textChunk("Head"));
    addChunk(2, 999, '0', firstChunk(0.5f, 0));
    addChunk(3, 998, '0', firstChunk(60.0f, 7));
    addChunk(4, 997, '0', firstChunk(60.0f, 2));
    addChunk(5, 997, '4', textChunk("Foot"));
    struct Case {
        int32_t set, status, scale;
        float margin;
        const char* header;
    } const cases[] = {{999, 0, 3, 0.5f, "Head"}, {998, 0, 3, 60.0f, "x"}, {997, 0, 2, 60.0f, "x"}, {996, 16, 1, 9.0f, "x"}};
    for (const Case& c : cases) {
        PageSettings s;
        s.scale = 1;
        s.leftMargin = 9.0f;
        std::strcpy(s.header, "x");
        EXPECT_EQ(LoadPageSettings(c.set, &s), c.status) << c.set;
        EXPECT_EQ(s.scale, c.scale) << c.set;
        EXPECT_EQ(s.leftMargin, c.margin) << c.set;
        EXPECT_STREQ(s.header, c.header) << c.set;
        if (c.status == 0) {
            EXPECT_EQ(s.orientation, 1) << c.set;
            EXPECT_EQ(s.firstPage, 4) << c.set;
            EXPECT_EQ(s.border, 0) << c.set;
        }
    }
    PageSettings s;
    ASSERT_EQ(LoadPageSettings(997, &s), 0);
    EXPECT_STREQ(s.footer, "Foot");
    // A diagram window's flag picks set 999; no window is -1, whose settings are the diagrams' set 997.
    SetPageSetupViewFlag(1);
    EXPECT_EQ(ActivePageSetNumber(), 999);
    ApplyWindowPageSetup();
    EXPECT_STREQ(PageSettingsOf(1).header, "Head");
    SetPageSetupViewFlag(0);
    EXPECT_EQ(ActivePageSetNumber(), -1);
    ApplyWindowPageSetup();
    EXPECT_STREQ(PageSettingsOf(1).footer, "Foot");
}

TEST_F(PageSettingsTest, Metrics_MarginsConvertOnce_AndHeaderFooterLegendBands) {
    HDC dc = CreateCompatibleDC(0);
    const int32_t dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    const int32_t width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    // Scale 3, no font records: the system font keeps its screen size (the context has the screen's
    // resolution), so a line of it is a third as many page units, rounded; a band holds two lines
    // and 4 units.
    const int32_t line = (tm.tmHeight + tm.tmExternalLeading + 1) / 3;
    const int32_t band = 3 * (2 * line + 4);
    ASSERT_GT(line, 2);
    // Legend: one line or less reserves three lines, two lines 1.5 times two, three lines three.
    const struct {
        const char* header;
        const char* legend;
        int32_t headerLines, legendHeight;
    } cases[] = {
        {"Title", "", 1, 3 * band},
        {"Title\r\nSub", "Done By :", 2, 3 * band},
        {"A\r\nB\r\nC", "Done By :\r\nDate :", 3, 2 * band * 3 / 2},
        // A fourth line takes its room too, in the font of line 3.
        {"A\r\nB\r\nC\r\nD", "1\r\n2\r\n3", 4, 3 * band},
    };
    for (const auto& c : cases) {
        ResetPageSettings(0);
        PageSettings& s = PageSettingsOf(1);
        s.leftMargin = 0.5f;
        s.topMargin = 1.0f;
        s.rightMargin = 50.0f;
        std::strcpy(s.header, c.header);
        std::strcpy(s.legend, c.legend);
        ASSERT_EQ(SetupPrintMetrics(dc), 0);
        EXPECT_EQ(s.leftMargin, dpiX * 0.5f) << c.header;
        EXPECT_EQ(s.topMargin, static_cast<float>(dpiY)) << c.header;
        EXPECT_EQ(s.rightMargin, 50.0f) << c.header;
        EXPECT_EQ(s.pageWidth, width);
        EXPECT_EQ(s.pageHeight, height);
        EXPECT_EQ(s.legendHeight, c.legendHeight) << c.header;
        EXPECT_EQ(s.pageArea.left, dpiX / 2) << c.header;
        EXPECT_EQ(s.pageArea.right, width - 50) << c.header;
        EXPECT_EQ(s.pageArea.top, dpiY + c.headerLines * band) << c.header;
        EXPECT_EQ(s.pageArea.bottom, height - 50 - band - c.legendHeight) << c.header;
        // A second computation leaves converted margins alone.
        ASSERT_EQ(SetupPrintMetrics(dc), 0);
        EXPECT_EQ(s.leftMargin, dpiX * 0.5f) << c.header;
    }
    DeleteDC(dc);
}

}  // namespace
