// The import model: what a parsed KVL file defines, read from the parse tree by production number,
// before anything is written. This build reads the node definitions (section 31); the sections of
// the other kinds are refused by the parser until their readers exist.
#pragma once

#include "libs/wfimport/kvl_parse_tree.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TableFileDesc;

struct ImportNameRef {
    int32_t id = 0;
    std::string name;
};

struct ImportNode {
    std::string description;
    std::string documentation;
    std::vector<ImportNameRef> systems;
    std::vector<ImportNameRef> queueManagers;
    uint8_t operatingSystem = 1;
    int32_t id = 0;
    std::string name;
};

class ImportModel {
public:
    // Every definition under the goal, in file order.
    void WalkDefinitions(const CParseNode* root);
    void ReadNodeDefinition(const CParseNode* section);
    // One 110-byte record of table 92 for the node.
    void WriteNodeRecord(const ImportNode& node, TableFileDesc& table) const;

    const std::vector<std::unique_ptr<ImportNode>>& nodes() const { return nodes_; }
    int32_t updateMode() const { return updateMode_; }

private:
    void WalkDefinition(const CParseNode* node);
    void WalkSectionItem(const CParseNode* node);
    void ReadNodeClauses(ImportNode& node, const CParseNode* clauseList);

    std::vector<std::unique_ptr<ImportNode>> nodes_;
    int32_t table92Counter_ = 0;
    int32_t updateMode_ = 0;
};
