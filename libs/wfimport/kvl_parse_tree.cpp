// The parse tree's registry, the reduce handler and the small tree operations of the readers.
#include "libs/wfimport/kvl_parse_tree.h"

#include <cstdlib>

// The placeholder takes index 0, so the first node registered afterwards gets index 1.
KvlParseTree::KvlParseTree() { nodes_.push_back(std::make_unique<CParseNode>(0)); }

// Growth of the vector moves the owning pointers and not the nodes, so the raw links between nodes
// stay valid.
int32_t KvlParseTree::RegisterNode(std::unique_ptr<CParseNode> node) {
    nodes_.push_back(std::move(node));
    return static_cast<int32_t>(nodes_.size() - 1);
}

CParseNode* KvlParseTree::NodeAt(int32_t index) const {
    if (index <= 0 || index >= Count()) return nullptr;
    return nodes_[static_cast<size_t>(index)].get();
}

int32_t KvlParseTree::ReduceProduction(int32_t production, const std::vector<int32_t>& children) {
    if (production >= kKvlTokenIdentifierName && production <= kKvlTokenNumber) return ReduceToken(production, {});
    auto node = std::make_unique<CParseNode>(production);
    for (int32_t index : children) {
        // Children must be registered before their parent, which makes the tree grow from the
        // leaves upwards.
        if (CParseNode* child = NodeAt(index)) AppendChild(node.get(), child);
    }
    return RegisterNode(std::move(node));
}

int32_t KvlParseTree::ReduceToken(int32_t production, std::string_view text) {
    auto leaf = std::make_unique<CParseLeaf>(production);
    SetLeafText(leaf.get(), text);
    return RegisterNode(std::move(leaf));
}

// The old links of the node are overwritten without unhooking it from a former parent, so a node
// may be appended only once, or after it was detached.
void AppendChild(CParseNode* parent, CParseNode* node) {
    node->parent = parent;
    node->next = nullptr;
    node->previous = parent->lastChild;
    if (parent->lastChild) parent->lastChild->next = node;
    else parent->firstChild = node;
    parent->lastChild = node;
}

// With a parent holding L and X, and L holding a, N and b, hoisting N leaves L with a and b and
// the parent with L, N and X. The children of N move along with it. Nothing happens unless N is a
// child of L and L has a parent.
void HoistListNode(CParseNode* listNode, CParseNode* nested) {
    if (!listNode || !nested || nested->parent != listNode || !listNode->parent) return;
    // Detach from the list node.
    if (nested->previous) nested->previous->next = nested->next;
    else listNode->firstChild = nested->next;
    if (nested->next) nested->next->previous = nested->previous;
    else listNode->lastChild = nested->previous;
    // Insert behind the list node in its parent.
    CParseNode* parent = listNode->parent;
    // The nested node's own links are overwritten only now, because the detaching above still
    // needed them.
    nested->parent = parent;
    nested->previous = listNode;
    nested->next = listNode->next;
    if (listNode->next) listNode->next->previous = nested;
    else parent->lastChild = nested;
    listNode->next = nested;
}

void SetLeafText(CParseLeaf* leaf, std::string_view text) {
    if (text == "\"" || text == "'") text = {};
    leaf->text.assign(text);
    leaf->length = static_cast<int32_t>(leaf->text.size());
}

std::string LeafText(const CParseNode* node) {
    // The cast below relies on this check: only CParseLeaf answers true.
    if (!node || !node->IsLeaf()) return {};
    return static_cast<const CParseLeaf*>(node)->text;
}

// "-12" gives -12 and "+7" gives 7, while "1.5", a lone sign and an empty text give 0. A caller
// cannot tell these from a written 0.
int32_t LeafNumber(const CParseNode* node) {
    const std::string text = LeafText(node);
    if (text.empty()) return 0;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return 0;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so the value never grows far enough to overflow the long long.
        if (value > INT32_MAX) return 0;
    }
    return static_cast<int32_t>(text[0] == '-' ? -value : value);
}

std::string FirstChildText(const CParseNode* node) { return node ? LeafText(node->firstChild) : std::string(); }

// Only the first child is looked at; a number standing behind another child is not found and the
// result is 0.
int32_t ClauseNumber(const CParseNode* node) {
    if (!node || !node->firstChild || node->firstChild->production != kKvlTokenNumber) return 0;
    return LeafNumber(node->firstChild);
}

const char* ProductionName(int32_t production) {
    switch (production) {
    case 46: return "KVLYaccProdIdName2NULL";
    case 48: return "KVLYaccProdIdTypeSTRING";
    case 49: return "KVLYaccProdIdTypeLONG";
    case 50: return "KVLYaccProdIdTypeFLOAT";
    case 52: return "KVLYaccProdArrayDeclarNULL";
    case 55: return "KVLYaccProdMemberSettingNULL";
    case 934: return "KVLYaccProdaNameIden";
    case 935: return "KVLYaccProdaNameString";
    default: return "Other";
    }
}

// Looks at direct children only. In a node definition the name leaf sits under production 588, so
// the name is read from that child and not from the 587 node itself.
std::string NameOf(const CParseNode* node) {
    for (const CParseNode* c = node ? node->firstChild : nullptr; c; c = c->next)
        if (c->production == kKvlTokenIdentifierName || c->production == kKvlTokenStringName) return LeafText(c);
    return {};
}

const CParseNode* ChildOf(const CParseNode* node, int32_t production) {
    for (const CParseNode* c = node ? node->firstChild : nullptr; c; c = c->next)
        if (c->production == production) return c;
    return nullptr;
}
