// The archive format: a small archive against its bytes computed by hand, an object graph with
// back-references written and read back, the long tag forms, and damaged data ending a read with
// its cause instead of a crash.
#include "platform/mfc/archive.h"
#include "platform/mfc/collections.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Three serialisable classes that point at each other.
class CTestNote : public CObject {
    DECLARE_SERIAL(CTestNote)
public:
    CString text;
    // The stored form is the text alone, so an empty note takes one zero byte after its tag. The
    // hand-written bytes below rely on this.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) ar << text; else ar >> text;
    }
};

class CTestTeam;

class CTestPerson : public CObject {
    DECLARE_SERIAL(CTestPerson)
public:
    int age = 0;
    CString name;
    CTestTeam* team = nullptr;   // back to the owner: a reference to an object already stored
    CTestNote* note = nullptr;   // shared between persons
    void Serialize(CArchive& ar) override;
};

class CTestTeam : public CObject {
    DECLARE_SERIAL(CTestTeam)
public:
    CString title;
    CObArray members;  // CTestPerson, owned
    // CObArray does not own its elements, so the team deletes its persons here. Neither a person
    // nor the team deletes a note, since persons may share one; each test has to hold the notes
    // itself.
    ~CTestTeam() override {
        for (INT_PTR i = 0; i < members.GetSize(); ++i) delete members[i];
    }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) ar << title; else ar >> title;
        // Calling the array's Serialize directly writes its count and elements in place. The array
        // therefore gets no object tag and takes no index in the archive's numbering.
        members.Serialize(ar);
    }
};

// Defined after CTestTeam because the casts to CObject need the complete class. Both branches must
// name the fields in the same order, as the bytes carry no field names: four for the age, then the
// text, then the two object tags.
void CTestPerson::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << age << name << static_cast<const CObject*>(team) << static_cast<const CObject*>(note);
    } else {
        ar >> age >> name >> team >> note;
    }
}

// Each link owns the next one, read inside its own data: a chain nests as deep as it is long.
class CTestChain : public CObject {
    DECLARE_SERIAL(CTestChain)
public:
    CTestChain* next = nullptr;
    // Deletes the rest of the chain recursively, so whoever holds the first link holds them all.
    ~CTestChain() override { delete next; }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) ar << static_cast<const CObject*>(next); else ar >> next;
    }
};

// The last argument is the schema number that goes into the class tag. The tests spell it out in
// bytes (2 for CTestNote, 1 for CTestPerson and CTestChain), so a change here must be made there
// too. The macro also files the class by name before the tests run, which is how loading finds it.
IMPLEMENT_SERIAL(CTestNote, CObject, 2)
IMPLEMENT_SERIAL(CTestChain, CObject, 1)
IMPLEMENT_SERIAL(CTestPerson, CObject, 1)
IMPLEMENT_SERIAL(CTestTeam, CObject, 7)

// A serialisable class whose record names another class than its C++ base.
class CTestTagged : public CTestNote {
    DECLARE_SERIAL(CTestTagged)
};
IMPLEMENT_SERIAL(CTestTagged, CObject, 2)

template <class Write>
Bytes storeBytes(Write write) {
    CMemFile file(64);
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // EXPECT and not ASSERT: gtest's ASSERT leaves the function with a plain return, which
        // does not compile where a value is returned.
        EXPECT_EQ(ar.GetError(), 0);
        ar.Close();
    }
    // The length has to be taken before Detach, which leaves the file empty. The block was grown
    // by the file with malloc, hence the free below instead of delete.
    ULONGLONG length = file.GetLength();
    BYTE* block = file.Detach();
    Bytes out(block, block + length);
    std::free(block);
    return out;
}

// A loading archive over a copy of the bytes.
class LoadArchive {
public:
    // Members are initialised in the order they are declared, and each refers to the one before
    // it: the file reads from data_ in place and the archive reads from the file. Reordering the
    // declarations would hand out pointers to members not yet built. The private copy lets a test
    // pass temporary bytes.
    explicit LoadArchive(const Bytes& bytes) : data_(bytes), file_(data_.data(), static_cast<UINT>(data_.size())),
                                               ar_(&file_, CArchive::load) {}
    CArchive& ar() { return ar_; }

private:
    Bytes data_;
    CMemFile file_;
    CArchive ar_;
};

// The characters without the terminating NUL, since the archive stores a length in front of a text
// and no terminator behind it.
Bytes text(const char* s) { return Bytes(s, s + std::string(s).size()); }
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ArchiveBytes, SmallArchive_MatchesTheBytesComputedByHand) {
    auto* first = new CTestNote;
    first->text = "ab";
    auto* second = new CTestNote;
    second->text = "";
    // The archive works with plain pointers and takes no ownership when storing, so the notes are
    // held here even though they are written twice.
    std::unique_ptr<CTestNote> keepFirst(first), keepSecond(second);

    Bytes written = storeBytes([&](CArchive& ar) {
        // The casts choose the stored width. The plain -2 is an int and takes four bytes, FE FF FF
        // FF, while the short -3 takes two, FD FF.
        ar << static_cast<BYTE>(0x11) << static_cast<WORD>(0x2233) << -2 << static_cast<short>(-3);
        ar << 1.5 << static_cast<LONGLONG>(0x0102030405060708LL);
        ar << CString("Hi") << CString(std::string(255, 'x'));
        ar.WriteCount(5);
        ar.WriteCount(0x12345);
        ar << static_cast<const CObject*>(first) << static_cast<const CObject*>(second)
           << static_cast<const CObject*>(nullptr) << static_cast<const CObject*>(first)
           << static_cast<const CObject*>(second);
    });

    // Numbers are stored low byte first. Classes and objects share one run of indexes: CTestNote
    // gets 1, the first note 2, the second 3, and 0 stands for null. The high bit of a 16-bit tag
    // marks a class, so 01 80 is 0x8001, a new object of class 1, while 02 00 refers back to
    // object 2.
    Bytes expected = Bytes{0x11, 0x33, 0x22, 0xFE, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF} +
                     Bytes{0, 0, 0, 0, 0, 0, 0xF8, 0x3F} +              // 1.5
                     Bytes{8, 7, 6, 5, 4, 3, 2, 1} +                      // 64-bit value
                     Bytes{2} + text("Hi") +                              // one-byte length
                     Bytes{0xFF, 0xFF, 0x00} + Bytes(255, 'x') +           // 255 characters: 0xFF + 16-bit length
                     Bytes{5, 0} +                                        // count below 0xFFFF
                     Bytes{0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00} +          // count 0x12345
                     Bytes{0xFF, 0xFF, 2, 0, 9, 0} + text("CTestNote") +  // new class: schema 2, name length 9
                     Bytes{2} + text("ab") +                              // first note (class 1, object 2)
                     Bytes{0x01, 0x80} + Bytes{0} +                       // class 1 again; second note (object 3)
                     Bytes{0, 0} +                                        // null
                     Bytes{2, 0} +                                        // the first note again
                     Bytes{3, 0};                                         // the second note again
    EXPECT_EQ(written, expected);

    LoadArchive in(written);
    CArchive& ar = in.ar();
    BYTE b = 0;
    WORD w = 0;
    int i = 0;
    short s = 0;
    double d = 0;
    LONGLONG ll = 0;
    CString shortText, longText;
    // The types of the variables decide how many bytes each read takes, so they have to follow the
    // order and widths of the writing above.
    ar >> b >> w >> i >> s >> d >> ll >> shortText >> longText;
    EXPECT_EQ(b, 0x11);
    EXPECT_EQ(w, 0x2233);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(s, -3);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(ll, 0x0102030405060708LL);
    EXPECT_EQ(shortText, "Hi");
    EXPECT_EQ(longText.GetLength(), 255);
    EXPECT_EQ(ar.ReadCount(), 5u);
    EXPECT_EQ(ar.ReadCount(), 0x12345u);
    CTestNote* a = nullptr;
    CTestNote* c = nullptr;
    CTestNote* none = nullptr;
    CTestNote* again = nullptr;
    CTestNote* cAgain = nullptr;
    ar >> a >> c >> none >> again >> cAgain;
    // Just two notes were created by the load; the pointers again and cAgain are further
    // references to them and must not be owned as well, or the notes would be deleted twice.
    std::unique_ptr<CTestNote> keepA(a), keepC(c);
    EXPECT_EQ(ar.GetError(), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, "ab");
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(again, a);
    EXPECT_EQ(cAgain, c);
}

TEST(ArchiveBytes, TextLengths_TakeTheirPrefixForms) {
    struct Case {
        size_t length;
        Bytes prefix;
    };
    // Lengths on both sides of each change of form. Up to 254 one byte is enough. From 255 a 0xFF
    // is followed by 16 bits, so 0xFFFD is FF FD FF. The 16-bit value 0xFFFE is taken as the mark
    // of wide text, so a length of 0xFFFE already moves on to FF FF FF and 32 bits, as 0x10000
    // does.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        CString value(std::string(c.length, 'q'));
        Bytes written = storeBytes([&](CArchive& ar) { ar << value; });
        // Stops the test on a wrong size, because the next line takes an iterator range that must
        // lie inside the written bytes.
        ASSERT_EQ(written.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(c.prefix.size())), c.prefix)
            << c.length;
        LoadArchive in(written);
        CString back;
        in.ar() >> back;
        EXPECT_EQ(back, value) << c.length;
        EXPECT_FALSE(in.ar().HasFailed());
    }
}

// Persons point back to their team while it is still being stored, and two of them share a note.
// Storing numbers what it meets: CTestTeam 1, the team 2, CTestPerson 3, Ann 4, CTestNote 5, the
// note 6, Bob 7, Cy 8. Ann's team is then the reference 2 and Bob's note the reference 6. This
// works only because an object gets its index before its own data is written or read.
TEST(ArchiveObjects, GraphWithBackReferences_ReadsBackEqualAndWritesTheSameBytes) {
    CTestTeam team;
    team.title = "Design";
    auto* shared = new CTestNote;
    shared->text = "shared note";
    std::unique_ptr<CTestNote> keepShared(shared);
    const char* names[] = {"Ann", "Bob", "Cy"};
    for (int i = 0; i < 3; ++i) {
        auto* person = new CTestPerson;
        person->age = 30 + i;
        person->name = names[i];
        person->team = &team;
        person->note = i < 2 ? shared : nullptr;
        team.members.Add(person);
    }

    Bytes written = storeBytes([&](CArchive& ar) { ar << static_cast<const CObject*>(&team); });

    LoadArchive in(written);
    CTestTeam* back = nullptr;
    in.ar() >> back;
    // Taken over before the first assertion, so a failing ASSERT does not leak the team and its
    // persons.
    std::unique_ptr<CTestTeam> keepBack(back);
    ASSERT_EQ(in.ar().GetError(), 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->title, "Design");
    // The lambda below gives null for a person outside the array, and the following lines
    // dereference it, so a wrong size must end the test.
    ASSERT_EQ(back->members.GetSize(), 3);
    auto person = [&](INT_PTR i) { return static_cast<CTestPerson*>(back->members[i]); };
    // The loaded team does not delete the note its persons share, so it is held separately, and
    // once, through the first person.
    std::unique_ptr<CTestNote> keepNote(person(0)->note);
    for (INT_PTR i = 0; i < 3; ++i) {
        ASSERT_TRUE(person(i)->IsKindOf(RUNTIME_CLASS(CTestPerson)));
        EXPECT_EQ(person(i)->name, names[i]);
        EXPECT_EQ(person(i)->age, 30 + i);
        EXPECT_EQ(person(i)->team, back) << "the back-reference names the team read, not a copy";
    }
    ASSERT_NE(person(0)->note, nullptr);
    EXPECT_EQ(person(0)->note->text, "shared note");
    EXPECT_EQ(person(1)->note, person(0)->note) << "one note object, read once";
    EXPECT_EQ(person(2)->note, nullptr);

    // Storing the loaded graph again must repeat the same sharing and the same order of first
    // meeting, or the indexes in the tags would differ.
    Bytes again = storeBytes([&](CArchive& ar) { ar << static_cast<const CObject*>(back); });
    EXPECT_EQ(again, written);
}

TEST(ArchiveObjects, RecordsNameTheirDeclaredBase) {
    // The kind test follows the records, not C++ inheritance: from CTestTagged it goes to CObject
    // and ends there, so the inherited CTestNote is never met.
    CTestTagged tagged;
    EXPECT_STREQ(tagged.GetRuntimeClass()->m_lpszClassName, "CTestTagged");
    EXPECT_TRUE(tagged.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(tagged.IsKindOf(RUNTIME_CLASS(CTestNote))) << "the record names CObject as base";
    EXPECT_EQ(CRuntimeClass::FromName("CTestTagged"), RUNTIME_CLASS(CTestTagged));
    EXPECT_EQ(CRuntimeClass::FromName("CNobody"), nullptr);
    // Goes through the creator kept in the record, so the object is a CTestTagged although the
    // caller sees a CObject pointer.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CTestTagged)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CTestTagged));
}

TEST(ArchiveObjects, IndexesFrom0x7FFF_TakeTheLongTags) {
    // 32766 notes fill the indexes 2 to 32767; the next class gets index 32768 and the object
    // after it 32769, so their references need the long forms.
    std::vector<std::unique_ptr<CTestNote>> notes;
    // CTestNote takes index 1. The last note's index, 32767, is 0x7FFF, the 16-bit value that
    // announces a long tag, so even this index cannot be written in the short form.
    for (int i = 0; i < 32766; ++i) notes.push_back(std::make_unique<CTestNote>());
    CTestPerson p1, p2;
    Bytes written = storeBytes([&](CArchive& ar) {
        for (const auto& n : notes) ar << static_cast<const CObject*>(n.get());
        ar << static_cast<const CObject*>(&p1) << static_cast<const CObject*>(&p2)
           << static_cast<const CObject*>(&p1) << static_cast<const CObject*>(notes.back().get());
    });
    // The tail: p2's class by the long class tag, then p2's data, then p1 (index 32769) and the last
    // note (index 32767) by reference.
    Bytes personData = Bytes{0, 0, 0, 0} + Bytes{0} + Bytes{0, 0} + Bytes{0, 0};
    // FF 7F announces a 32-bit tag whose highest bit marks a class: 00 80 00 80 is 0x80008000,
    // class index 0x8000 or 32768. Without that bit, 01 80 00 00 is object 32769. An untouched
    // person takes nine bytes: four for the age, one for the empty name and two for each null
    // pointer.
    Bytes tail = Bytes{0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80} + personData + Bytes{0xFF, 0x7F, 0x01, 0x80, 0x00, 0x00} +
                 Bytes{0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00};
    // Guards the iterator arithmetic below, which would start before the first byte if too little
    // had been written.
    ASSERT_GT(written.size(), tail.size());
    EXPECT_EQ(Bytes(written.end() - static_cast<std::ptrdiff_t>(tail.size()), written.end()), tail);

    LoadArchive in(written);
    std::vector<std::unique_ptr<CTestNote>> read;
    // The notes have to be read first and in full, since a reference such as 32767 is resolved by
    // counting the classes and objects read so far.
    for (int i = 0; i < 32766; ++i) {
        CTestNote* n = nullptr;
        in.ar() >> n;
        read.emplace_back(n);
    }
    CTestPerson* q1 = nullptr;
    CTestPerson* q2 = nullptr;
    CTestPerson* q1Again = nullptr;
    CTestNote* lastAgain = nullptr;
    in.ar() >> q1 >> q2 >> q1Again >> lastAgain;
    // The other two pointers are references to objects already held here and in the vector of
    // notes.
    std::unique_ptr<CTestPerson> keep1(q1), keep2(q2);
    EXPECT_EQ(in.ar().GetError(), 0);
    EXPECT_NE(q2, nullptr);
    EXPECT_EQ(q1Again, q1);
    EXPECT_EQ(lastAgain, read.back().get());
}

TEST(ArchiveFailures, DamagedData_EndsTheReadWithItsCause) {
    // A complete class tag. With one zero byte behind it, it makes an empty note, which leaves
    // class 1 and object 2 as the known indexes. The cases built on it aim at the neighbours: 3 is
    // one past the end, 0x8002 asks for a class where an object stands, and 0x0001 the reverse.
    Bytes noteClass = Bytes{0xFF, 0xFF, 2, 0, 9, 0} + text("CTestNote");
    struct Case {
        const char* name;
        Bytes bytes;
        int cause;
        const CRuntimeClass* second = RUNTIME_CLASS(CTestNote);  // what the second read asks for
    };
    const Case cases[] = {
        {"unknown class", Bytes{0xFF, 0xFF, 1, 0, 5, 0} + text("CNone"), CArchiveException::badClass},
        {"other schema", Bytes{0xFF, 0xFF, 3, 0, 9, 0} + text("CTestNote") + Bytes{0}, CArchiveException::badSchema},
        {"class name too long", Bytes{0xFF, 0xFF, 2, 0, 200, 0} + Bytes(200, 'A'), CArchiveException::badClass},
        {"back-reference never given out", Bytes{5, 0}, CArchiveException::badIndex},
        {"class tag of an unknown index", Bytes{0x07, 0x80}, CArchiveException::badIndex},
        {"class tag naming an object", noteClass + Bytes{0} + Bytes{0x02, 0x80}, CArchiveException::badIndex},
        {"object reference naming a class", noteClass + Bytes{0} + Bytes{0x01, 0x00}, CArchiveException::badIndex},
        {"long reference beyond the archive", Bytes{0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}, CArchiveException::badIndex},
        {"class of another kind", Bytes{0xFF, 0xFF, 1, 0, 11, 0} + text("CTestPerson"), CArchiveException::badClass},
        {"truncated class name", Bytes{0xFF, 0xFF, 2, 0, 9, 0} + text("CTest"), CArchiveException::endOfFile},
        {"truncated tag", Bytes{0xFF}, CArchiveException::endOfFile},
        {"back-reference one past the entries read", noteClass + Bytes{0} + Bytes{0x03, 0x00}, CArchiveException::badIndex},
        {"class tag one past the entries read", noteClass + Bytes{0} + Bytes{0x03, 0x80}, CArchiveException::badIndex},
        {"back-reference to an object of another class", noteClass + Bytes{0} + Bytes{0x02, 0x00}, CArchiveException::badClass,
         RUNTIME_CLASS(CTestPerson)},
    };
    // Two reads are made for each case. Where the first already fails, the second must return null
    // and leave the cause as it was; where the first gives a note, the second meets the damage.
    for (const Case& c : cases) {
        LoadArchive in(c.bytes);
        // The first object read stands for a note; the second (where there is one) as the case says.
        CTestNote* first = nullptr;
        in.ar() >> first;
        // ReadObject is called directly because the class asked for changes with the case. In the
        // last case the reference to object 2 is valid, but it is a CTestNote where a CTestPerson
        // is wanted.
        CObject* second = in.ar().ReadObject(c.second);
        // Should a case wrongly return the first note again, holding it in both pointers would
        // delete it twice.
        std::unique_ptr<CObject> keepFirst(first), keepSecond(second != first ? second : nullptr);
        EXPECT_EQ(in.ar().GetError(), c.cause) << c.name;
        EXPECT_EQ(second, nullptr) << c.name;
    }
}

TEST(ArchiveFailures, TruncatedArchive_FailsAtEveryCutWithoutCrashing) {
    CTestTeam team;
    team.title = "T";
    auto* person = new CTestPerson;
    person->name = "P";
    person->team = &team;
    team.members.Add(person);
    Bytes whole = storeBytes([&](CArchive& ar) { ar << static_cast<const CObject*>(&team) << CString("end"); });
    // The team comes first in the archive, so its size alone marks where it ends in the longer
    // one. It takes 46 bytes, and the text \"end\" brings the whole to 50: cuts 0 to 45 must give
    // no team, cuts 46 to 49 a complete team and an empty text.
    const size_t teamBytes = storeBytes([&](CArchive& ar) { ar << static_cast<const CObject*>(&team); }).size();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        LoadArchive in(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        CTestTeam* back = nullptr;
        CString tail;
        in.ar() >> back >> tail;
        // Holds the team for the cuts that lie behind it; for the others it is null and nothing is
        // deleted.
        std::unique_ptr<CTestTeam> keep(back);
        EXPECT_EQ(in.ar().GetError(), CArchiveException::endOfFile) << cut;
        // No partly read team (nor member): what was made of it is gone (the leak check sees it).
        if (cut < teamBytes) {
            EXPECT_EQ(back, nullptr) << cut;
        }
        EXPECT_TRUE(tail.IsEmpty()) << cut;
    }
}

TEST(ArchiveFailures, ObjectsNestedBeyondAThousand_FailTheReadInsteadOfExhaustingTheStack) {
    struct Case {
        size_t links;
        int cause;
    };
    // 1000 nested links are the most that still load, and 1001 the first that fail. The 100000
    // case shows that the read ends at the limit instead of following the data down.
    const Case cases[] = {{1000, CArchiveException::none}, {1001, CArchiveException::generic},
                          {100000, CArchiveException::generic}};
    for (const Case& c : cases) {
        // The first link names the class; each later one is a new object of class 1; null ends it.
        Bytes chain = Bytes{0xFF, 0xFF, 1, 0, 10, 0} + text("CTestChain");
        // A link's data is nothing but its next pointer, so each further link adds just the two
        // bytes of the tag 0x8001, read inside the link before it.
        for (size_t i = 1; i < c.links; ++i) chain.insert(chain.end(), {0x01, 0x80});
        chain = chain + Bytes{0, 0};
        LoadArchive in(chain);
        CTestChain* first = nullptr;
        in.ar() >> first;
        std::unique_ptr<CTestChain> keep(first);
        EXPECT_EQ(in.ar().GetError(), c.cause) << c.links;
        size_t read = 0;
        for (const CTestChain* link = first; link; link = link->next) ++read;
        // A read that fails must leave null in the pointer, not the links made up to then, so the
        // count is either the full chain or 0.
        EXPECT_EQ(read, c.cause == CArchiveException::none ? c.links : 0u) << c.links;
    }
}

TEST(ArchiveFailures, ReadsAfterAFailure_GiveZeros) {
    // Two bytes are too few for the int but would be enough for the WORD that follows. The WORD
    // still comes back as 0, which shows that the failure stays with the archive. The variables
    // start with other values so that the zeros can be told from untouched ones.
    LoadArchive in(Bytes{0x01, 0x02});
    int value = 7;
    WORD after = 9;
    CString textAfter = "x";
    in.ar() >> value >> after >> textAfter;
    EXPECT_EQ(in.ar().GetError(), CArchiveException::endOfFile);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(textAfter.IsEmpty());
    EXPECT_EQ(in.ar().ReadCount(), 0u);
}

TEST(ArchiveFailures, HugeTextLengthAtTheEnd_FailsWithoutReadingOn) {
    // The prefix announces 0x7FFFFFFF characters and two follow. The text must come back empty,
    // not as \"ab\".
    LoadArchive in(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'});
    CString value;
    in.ar() >> value;
    EXPECT_EQ(in.ar().GetError(), CArchiveException::endOfFile);
    EXPECT_TRUE(value.IsEmpty());
}

TEST(ArchiveFailures, WrongDirectionAndWideTexts_Fail) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        int v = 0;
        // A read from a storing archive fails with writeOnly, and below a write to a loading one
        // with readOnly: the cause names what the archive can do, not what was tried.
        ar >> v;
        EXPECT_EQ(ar.GetError(), CArchiveException::writeOnly);
    }
    LoadArchive in(Bytes{1, 0, 0, 0});
    in.ar() << 5;
    EXPECT_EQ(in.ar().GetError(), CArchiveException::readOnly);

    // FF FE FF marks a text of two-byte characters, here one of them. The data is complete, so the
    // failure is about the kind of text and not about its end.
    LoadArchive wide(Bytes{0xFF, 0xFE, 0xFF, 0x01, 'a', 0});
    CString value;
    wide.ar() >> value;
    EXPECT_EQ(wide.ar().GetError(), CArchiveException::generic);
}

TEST(ArchiveCollections, WordToObjectMap_WritesCountKeysAndObjectsInEntryOrder) {
    CTypedPtrMap<CMapWordToOb, WORD, CTestNote*> map;
    CTestNote first, second;
    first.text = "1";
    second.text = "22";
    // The keys are entered in falling order, so an archive sorted by key would not match the
    // expected bytes.
    map.SetAt(9, &first);
    map.SetAt(3, &second);
    Bytes written = storeBytes([&](CArchive& ar) { map.Serialize(ar); });
    // Each key stands directly before its object. The class is spelled out once, behind key 9;
    // behind key 3 the tag 0x8001 refers to it.
    Bytes expected = Bytes{2, 0} + Bytes{9, 0} + Bytes{0xFF, 0xFF, 2, 0, 9, 0} + text("CTestNote") + Bytes{1} +
                     text("1") + Bytes{3, 0} + Bytes{0x01, 0x80} + Bytes{2} + text("22");
    EXPECT_EQ(written, expected);

    LoadArchive in(written);
    CTypedPtrMap<CMapWordToOb, WORD, CTestNote*> back;
    back.Serialize(in.ar());
    ASSERT_EQ(back.GetCount(), 2);
    CTestNote* found = nullptr;
    ASSERT_TRUE(back.Lookup(3, found));
    EXPECT_EQ(found->text, "22");
    POSITION pos = back.GetStartPosition();
    WORD key = 0;
    CTestNote* value = nullptr;
    back.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, 9) << "entry order kept";
    // The map holds plain pointers and does not own the loaded notes, so they are deleted here.
    // Moving on afterwards uses the map's own entries and does not touch the deleted note.
    delete value;
    back.GetNextAssoc(pos, key, value);
    delete value;
    EXPECT_EQ(pos, nullptr);
}

// The collections that read objects stop at the archive's failure: cut at every byte, they hold only
// objects read whole (a partly read one is never added, and the leak check sees none left over),
// and the archive tells the caller the read failed.
TEST(ArchiveCollections, ObjectArrayAndWordMap_CutAnywhere_HoldOnlyWholeObjectsAndShowTheFailure) {
    CTestNote first, second, third;
    first.text = "first";
    second.text = "second";
    third.text = "third";
    CObArray array;
    array.Add(&first);
    array.Add(&second);
    array.Add(&third);
    CTypedPtrMap<CMapWordToOb, WORD, CTestNote*> map;
    map.SetAt(1, &first);
    map.SetAt(2, &second);
    map.SetAt(3, &third);
    // The two collections go into separate archives, so each spells out CTestNote for itself and
    // can be cut and read alone.
    const Bytes arrayBytes = storeBytes([&](CArchive& ar) { array.Serialize(ar); });
    const Bytes mapBytes = storeBytes([&](CArchive& ar) { map.Serialize(ar); });
    array.RemoveAll();
    map.RemoveAll();
    const CString texts[] = {"first", "second", "third"};

    for (size_t cut = 0; cut < arrayBytes.size(); ++cut) {
        LoadArchive in(Bytes(arrayBytes.begin(), arrayBytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        CObArray back;
        back.Serialize(in.ar());
        std::vector<std::unique_ptr<CObject>> owned;
        // The objects are handed to owners before any assertion, because an ASSERT that fails
        // leaves the test at once and the array would not delete them.
        for (INT_PTR i = 0; i < back.GetSize(); ++i) owned.emplace_back(back[i]);
        EXPECT_EQ(in.ar().GetError(), CArchiveException::endOfFile) << cut;
        // The last byte stored belongs to the text of the third note, and each cut drops at least
        // that byte, so at most two notes can be whole.
        ASSERT_LT(back.GetSize(), 3) << cut;
        for (INT_PTR i = 0; i < back.GetSize(); ++i) {
            const auto* note = dynamic_cast<const CTestNote*>(back[i]);
            ASSERT_NE(note, nullptr) << cut;
            // What was read must be the beginning of the stored row, without a gap or an exchange.
            EXPECT_EQ(note->text, texts[i]) << cut;
        }
    }
    for (size_t cut = 0; cut < mapBytes.size(); ++cut) {
        LoadArchive in(Bytes(mapBytes.begin(), mapBytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        CTypedPtrMap<CMapWordToOb, WORD, CTestNote*> back;
        back.Serialize(in.ar());
        std::vector<std::unique_ptr<CTestNote>> owned;
        POSITION pos = back.GetStartPosition();
        while (pos) {
            WORD key = 0;
            CTestNote* value = nullptr;
            back.GetNextAssoc(pos, key, value);
            owned.emplace_back(value);
            // A cut may fall between a key and its object. Such a key must not be entered with a
            // null object.
            ASSERT_NE(value, nullptr) << cut;
            // The key is used as an index into texts just below, so a wrong one has to end the
            // test first.
            ASSERT_TRUE(key >= 1 && key <= 3) << cut;
            EXPECT_EQ(value->text, texts[key - 1]) << cut;
        }
        EXPECT_EQ(in.ar().GetError(), CArchiveException::endOfFile) << cut;
        EXPECT_LT(back.GetCount(), 3) << cut;
    }
}

TEST(ArchiveCollections, StringArrayAndStringMap_RoundTrip) {
    CStringArray array;
    array.Add("one");
    array.Add("");
    CMapStringToString map;
    map.SetAt("k", "v");
    // Enters the key through the reference operator, which makes an empty value and then assigns
    // to it, while the line above goes through SetAt.
    map["other"] = "w";
    Bytes written = storeBytes([&](CArchive& ar) {
        // Both collections share one archive without a separator: the count in front of the array
        // tells the reader where it ends and the map begins. The empty text still counts as an
        // element and takes a single zero byte.
        array.Serialize(ar);
        map.Serialize(ar);
    });
    Bytes expected = Bytes{2, 0, 3} + text("one") + Bytes{0} + Bytes{2, 0, 1} + text("k") + Bytes{1} + text("v") +
                     Bytes{5} + text("other") + Bytes{1} + text("w");
    EXPECT_EQ(written, expected);
    LoadArchive in(written);
    CStringArray arrayBack;
    CMapStringToString mapBack;
    arrayBack.Serialize(in.ar());
    mapBack.Serialize(in.ar());
    ASSERT_EQ(arrayBack.GetSize(), 2);
    EXPECT_EQ(arrayBack[0], "one");
    CString v;
    EXPECT_TRUE(mapBack.Lookup("other", v));
    EXPECT_EQ(v, "w");
}

}  // namespace
