// The data fields, structures and structure members of the organisation (tables 58 and 59) as a
// tree in memory, from which the workflow export takes the dotted path of a field inside a
// structure. One resolver serves one export run; the tree reflects the tables when it was loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDataNameNode {
public:
    static constexpr int kDataField = 0;
    static constexpr int kStructure = 1;
    static constexpr int kMember = 2;
    static constexpr int kContainer = 3;

    CDataNameNode(int kind, const std::string& name, int32_t key);
    virtual ~CDataNameNode();
    CDataNameNode(const CDataNameNode&) = delete;
    CDataNameNode& operator=(const CDataNameNode&) = delete;

    // Fills a container from the repository; the repository status (0 for other nodes).
    virtual int32_t Load();

    // Appends the node and becomes its parent; false, and the node is dropped, when a child of the
    // same kind and key is present.
    bool AddChild(std::unique_ptr<CDataNameNode> node);
    const CDataNameNode* FindChild(int kind, int32_t key) const;
    // The first child of the kind whose name equals the text; an empty name matches nothing.
    const CDataNameNode* FindChildByName(int kind, const std::string& name) const;

    int kind() const { return kind_; }
    const std::string& name() const { return name_; }
    int32_t key() const { return key_; }
    const CDataNameNode* parent() const { return parent_; }
    const std::vector<std::unique_ptr<CDataNameNode>>& children() const { return children_; }

protected:
    void setName(const std::string& name);

private:
    int kind_;
    std::string name_;
    int32_t key_;
    CDataNameNode* parent_ = nullptr;
    std::vector<std::unique_ptr<CDataNameNode>> children_;
};

// A data field (a copy of its 348-byte record of table 58), or the container of all of them.
class CDataFieldNode : public CDataNameNode {
public:
    CDataFieldNode();  // the container
    explicit CDataFieldNode(const uint8_t* record);
    // Container: one node per record of table 58 in key order.
    int32_t Load() override;
    const std::vector<uint8_t>& record() const { return record_; }

private:
    std::vector<uint8_t> record_;
};

// A structure member (a copy of its 222-byte record of table 59), named after its data field;
// the name stays empty when that field is not in the data-field container.
class CMemberNode : public CDataNameNode {
public:
    CMemberNode(const uint8_t* record, const CDataFieldNode* fields);
    const std::vector<uint8_t>& record() const { return record_; }

private:
    std::vector<uint8_t> record_;
};

// A structure with its members in the order table 59 gives them, named after its data field; or
// the container of all structures, which knows the data-field container.
class CStructureNode : public CDataNameNode {
public:
    CStructureNode();  // the container
    CStructureNode(const uint8_t* firstRecord, const CDataFieldNode* fields);
    void SetFieldContainer(const CDataFieldNode* fields) { fields_ = fields; }
    // Container: one structure per distinct structure id of table 59, in key order.
    int32_t Load() override;
    const std::vector<uint8_t>& record() const { return record_; }

private:
    std::vector<uint8_t> record_;
    const CDataFieldNode* fields_ = nullptr;
};

class CDataNameResolver {
public:
    CDataNameResolver() = default;
    ~CDataNameResolver();
    CDataNameResolver(const CDataNameResolver&) = delete;
    CDataNameResolver& operator=(const CDataNameResolver&) = delete;

    // Builds the tree once; the first failing repository status of the load (0 when it was read).
    int32_t LoadDataNameTree();
    // "S.M.f": the structure's name and the member names that lead to the field; empty when the
    // structure is unknown or the field cannot be reached from it.
    std::string QualifiedFieldPath(int32_t structureId, int32_t fieldId);
    std::string PathInStructure(const CDataNameNode& structure, int32_t fieldId, const std::string& prefix);
    std::string DataFieldName(int32_t fieldId);
    // Destroys the tree; the next question loads it again.
    void Clear();
    bool loaded() const { return loaded_; }

private:
    std::string PathAlong(const CDataNameNode& structure, const std::string& fieldName, const std::string& prefix,
                          std::vector<const CDataNameNode*>& path);

    bool loaded_ = false;
    std::unique_ptr<CDataFieldNode> fields_;
    std::unique_ptr<CStructureNode> structures_;
};
