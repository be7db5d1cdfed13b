// GUID texts, BSTR lengths and code-page conversions, and VARIANT conversions in a table.
#include "platform/com/com_error.h"
#include "platform/com/comutil.h"
#include "platform/com/oleauto.h"

#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

namespace {

// Checks the automation types through their public functions, mostly as round trips: a value is
// built, converted, and compared as text or by its fields. The larger sets of cases are tables run
// by one loop, so a new case is a new row. Results held in _variant_t free themselves, while raw
// BSTRs are freed by hand in each test.
class AutomationTypesTest : public PlatformTest {};

TEST_F(AutomationTypesTest, Guids_ParseAndPrintTheBracedForm) {
    CLSID clsid;
    ASSERT_EQ(CLSIDFromString("{37b514ed-67db-11d4-96f7-00400557861F}", &clsid), S_OK);
    EXPECT_EQ(clsid.Data1, 0x37B514EDu);
    EXPECT_EQ(clsid.Data2, 0x67DB);
    EXPECT_EQ(clsid.Data3, 0x11D4);
    EXPECT_EQ(clsid.Data4[0], 0x96);
    EXPECT_EQ(clsid.Data4[7], 0x1F);
    EXPECT_EQ(StringFromGUID(clsid), "{37B514ED-67DB-11D4-96F7-00400557861F}");
    // One fault per text: no braces, a 'G' as last digit, a missing first dash, and nothing at
    // all. The third carries an extra digit to keep the length at 38, so it passes the length
    // check and fails on the dash at index 9.
    const char* bad[] = {"37B514ED-67DB-11D4-96F7-00400557861F", "{37B514ED-67DB-11D4-96F7-00400557861G}",
                         "{37B514ED67DB-11D4-96F7-00400557861F0}", ""};
    for (const char* text : bad) EXPECT_EQ(CLSIDFromString(text, &clsid), E_INVALIDARG) << text;
    // The successful parse above had filled clsid, so this shows that a failed one resets it.
    EXPECT_EQ(clsid, GUID_NULL);
}

TEST_F(AutomationTypesTest, Bstr_KeepsItsLengthAndConvertsThroughTheCodePage) {
    // The NUL in the middle shows that the length is the stored count, 3, and not the distance to
    // the first NUL, 1.
    const OLECHAR withNul[] = {u'a', u'\0', u'b'};
    BSTR b = SysAllocStringLen(withNul, 3);
    EXPECT_EQ(SysStringLen(b), 3u);
    SysFreeString(b);
    EXPECT_EQ(SysStringLen(nullptr), 0u);

    // These expectations hold only while the active code page is 1252, where each byte becomes one
    // UTF-16 unit: the space is euro[1].
    BSTR euro = AnsiToBSTR("\x80 \xE9");  // the euro sign and e acute in code page 1252
    ASSERT_EQ(SysStringLen(euro), 3u);
    EXPECT_EQ(euro[0], u'\u20AC');
    EXPECT_EQ(euro[2], u'\u00E9');
    EXPECT_EQ(BSTRToAnsi(euro), "\x80 \xE9");
    SysFreeString(euro);
    const OLECHAR cyrillic[] = {u'\u0416', u'x', u'\0'};
    BSTR other = SysAllocString(cyrillic);
    EXPECT_EQ(BSTRToAnsi(other), "?x") << "characters the code page lacks";
    SysFreeString(other);
}

TEST_F(AutomationTypesTest, VariantConversions_FollowAutomationRules) {
    struct Case {
        _variant_t from;
        VARTYPE to;
        HRESULT hr;
        const char* text;  // the result as text, when it converted
    };
    // Halves round to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. 70000 exceeds the 32767
    // a VT_I2 can hold. Blanks around a number are accepted, trailing letters are not. An empty
    // text is a mismatch, whereas an empty variant converts to 0 or to the empty text.
    const Case cases[] = {
        {_variant_t(static_cast<short>(-5)), VT_I4, S_OK, "-5"},
        {_variant_t(70000), VT_I2, DISP_E_OVERFLOW, nullptr},
        {_variant_t(2.5), VT_I4, S_OK, "2"},
        {_variant_t(3.5), VT_I4, S_OK, "4"},
        {_variant_t(" 42 "), VT_I4, S_OK, "42"},
        {_variant_t("4x"), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {_variant_t(""), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {_variant_t(true), VT_BSTR, S_OK, "-1"},
        {_variant_t(false), VT_I4, S_OK, "0"},
        {_variant_t("True"), VT_BOOL, S_OK, "-1"},
        {_variant_t("0"), VT_BOOL, S_OK, "0"},
        {_variant_t(1.25), VT_BSTR, S_OK, "1.25"},
        {_variant_t(), VT_I4, S_OK, "0"},
        {_variant_t(), VT_BSTR, S_OK, ""},
    };
    for (const Case& c : cases) {
        _variant_t out;
        HRESULT hr = VariantChangeType(&out, &c.from, 0, c.to);
        EXPECT_EQ(hr, c.hr) << c.to;
        // Rows that expect a failure have a null text, and their output is not examined. The
        // others pass through _bstr_t, which is why a VT_BOOL result reads "-1".
        if (c.text) {
            EXPECT_EQ(out.vt, c.to);
            EXPECT_STREQ(static_cast<const char*>(_bstr_t(out)), c.text);
        }
    }
    // A plain VARIANT serves here because VT_NULL owns nothing and needs no clearing.
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    _variant_t out;
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    _variant_t yes(true);
    EXPECT_EQ(VariantChangeType(&out, &yes, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_STREQ(static_cast<const char*>(_bstr_t(out)), "True");
}

TEST_F(AutomationTypesTest, ByReferenceValues_AreReadThrough) {
    SHORT value = 12;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_I2 | VT_BYREF;
    ref.piVal = &value;
    _variant_t out;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
    EXPECT_STREQ(static_cast<const char*>(_bstr_t(out)), "12");
    // The variant points at a local variable, so clearing it must neither free nor change that
    // storage.
    VariantClear(&ref);  // by-reference values are not owned
    EXPECT_EQ(value, 12);
}

TEST_F(AutomationTypesTest, ComError_CarriesItsResultOutOfTheLibrary) {
    struct Case {
        HRESULT hr;
        const char* message;
    } cases[] = {
        {static_cast<HRESULT>(0x80004003u), "Invalid pointer"},
        {static_cast<HRESULT>(0x80004005u), "Unspecified error"},
        {static_cast<HRESULT>(0x8007000Eu), "Ran out of memory"},
        {static_cast<HRESULT>(0x80041234u), "Unknown error 0x80041234"},
    };
    // The last row has a code without a system text, so its message falls back to the number in
    // hex.
    for (const Case& c : cases) {
        try {
            _com_issue_error(c.hr);
            ADD_FAILURE() << "nothing thrown";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), c.hr);
            EXPECT_STREQ(e.ErrorMessage(), c.message);
            EXPECT_TRUE(e.Description().empty());
        }
    }
    // A description comes only from the constructor's second argument; errors thrown by
    // _com_issue_error above had none.
    const _com_error described(E_FAIL, "The file could not be written.");
    EXPECT_EQ(described.Description(), "The file could not be written.");
}

}  // namespace
