// The parse tree of a KVL file: one node per completed rule, built bottom-up while the parser runs,
// kept in a registry whose index 0 is an empty node (so index 0 means "no node"). The import's
// readers walk the finished tree by production number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CParseNode {
public:
    explicit CParseNode(int32_t production) : production(production) {}
    virtual ~CParseNode() = default;
    virtual bool IsLeaf() const { return false; }

    int32_t production;
    CParseNode* parent = nullptr;
    CParseNode* next = nullptr;
    CParseNode* previous = nullptr;
    CParseNode* firstChild = nullptr;
    CParseNode* lastChild = nullptr;
};

// A token of productions 934 to 937: a name as identifier or string, or a number.
class CParseLeaf : public CParseNode {
public:
    using CParseNode::CParseNode;
    bool IsLeaf() const override { return true; }

    std::string text;
    int32_t length = 0;
};

// The registry owns every node of one import; nodes live until the registry goes.
class KvlParseTree {
public:
    KvlParseTree();  // registers the empty node at index 0

    int32_t RegisterNode(std::unique_ptr<CParseNode> node);
    CParseNode* NodeAt(int32_t index) const;  // none for 0 and for an index not registered
    int32_t Count() const { return static_cast<int32_t>(nodes_.size()); }

    // A completed rule: a new node whose children are the registered nodes of `children` in order
    // (0 and unknown indexes add nothing). Token productions go to ReduceToken with an empty text.
    int32_t ReduceProduction(int32_t production, const std::vector<int32_t>& children);
    // A token leaf; a text of exactly one double quote or apostrophe becomes empty.
    int32_t ReduceToken(int32_t production, std::string_view text);

private:
    std::vector<std::unique_ptr<CParseNode>> nodes_;
};

inline constexpr int32_t kKvlTokenIdentifierName = 934;
inline constexpr int32_t kKvlTokenStringName = 935;
inline constexpr int32_t kKvlTokenFloat = 936;
inline constexpr int32_t kKvlTokenNumber = 937;

void AppendChild(CParseNode* parent, CParseNode* node);
// Moves a nested list node out of its list node to stand right behind it in the list node's parent.
void HoistListNode(CParseNode* listNode, CParseNode* nested);
void SetLeafText(CParseLeaf* leaf, std::string_view text);
std::string LeafText(const CParseNode* node);
int32_t LeafNumber(const CParseNode* node);  // 0 when the text is no decimal number
std::string FirstChildText(const CParseNode* node);
// The name leaf (934 or 935) among a node's children; empty when there is none.
std::string NameOf(const CParseNode* node);
// The first child of that production; none when there is none.
const CParseNode* ChildOf(const CParseNode* node, int32_t production);
// The clause number of a clause node: its first child read as a number when that is a 937 leaf.
int32_t ClauseNumber(const CParseNode* node);
// Name of a production for the debug display ("Other" for the ones without a name).
const char* ProductionName(int32_t production);
