// Tests of the registry store: keys and values round-trip through "registry.ini", key paths and
// value names without regard to case, the Windows return codes (missing key or value, more data,
// bad or closed handles, no more items), deletes, access rights, and a store file edited by hand.
#include "platform/win32/files.h"
#include "platform/win32/profile.h"

#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the registry calls through key handles and checks their return codes together with the
// text that reaches "registry.ini". Most tests go from create() to setText() and back through
// queryText(), and some then read the file to see its exact form. Others work the opposite way:
// they write the file first and ask the calls what they make of it. The file is the state that
// handles and tests of it share, so a change from outside shows in the next call even on a key
// already open. Handles from create() or an open call are closed by the test that asked for them.
constexpr LONG kKeyDeleted = 1018;  // ERROR_KEY_DELETED

class RegistryTest : public PlatformTest {
protected:
    // Opens the key if it exists and creates it otherwise; disposition, when asked for, tells
    // which. A failure is recorded with the path but does not end the test, and the caller then
    // goes on with whatever handle the call left, 0 at the start. The caller closes the handle.
    HKEY create(HKEY parent, const char* path, DWORD* disposition = nullptr) {
        HKEY key = 0;
        EXPECT_EQ(RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                  disposition),
                  ERROR_SUCCESS)
            << path;
        return key;
    }
    // The size counts the terminator, as REG_SZ data does: "abc" goes in as 4 bytes. A null name
    // means the key's default value. The code is returned unchecked so that tests can also expect
    // a refusal.
    static LONG setText(HKEY key, const char* name, const char* text) {
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                              static_cast<DWORD>(std::strlen(text) + 1));
    }
    // Folds a failure into the returned text, as "<error 2>", so one comparison covers both the
    // value and the return code. On success it also checks that the type is REG_SZ and that the
    // size includes the terminator. Texts must fit in 256 bytes with their terminator; a longer
    // one comes back as an error text.
    static std::string queryText(HKEY key, const char* name) {
        char buffer[256] = {};
        DWORD size = sizeof buffer, type = REG_NONE;
        LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        if (r != ERROR_SUCCESS) return "<error " + std::to_string(r) + ">";
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(size, std::strlen(buffer) + 1);
        return buffer;
    }
};

TEST_F(RegistryTest, Values_RoundTripThroughTheStoreFile) {
    DWORD disposition = 0;
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Maker\\Program", &disposition);
    EXPECT_EQ(disposition, 1u);  // REG_CREATED_NEW_KEY
    // The quotes and the backslash have a meaning of their own in the store file, so this text
    // comes back whole only if they are escaped on writing and restored on reading.
    EXPECT_EQ(setText(key, "Title", "Process \"Cases\" \\ Report"), ERROR_SUCCESS);
    DWORD count = 42;
    EXPECT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4), ERROR_SUCCESS);
    // The leading zero byte shows that binary data is bounded by its size, not by a terminator.
    const BYTE blob[] = {0x00, 0xFF, 0x0A, 0x5D};
    EXPECT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    EXPECT_EQ(setText(key, nullptr, "default"), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    std::string file = settings_.read("registry.ini");
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Maker\\Program]\n"), std::string::npos) << file;
    // 42 is 2a in hexadecimal, padded to the eight digits of a DWORD.
    EXPECT_NE(file.find("\"Count\"=dword:0000002a\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Blob\"=hex:00,ff,0a,5d\n"), std::string::npos) << file;
    EXPECT_NE(file.find("@=sz:\"default\"\n"), std::string::npos) << file;

    // The key was created as "Software\\Maker\\Program"; opening it in another case must find the
    // same key, as the value names below must find theirs.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\maker\\PROGRAM", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(queryText(key, "title"), "Process \"Cases\" \\ Report");
    EXPECT_EQ(queryText(key, nullptr), "default");
    EXPECT_EQ(queryText(key, ""), "default");

    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, "COUNT", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(value, 42u);

    BYTE bytes[8] = {};
    // size goes in as the buffer's capacity and comes out as the bytes stored. It still holds 4
    // from the query above, so it is set again before each new query.
    size = sizeof bytes;
    EXPECT_EQ(RegQueryValueExA(key, "blob", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), std::vector<BYTE>(blob, blob + sizeof blob));
    RegCloseKey(key);

    // Creating the path in a third spelling must open the first key, not add a second section
    // beside it.
    key = create(HKEY_CURRENT_USER, "software\\MAKER\\program", &disposition);
    EXPECT_EQ(disposition, 2u);  // REG_OPENED_EXISTING_KEY
    RegCloseKey(key);
}

TEST_F(RegistryTest, TextsWithAnyBytes_SurviveTheFile) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "Software\\Odd]Name");
    const char* texts[] = {"line1\nline2\r\n\tend", "\"quoted\"", "back\\slash\\", "caf\xE9 \x01\x7F", ""};
    for (size_t i = 0; i < std::size(texts); ++i) {
        // The names hold "=", "]" and a quote, the characters that separate the parts of a line or
        // section in the file, so a parser that cuts at the first of them would lose the value.
        std::string name = "v=" + std::to_string(i) + "]\"";
        ASSERT_EQ(setText(key, name.c_str(), texts[i]), ERROR_SUCCESS);
    }
    for (size_t i = 0; i < std::size(texts); ++i) {
        // The names were written with a small "v"; reading them with a capital one checks that odd
        // names too are matched without regard to case.
        std::string name = "V=" + std::to_string(i) + "]\"";
        EXPECT_EQ(queryText(key, name.c_str()), texts[i]) << i;
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, TextWithoutTerminator_IsStoredTerminated) {
    HKEY key = create(HKEY_CURRENT_USER, "Software\\T");
    // Three bytes are given, without the terminator. queryText() expects a size of 4 for "abc", so
    // it passes only if the store adds the missing byte.
    EXPECT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
    EXPECT_EQ(queryText(key, "Name"), "abc");
    RegCloseKey(key);
}

TEST_F(RegistryTest, MissingKeyOrValue_GivesFileNotFound) {
    // A value other than 0, so that the check below proves that a failed open clears the handle.
    HKEY key = 123;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Msxml2.DOMDocument\\CurVer", 0, KEY_ALL_ACCESS, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(key, 0u);

    key = create(HKEY_CLASSES_ROOT, "Msxml2.DOMDocument\\CurVer");
    DWORD size = 50;
    char buffer[50];
    // The key now exists but has no default value; a missing value gives the same code as a
    // missing key.
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteValueA(key, "Missing"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Msxml2.DOMDocument\\Nope"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryTest, SmallBuffer_GivesMoreDataAndTheSizeNeeded) {
    HKEY key = create(HKEY_CLASSES_ROOT, "Msxml2.DOMDocument\\CurVer");
    ASSERT_EQ(setText(key, nullptr, "Msxml2.DOMDocument.3.0"), ERROR_SUCCESS);

    char buffer[8];
    // The filler shows whether a refused query wrote part of the text: all 8 bytes must still be
    // "X".
    std::memset(buffer, 'X', sizeof buffer);
    DWORD size = sizeof buffer, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              static_cast<LONG>(ERROR_MORE_DATA));
    // The text has 22 characters, so 23 bytes with its terminator. The size needed is reported
    // along with the error, and a caller can allocate it and ask again.
    EXPECT_EQ(size, 23u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, 'X'));

    size = 0;
    // With no buffer a query succeeds even at a size of 0, because it only asks how much room the
    // value needs.
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size), ERROR_SUCCESS);  // size only
    EXPECT_EQ(size, 23u);
    // A buffer without a size has no known bound, so the call is refused before any copy.
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    RegCloseKey(key);
}

TEST_F(RegistryTest, BadOrClosedHandles_AreRefused) {
    HKEY closed = create(HKEY_CURRENT_USER, "Software\\Closed");
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    // A handle already closed, the null handle and numbers that no call gave out must all be
    // refused alike, by every call in the loop.
    for (HKEY bad : {closed, HKEY(0), HKEY(12345), HKEY(0x80000009u), HKEY(0x90000001u)}) {
        HKEY out = 0;
        // The other arguments are valid, so the handle is the one thing that can cause the
        // refusal.
        DWORD size = 4, value = 1;
        char name[16];
        DWORD nameSize = sizeof name;
        const LONG invalid = static_cast<LONG>(ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegOpenKeyExA(bad, "x", 0, KEY_READ, &out), invalid) << bad;
        EXPECT_EQ(RegCreateKeyExA(bad, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr), invalid) << bad;
        EXPECT_EQ(RegQueryValueExA(bad, "x", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), invalid) << bad;
        EXPECT_EQ(RegSetValueExA(bad, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), invalid) << bad;
        EXPECT_EQ(RegDeleteValueA(bad, "x"), invalid) << bad;
        EXPECT_EQ(RegDeleteKeyA(bad, "x"), invalid) << bad;
        EXPECT_EQ(RegEnumKeyExA(bad, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), invalid) << bad;
        // For the first handle of the list this is a second close, which must fail and not pass
        // unnoticed.
        EXPECT_EQ(RegCloseKey(bad), invalid) << bad;
    }
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);  // the predefined keys always close
}

TEST_F(RegistryTest, EnumKeys_InCaseInsensitiveOrder) {
    HKEY key = create(HKEY_CURRENT_USER, "Software\\List");
    // The names are relative to the open key, and each handle is closed at once: the keys remain
    // in the store without one.
    for (const char* name : {"beta", "Alpha", "gamma"}) RegCloseKey(create(key, name));
    RegCloseKey(create(key, "BETA\\Inner"));  // an existing key under another case, not a new one

    std::vector<std::string> names;
    char name[16];
    for (DWORD i = 0;; ++i) {
        // On entry the size is the room including the terminator, on return the length without it.
        // It is set again in each round; left at the 5 of "Alpha", it would be too small for the
        // next name of 5 letters.
        DWORD nameSize = sizeof name;
        LONG r = RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        EXPECT_EQ(nameSize, std::strlen(name));
        names.push_back(name);
    }
    // Four creations give three keys, and "beta" keeps its first spelling although "BETA\\Inner"
    // was created through it.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma"}));

    DWORD small = 5;  // "Alpha" needs 6 with its terminator
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &small, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_MORE_DATA));
    RegCloseKey(key);
}

TEST_F(RegistryTest, Deletes) {
    // Creating the leaf also creates "Del" above it, which the checks below rely on.
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Del\\Leaf");
    DWORD one = 1;
    RegSetValueExA(key, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    EXPECT_EQ(RegDeleteValueA(key, "V"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_FILE_NOT_FOUND));

    // A key with subkeys stays; its leaf goes, and a handle to the leaf then reports the deletion.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del"), static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "software\\del\\LEAF"), ERROR_SUCCESS);
    // The deletion does not free the open handle: using it gives kKeyDeleted, not an invalid
    // handle, and it must still be closed.
    EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), kKeyDeleted);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    HKEY again = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Del\\Leaf", 0, KEY_READ, &again),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // Deleting the leaf leaves its parent, now without subkeys, in place.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Del", 0, KEY_READ, &again), ERROR_SUCCESS);
    RegCloseKey(again);
}

TEST_F(RegistryTest, KeyOpenedForReading_CannotBeWritten) {
    // The key must exist before it can be opened for reading only, since RegOpenKeyExA does not
    // create it.
    RegCloseKey(create(HKEY_CURRENT_USER, "Software\\RO"));
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\RO", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(setText(key, "x", "y"), static_cast<LONG>(ERROR_ACCESS_DENIED));
    // "x" was never stored, as the write above was refused. The answer is still access denied and
    // not file not found, so the right to write is checked before the value is looked up.
    EXPECT_EQ(RegDeleteValueA(key, "x"), static_cast<LONG>(ERROR_ACCESS_DENIED));
    RegCloseKey(key);
}

TEST_F(RegistryTest, StoreChangedBetweenCalls_IsReadAsItNowIs) {
    // Rewritten from outside with a text of the same length, back again, then removed: each call
    // on the open key sees the file as it is.
    HKEY key = 0;
    settings_.write("registry.ini", "[HKEY_CURRENT_USER\\A]\n\"x\"=sz:\"1\"\n");
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(queryText(key, "x"), "1");
    // Only one character differs, so the file's length cannot reveal the change; a cached copy
    // checked by length alone would still answer "1".
    settings_.write("registry.ini", "[HKEY_CURRENT_USER\\A]\n\"x\"=sz:\"2\"\n");
    EXPECT_EQ(queryText(key, "x"), "2");
    settings_.write("registry.ini", "[HKEY_CURRENT_USER\\A]\n\"x\"=sz:\"1\"\n");
    EXPECT_EQ(queryText(key, "x"), "1");
    // The section of the open key is gone, so its handle reports a deleted key and not just a
    // missing value.
    settings_.write("registry.ini", "[HKEY_CURRENT_USER\\B]\n\"x\"=sz:\"1\"\n");
    EXPECT_EQ(queryText(key, "x"), "<error " + std::to_string(kKeyDeleted) + ">");
    char name[16];
    DWORD nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(HKEY_CURRENT_USER, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "B");
    RegCloseKey(key);
    // A value set through the layer reads back at once, and another settings folder is another store.
    HKEY b = create(HKEY_CURRENT_USER, "B");
    EXPECT_EQ(setText(b, "x", "3"), ERROR_SUCCESS);
    EXPECT_EQ(queryText(b, "x"), "3");
    RegCloseKey(b);
    TempFolder other;
    // The store follows the settings folder: "B" exists in the first folder, so failing to open it
    // shows that nothing is carried over to the new one.
    SetSettingsFolder(other.path());
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "B", 0, KEY_READ, &key), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryTest, HandEditedStore_KeepsLinesItDoesNotUnderstand) {
    // Beside one good value stand a comment, a line of no known form, a text without its closing
    // quote, a number with digits that are not hexadecimal, and a section under an unknown root.
    settings_.write("registry.ini",
                    "; written by hand\n"
                    "[HKEY_CURRENT_USER\\Software\\Hand]\n"
                    "\"Name\"=sz:\"value\"\n"
                    "this line is not understood\n"
                    "\"Broken\"=sz:\"no end\n"
                    "\"Num\"=dword:zz\n"
                    "[HKEY_NOWHERE\\X]\n"
                    "\"y\"=dword:00000001\n");
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Hand", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(queryText(key, "Name"), "value");
    DWORD size = 0;
    // A value that cannot be parsed counts as missing for the calls, although its line stays in
    // the file.
    EXPECT_EQ(RegQueryValueExA(key, "Num", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // This write makes the store rewrite its file, which is when lines it could not parse might be
    // lost.
    EXPECT_EQ(setText(key, "Added", "new"), ERROR_SUCCESS);
    RegCloseKey(key);

    std::string file = settings_.read("registry.ini");
    for (const char* line : {"; written by hand\n", "this line is not understood\n", "\"Broken\"=sz:\"no end\n",
                             "\"Num\"=dword:zz\n", "[HKEY_NOWHERE\\X]\n", "\"y\"=dword:00000001\n",
                             "\"Added\"=sz:\"new\"\n", "\"Name\"=sz:\"value\"\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
}

TEST_F(RegistryTest, ValuesOfARoot_StayWhenTheStoreIsRewritten) {
    // Set through the root's own handle, and written by hand under the root's section.
    EXPECT_EQ(setText(HKEY_CURRENT_USER, "Set On The Root", "kept"), ERROR_SUCCESS);
    EXPECT_EQ(queryText(HKEY_CURRENT_USER, "Set On The Root"), "kept");
    std::string file = settings_.read("registry.ini");
    // Appended to the text just read, so the value already set on the first root stays in the
    // file. The last line is no value and must stay under its own section.
    settings_.write("registry.ini", file + "[HKEY_LOCAL_MACHINE]\n\"Hand\"=dword:00000007\nkept as written\n");
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Other");
    // The change is made in an unrelated key, to show that rewriting the file for it carries the
    // roots' own values along.
    EXPECT_EQ(setText(key, "Elsewhere", "changed"), ERROR_SUCCESS);
    RegCloseKey(key);

    EXPECT_EQ(queryText(HKEY_CURRENT_USER, "Set On The Root"), "kept");
    DWORD value = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(HKEY_LOCAL_MACHINE, "Hand", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    file = settings_.read("registry.ini");
    // Each header is searched together with the lines below it as one text, so a value that moved
    // to another section would fail.
    for (const char* line : {"[HKEY_CURRENT_USER]\n\"Set On The Root\"=sz:\"kept\"\n",
                             "[HKEY_LOCAL_MACHINE]\n\"Hand\"=dword:00000007\nkept as written\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
    // A root with nothing of its own gets no section.
    EXPECT_EQ(file.find("[HKEY_USERS]"), std::string::npos) << file;
}

TEST_F(RegistryTest, KeyNameWithAZeroByte_IsKeptAsTextNotListed) {
    // No call can name such a key: a caller would read its name cut at the zero.
    const std::string damaged = std::string("[HKEY_CURRENT_USER\\Soft") + '\0' + "ware]\n\"v\"=dword:00000001\n";
    settings_.write("registry.ini", damaged + "[HKEY_CURRENT_USER\\Good]\n@=sz:\"g\"\n");
    char name[64] = {};
    DWORD size = sizeof name;
    // "Good" comes at index 0 and index 1 is already past the end, so the damaged section takes up
    // no place in the listing.
    EXPECT_EQ(RegEnumKeyExA(HKEY_CURRENT_USER, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Good");
    size = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(HKEY_CURRENT_USER, 1, name, &size, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_NO_MORE_ITEMS));
    HKEY key = create(HKEY_CURRENT_USER, "Good");
    EXPECT_EQ(setText(key, "Added", "new"), ERROR_SUCCESS);
    RegCloseKey(key);
    // The search covers the zero byte too, so the damaged section must survive the rewrite byte
    // for byte.
    EXPECT_NE(settings_.read("registry.ini").find(damaged), std::string::npos);
}

TEST_F(RegistryTest, UnreadableNonsenseStore_IsAnEmptyStoreNotACrash) {
    // The length is passed because the content starts with a zero byte; without it the string
    // would be empty and the test would check nothing.
    settings_.write("registry.ini", std::string("\0\x01[\xFF]]\n=\n[HKEY_USERS\\\n", 22));
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_USERS, "Anything", 0, KEY_READ, &key), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // Creating, writing and reading must work on top of such content, so a damaged file does not
    // block the store.
    key = create(HKEY_USERS, "Anything");
    EXPECT_EQ(setText(key, "a", "b"), ERROR_SUCCESS);
    EXPECT_EQ(queryText(key, "A"), "b");
    RegCloseKey(key);
}

}  // namespace
