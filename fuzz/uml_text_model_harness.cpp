// The UML text model harness. Properties: every category of a model that opens reaches the root
// through its parents in fewer steps than the file has lines (the root answers itself); full names
// and texts stay inside their 256-byte buffer; a method's parameters fill no more of the block than
// it holds, and their count matches the list.
#include "fuzz/uml_text_model_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "outside/objvane/objvane.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

namespace f = objvane_field;

constexpr int32_t kIdsAsked = 48;  // ids 1 to 48 are asked for as categories, classes and methods

void WriteModel(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FuzzRequire(static_cast<bool>(out), "the model file can be written");
}

void AskModel(ObjvaneModelRecord& record, int32_t root, const char* text, size_t lines) {
    bytes::store_i32(record.bytes, f::kCategory, root);
    FuzzRequire(GetCatParent(record) == root, "the root is its own parent");
    for (int32_t id = 1; id <= kIdsAsked; ++id) {
        bytes::store_i32(record.bytes, f::kCategory, id);
        int32_t at = id;
        for (size_t steps = 0;; ++steps) {
            const int32_t parent = GetCatParent(record);
            if (parent == 0 || parent == at) break;
            FuzzRequire(steps <= lines, "a category's parents end at the root");
            at = parent;
            bytes::store_i32(record.bytes, f::kCategory, at);
        }
        bytes::store_i32(record.bytes, f::kCategory, id);
        if (GetCatDescFull(record)) FuzzRequire(strnlen(text, kObjvaneTextBytes) < kObjvaneTextBytes, "a full name ends in its buffer");
        bytes::store_i32(record.bytes, f::kClass, id);
        GetClassParent(record);
        if (GetClassDesc(record)) FuzzRequire(strnlen(text, kObjvaneTextBytes) < kObjvaneTextBytes, "a class name ends in its buffer");
        bytes::store_i32(record.bytes, f::kMethod, id);
        const int32_t count = GetMethodParamCount(record);
        FuzzRequire(count >= 0 && count == GetParamCount(record), "a method's parameters are counted alike");
        // A block of room for two entries: the list stops at its end.
        HGLOBAL block = GlobalAlloc(GHND, 2 * kObjvaneParamEntryBytes);
        bytes::store_u32(record.bytes, f::kParamBlock, block);
        ListMethodParams(record);
        bytes::store_u32(record.bytes, f::kParamBlock, 0);
        GlobalFree(block);
        bytes::store_i32(record.bytes, f::kParameter, id);
        if (GetParamDesc(record)) FuzzRequire(strnlen(text, kObjvaneTextBytes) < kObjvaneTextBytes, "a parameter name ends in its buffer");
    }
}

}  // namespace

int RunUmlTextModelInput(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string path = folder + "model.uml";
    WriteModel(path, data, size);
    ObjvaneModelRecord record{};
    char text[kObjvaneTextBytes] = {};
    const DWORD pathToken = MakeAddressToken(path.c_str());
    const DWORD textToken = MakeAddressToken(text);
    bytes::store_u32(record.bytes, f::kPath, pathToken);
    bytes::store_u32(record.bytes, f::kText, textToken);
    const int32_t root = OpenModel(record);
    if (root != 0) {
        AskModel(record, root, text, static_cast<size_t>(std::count(data, data + size, uint8_t{'\n'})) + 1);
        CloseModel(record);
    }
    ReleaseAddressToken(textToken);
    ReleaseAddressToken(pathToken);
    return root != 0 ? 0 : 1;
}

std::vector<std::pair<std::string, std::string>> UmlTextModelSeeds() {
    return {
        {"header-only", "PROCYRA-UML 1\n"},
        {"chain",
         "PROCYRA-UML 1\ncategory 1 0 Model\ncategory 2 1 Sales\ncategory 3 2 Orders\ncategory 4 3 Returns\n"},
        {"classes-methods-parameters",
         "PROCYRA-UML 1\r\n# an order model\r\ncategory 1 0 Model\r\nclass 10 1 Order\r\nclass 11 1 Customer\r\n\r\n"
         "method 20 10 Place\r\nmethod 21 10 Cancel\r\nparameter 30 20 quantity\r\nparameter 31 20 item\r\n"
         "parameter 32 20 priority\r\n"},
        {"diagrams-without-root",
         "PROCYRA-UML 1\ncategory 5 1 Logistics\ndiagram 40 5 1 Classes\ndiagram 41 5 4 Ordering sequence\n"
         "diagram 42 1 2 Use cases\n"},
    };
}
