// The archive format under the fuzzer. The graph's nodes own the objects that were new where they
// read them (the archive's loaded count grew) and only refer to the others, as the model readers
// do, so a graph read from any input is a tree of owners with references across it.
#include "fuzz/archive_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "platform/mfc/archive.h"
#include "platform/mfc/collections.h"
#include "platform/mfc/file.h"

#include <memory>
#include <vector>

namespace {

int64_t g_liveArchiveNodes = 0;

class CFuzzNode : public CObject {
    DECLARE_SERIAL(CFuzzNode)
public:
    CFuzzNode() { ++g_liveArchiveNodes; }
    ~CFuzzNode() override {
        for (size_t i = 0; i < children.size(); ++i)
            if (ownsChild[i]) delete children[i];
        if (ownsParent) delete parent;
        --g_liveArchiveNodes;
    }

    int number = 0;
    short small = 0;
    BYTE flag = 0;
    WORD word = 0;
    double ratio = 0;
    long long big = 0;
    CString name;
    CStringArray tags;
    CMapStringToString properties;
    CFuzzNode* parent = nullptr;  // a reference, or an object first met here (then owned)
    bool ownsParent = false;
    std::vector<CFuzzNode*> children;
    std::vector<bool> ownsChild;

    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << number << small << flag << word << ratio << big << name;
        } else {
            ar >> number >> small >> flag >> word >> ratio >> big >> name;
        }
        tags.Serialize(ar);
        properties.Serialize(ar);
        if (ar.IsStoring()) {
            ar << static_cast<const CObject*>(parent);
            ar.WriteCount(children.size());
            for (const CFuzzNode* child : children) ar << static_cast<const CObject*>(child);
            return;
        }
        size_t before = ar.GetLoadedCount();
        ar >> parent;
        ownsParent = parent && ar.GetLoadedCount() != before;
        const DWORD_PTR count = ar.ReadCount();
        for (DWORD_PTR i = 0; i < count && !ar.HasFailed(); ++i) {
            before = ar.GetLoadedCount();
            CFuzzNode* child = nullptr;
            ar >> child;
            if (ar.HasFailed()) break;
            children.push_back(child);
            ownsChild.push_back(child && ar.GetLoadedCount() != before);
        }
    }
};

// A node of another class and schema, with items of its own after its base's.
class CFuzzLeaf : public CFuzzNode {
    DECLARE_SERIAL(CFuzzLeaf)
public:
    float weight = 0;
    CString note;
    void Serialize(CArchive& ar) override {
        CFuzzNode::Serialize(ar);
        if (ar.IsStoring()) {
            ar << weight << note;
        } else {
            ar >> weight >> note;
        }
    }
};

// A node of nothing but one child: a chain of them nests as deep as it is long at two bytes a link.
class CFuzzLink : public CFuzzNode {
    DECLARE_SERIAL(CFuzzLink)
public:
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << static_cast<const CObject*>(children.empty() ? nullptr : children.front());
            return;
        }
        const size_t before = ar.GetLoadedCount();
        CFuzzNode* child = nullptr;
        ar >> child;
        if (ar.HasFailed() || !child) return;
        children.push_back(child);
        ownsChild.push_back(ar.GetLoadedCount() != before);
    }
};

IMPLEMENT_SERIAL(CFuzzNode, CObject, 3)
IMPLEMENT_SERIAL(CFuzzLeaf, CFuzzNode, 9)
IMPLEMENT_SERIAL(CFuzzLink, CFuzzNode, 1)

std::string WrittenArchive(const CFuzzNode* root) {
    CMemFile file(256);
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<const CObject*>(root);
        FuzzRequire(!ar.HasFailed(), "a graph that was read can be written");
        ar.Close();
    }
    const size_t length = static_cast<size_t>(file.GetLength());
    BYTE* block = file.Detach();
    std::string bytes(reinterpret_cast<const char*>(block), length);
    std::free(block);
    return bytes;
}

// The root of the archive in `bytes`; null, with the archive's cause in `error`, when it was refused.
std::unique_ptr<CFuzzNode> ReadArchive(std::string bytes, int* error) {
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CFuzzNode* root = nullptr;
    ar >> root;
    *error = ar.GetError();
    FuzzRequire(!root || !ar.HasFailed(), "an archive that failed hands out no object");
    ar.Close();
    return std::unique_ptr<CFuzzNode>(root);
}

}  // namespace

int RunArchiveInput(const uint8_t* data, size_t size) {
    FuzzRequire(g_liveArchiveNodes == 0, "no node is alive before a read");
    int error = 0;
    std::unique_ptr<CFuzzNode> root = ReadArchive(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!root) {
        FuzzRequire(error >= 0 && error <= 7, "a refusal gives one of the archive's causes");
        FuzzRequire(g_liveArchiveNodes == 0, "a refused archive leaves no node alive");
        return 1;
    }
    FuzzRequire(error == 0, "a graph read is read without a failure");
    const std::string written = WrittenArchive(root.get());
    std::unique_ptr<CFuzzNode> again = ReadArchive(written, &error);
    FuzzRequire(again != nullptr, "a graph written reads back");
    FuzzRequire(WrittenArchive(again.get()) == written, "a graph read back writes the same archive");
    root.reset();
    again.reset();
    FuzzRequire(g_liveArchiveNodes == 0, "a graph's owners free every node it read");
    return 0;
}

std::vector<std::pair<std::string, std::string>> ArchiveSeeds() {
    std::vector<std::pair<std::string, std::string>> seeds;
    {
        CFuzzNode lone;
        lone.name = "Lone";
        seeds.emplace_back("one-node", WrittenArchive(&lone));
    }
    {
        // A root with leaves and nodes that refer back to it and to each other; a long text (the
        // 16-bit length form), texts and maps with entries.
        auto root = std::make_unique<CFuzzNode>();
        root->number = -17;
        root->small = -2;
        root->flag = 0xFE;
        root->word = 0xBEEF;
        root->ratio = 2.5;
        root->big = -1234567890123LL;
        root->name = CString(std::string(300, 'n').c_str());
        root->tags.Add("first");
        root->tags.Add("");
        root->properties.SetAt("colour", "blue");
        root->properties.SetAt("size", "10");
        auto* leaf = new CFuzzLeaf;
        leaf->weight = 0.75f;
        leaf->note = "leaf note";
        leaf->parent = root.get();
        auto* node = new CFuzzNode;
        node->name = "Inner";
        node->parent = leaf;
        auto* second = new CFuzzLeaf;
        second->parent = root.get();
        auto* link = new CFuzzLink;  // a link back to the root
        link->children.push_back(root.get());
        link->ownsChild.push_back(false);
        for (CFuzzNode* child : {static_cast<CFuzzNode*>(leaf), node, static_cast<CFuzzNode*>(second),
                                 static_cast<CFuzzNode*>(link)}) {
            root->children.push_back(child);
            root->ownsChild.push_back(true);
        }
        // References: to an earlier sibling, to the root, to itself, and null.
        for (CFuzzNode* reference : {static_cast<CFuzzNode*>(leaf), root.get(), node, static_cast<CFuzzNode*>(nullptr)}) {
            node->children.push_back(reference);
            node->ownsChild.push_back(false);
        }
        seeds.emplace_back("graph", WrittenArchive(root.get()));
        // A leaf's parent first met there: the leaf owns it.
        auto* owned = new CFuzzNode;
        owned->name = "Met through a parent";
        second->parent = owned;
        second->ownsParent = true;
        seeds.emplace_back("parent-owned", WrittenArchive(root.get()));
    }
    return seeds;
}

std::string NestedArchive(size_t depth) {
    // Built link by link: the writer, like the reader, would nest as deep as the chain. The first
    // link names the class (schema 1, a name of 9), each later one is a new object of class 1, and
    // null ends the chain.
    std::string archive = std::string("\xFF\xFF\x01\x00\x09\x00", 6) + "CFuzzLink";
    for (size_t i = 1; i < depth; ++i) archive += std::string("\x01\x80", 2);
    return archive + std::string("\0\0", 2);
}
