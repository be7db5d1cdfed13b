// What the model's tests share: a fixture on a clean platform (no model, the OID counter at its
// first draw), an observer that records what it is told, the bytes of the archive's fields, and a
// dump of a whole model with every OID and reference, which two models must share to be the same.
#pragma once

#include "libs/umlmodel/umlmodel.h"

#include "platform/testing/platform_test.h"

#include <cstdint>
#include <string>
#include <vector>

class UmlModelTest : public PlatformTest {};

// The OID counter's clock stands at `seconds` (until the next reset).
void UseClock(int64_t seconds);

struct Note {
    int kind;
    int operation;
    const void* element;
    bool operator==(const Note&) const = default;
};

class RecordingObserver : public CModelObserver {
public:
    void modelChanged(char kind, char operation, void* element) override {
        notes.push_back(Note{kind, operation, element});
    }
    std::vector<Note> notes;
};

// A class (a package) of that name added to the package as the modeller adds one.
CMClass* NamedClass(CMCategory* package, const char* name, int kind = 0);
CMCategory* NamedPackage(CMCategory* parent, const char* name);

// An element's name, or "null".
std::string NameOf(const CMModelElement* element);

// Little-endian int32 and an archive text (one length byte: every text of these tests is short).
std::string Int32Bytes(int32_t value);
std::string TextBytes(const std::string& text);
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

// Every element of the model, one per line, with its OID, its fields and the OIDs it refers to.
std::string DumpModel(CMModel* model);
// The OIDs of every element of the model.
std::vector<LONG> AllOids(CMModel* model);
// DumpModel with every OID written as the element's place in the walk and without the file name:
// equal for two models that hold the same elements, names, fields and references in the same order,
// whatever their OIDs.
std::string DumpModelStructure(CMModel* model);
