// Input-method events reaching shown windows as composition messages: their order and parameters,
// the committed text as characters (double-byte ones in Shift-JIS with the lead byte high), a
// window that reads the composition itself, the focus moving while composing, and standard edits.
#include "platform/win32/controls.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_input.h"
#include "present_fixture.h"

#include <QInputMethodEvent>

namespace {

class ImeInput : public PresentTest {
protected:
    static void Compose(QWidget* target, const char* composing, const char* committed) {
        QInputMethodEvent e(QString::fromUtf8(composing), {});
        e.setCommitString(QString::fromUtf8(committed));
        QCoreApplication::sendEvent(target, &e);
    }
};

struct Expected {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Expected> ImeMessages(const std::vector<RecordedMessage>& seen) {
    std::vector<Expected> out;
    for (const auto& m : seen) out.push_back({m.message, m.wParam, m.lParam});
    return out;
}

bool operator==(const Expected& a, const Expected& b) {
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << std::hex << "{0x" << e.message << ", 0x" << e.wParam << ", 0x" << e.lParam << "}" << std::dec;
}

const std::vector<UINT> kImeFilter = {0x010D, 0x010E, 0x010F, 0x0286, 0x0102};

// UTF-8 texts: "ni" in hiragana, the two kanji of "Japan", "a" in hiragana.
constexpr const char* kNi = "\xE3\x81\xAB";
constexpr const char* kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";
constexpr const char* kA = "\xE3\x81\x82";

TEST_F(ImeInput, EventsBecomeStartCompositionCharactersEnd) {
    struct Step {
        const char* composing;
        const char* committed;
    };
    struct Case {
        const char* name;
        UINT codePage;
        std::vector<Step> steps;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"composed, then committed with a single byte",
         932,
         {{kNi, ""}, {kNihon, ""}, {"", "\xE6\x97\xA5\xE6\x9C\xAC" "a"}},
         {{0x010D, 0, 0},
          {0x010F, 0x82C9, 0x0008},
          {0x010F, 0x967B, 0x0008},
          {0x010F, 'a', 0x0800},
          {0x0286, 0x93FA, 1},
          {0x0102, 0x93, 1},
          {0x0102, 0xFA, 1},
          {0x0286, 0x967B, 1},
          {0x0102, 0x96, 1},
          {0x0102, 0x7B, 1},
          {0x0102, 'a', 1},
          {0x010E, 0, 0}}},
        {"committed at once",
         932,
         {{"", kA}},
         {{0x010D, 0, 0}, {0x010F, 0x82A0, 0x0800}, {0x0286, 0x82A0, 1}, {0x0102, 0x82, 1}, {0x0102, 0xA0, 1},
          {0x010E, 0, 0}}},
        {"committed part, the rest still composing",
         932,
         {{kNi, kA}, {"", ""}},
         {{0x010D, 0, 0}, {0x010F, 0x82A0, 0x0808}, {0x0286, 0x82A0, 1}, {0x0102, 0x82, 1}, {0x0102, 0xA0, 1},
          {0x010F, 0, 0}, {0x010E, 0, 0}}},
        {"cancelled", 932, {{kNi, ""}, {"", ""}}, {{0x010D, 0, 0}, {0x010F, 0x82C9, 0x0008}, {0x010F, 0, 0}, {0x010E, 0, 0}}},
        {"nothing composed, nothing sent", 932, {{"", ""}}, {}},
        {"single-byte code page", 1252, {{"", "\xC3\xA9"}}, {{0x010D, 0, 0}, {0x010F, 0xE9, 0x0800}, {0x0102, 0xE9, 1}, {0x010E, 0, 0}}},
    };
    HWND h = Shown("ime");
    SetFocus(h);
    QWidget* client = win32::ClientWidgetOf(h);
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(client->inputMethodQuery(Qt::ImEnabled).toBool());
    for (const Case& c : cases) {
        SetActiveCodePage(c.codePage);
        rec().clear();
        for (const Step& s : c.steps) Compose(client, s.composing, s.committed);
        EXPECT_EQ(ImeMessages(rec().seen(kImeFilter)), c.expected) << c.name;
    }
}

TEST_F(ImeInput, WindowReadingTheCompositionItself_GetsNoCharacters) {
    SetActiveCodePage(932);
    HWND h = Shown("own");
    SetFocus(h);
    rec().handler = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT { return message == 0x010F ? 0 : -2; };
    rec().clear();
    Compose(win32::ClientWidgetOf(h), "", kA);
    EXPECT_TRUE(rec().seen({0x0286, 0x0102}).empty());
    EXPECT_EQ(rec().seen(kImeFilter).size(), 3u);
}

TEST_F(ImeInput, GoesToTheFocusWindow_AndAFocusChangeCancelsTheComposition) {
    SetActiveCodePage(932);
    HWND top = Shown("top");
    HWND first = rec().create("a", WS_CHILD | WS_VISIBLE, top, 1);
    HWND second = rec().create("b", WS_CHILD | WS_VISIBLE, top, 2);
    Pump();
    SetFocus(first);
    rec().clear();
    QWidget* client = win32::ClientWidgetOf(top);
    Compose(client, kNi, "");
    SetFocus(second);
    Compose(client, "", kA);
    std::vector<std::pair<HWND, UINT>> got;
    for (const auto& m : rec().seen({0x010D, 0x010E, 0x010F, 0x0286})) got.emplace_back(m.hwnd, m.message);
    const std::vector<std::pair<HWND, UINT>> expected = {
        {first, 0x010D}, {first, 0x010F}, {first, 0x010F}, {first, 0x010E},
        {second, 0x010D}, {second, 0x010F}, {second, 0x0286}, {second, 0x010E},
    };
    EXPECT_EQ(got, expected);
    auto cancel = rec().seen({0x010F})[1];
    EXPECT_EQ(cancel.lParam, 0) << "the first window's composition is cancelled";
}

TEST_F(ImeInput, StandardEdit_TakesCommittedTextWholeAndKeepsItsTextWhenCancelled) {
    SetActiveCodePage(932);
    HWND top = Shown("edit");
    HWND edit = CreateWindowA("EDIT", "ab", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 150, 22, top, 0, 0, nullptr);
    Pump();
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 1, 1);
    ASSERT_TRUE(SendInputMethodTextForTests(edit, kNi, nullptr));
    char text[32] = {};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "ab") << "nothing goes in while composing";
    ASSERT_TRUE(SendInputMethodTextForTests(edit, "", "\xE6\x97\xA5" "x"));
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "a\x93\xFA" "xb");
    ASSERT_TRUE(SendInputMethodTextForTests(edit, kNi, nullptr));
    ASSERT_TRUE(SendInputMethodTextForTests(edit, "", nullptr));
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "a\x93\xFA" "xb");
    DWORD from = 0, to = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 4u);
    EXPECT_EQ(to, 4u);
}

}  // namespace
