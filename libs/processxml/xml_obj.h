// XMLObj: the base of every element object of the process XML. One object stands for one record of
// the organisation or of one of its processes; it writes the common part of its element (the element,
// its name, record number and notes, its section lists, the layout cell of a diagram object), reads
// one element into a new object (list, duplicate test, id, name and notes), and appends its record to
// the new organisation's files in the write-back pass. Element classes fill in the hooks.
//
// Ownership: an object owns its section lists and the objects in them; the document root therefore
// owns the whole tree. DOM failures inside these operations raise XmlDomError.
#pragma once

#include "libs/processxml/xml_obj_list.h"
#include "platform/xmldom/xmldom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XMLOrg;
class TableFileDesc;
class ProcessTableFile;

// The diagram of the process being exported, as its process object holds it: the element array
// (53-byte records), the index of the last connector entry and the element count.
struct DiagramContext {
    const uint8_t* elements = nullptr;
    int32_t lastConnector = 0;
    int32_t elementCount = 0;
};

class XMLObj : public CObject {
    DECLARE_DYNAMIC(XMLObj)
public:
    XMLObj();
    ~XMLObj() override;

    // ---- Hooks ----
    // Layout cell and colour of a diagram object from its process's diagram.
    virtual void ComputeLayout();
    // Last step of ImportElement on a filed or completed object.
    virtual void FinishImport() {}
    // The last id of the own section list of that kind; 0 without such a list.
    virtual int GetLastId(int kind);
    virtual void SetLastId(int kind, int id);
    // The element under which a list of this object is written.
    virtual IXMLDOMElement GetElement();
    // ExportHeader, ExportContent, ExportLists, ExportLayout.
    virtual void Export();
    // Appends this object's record and those of its lists to the new organisation's files. 0, or the
    // failure of the first record that could not be stored; kWriteBackToldUser when the failure was
    // already explained to the user (no process file name left, a process file not written).
    static constexpr int kWriteBackToldUser = 2;
    virtual int WriteBack();
    // Raises the parent's last id of that kind to this object's id.
    virtual void RaiseLastId(int kind);
    virtual void ExportLayout();
    // Reads the organisation's records and files one object per record in the root's list; 0 or a
    // status.
    virtual int Collect(XMLOrg& root);
    virtual void ExportContent() {}
    virtual void SelectListParent(int /*kind*/) {}
    virtual void SetTagName() {}
    virtual int ListKindOf(const std::string& /*elementName*/) { return 0; }
    virtual int RecordKindOf(const std::string& /*elementName*/) { return 0; }
    virtual void ImportContent(const IXMLDOMNode& /*node*/) {}
    virtual void FillRecord(int /*recordKind*/) {}
    // Appends the object's record through its table descriptor; 0, or 1 when it could not be stored.
    virtual int StoreRecord() { return 0; }
    virtual int ImportProcessNotes(const IXMLDOMNode& /*node*/) { return 0; }
    // What the classes of processes, decision shapes, data fields and phi types tell the base.
    virtual const DiagramContext* GetDiagramContext() const { return nullptr; }
    virtual ProcessTableFile* GetProcessTables() const { return nullptr; }
    virtual int GetDecisionType() const { return -1; }
    virtual int GetDataType() const { return -1; }
    virtual std::string GetBitmapFileName() const { return {}; }
    virtual std::string GetBitmapTempPath() const { return {}; }
    // Keys besides its name by which its list finds the object (XMLObjList::FirstWithKey); they are
    // read when the object is filed and may not change afterwards.
    virtual void AddLookupKeys(std::vector<std::string>& /*keys*/) const {}

    // ---- Fields ----
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name);  // stored trimmed
    XMLObj* GetParent() const { return parent_; }
    void SetParent(XMLObj* parent) { parent_ = parent; }
    int GetId() const { return id_; }
    void SetId(int id) { id_ = id; }
    int GetTable() const { return table_; }
    void SetTable(int table) { table_ = table; }
    int IsProcessLevel() const { return processLevel_; }
    void SetProcessLevel(int flag) { processLevel_ = flag; }
    int IsPlaceholder() const { return placeholder_; }
    void SetPlaceholder(int flag) { placeholder_ = flag; }
    int GetSelected() const { return selected_; }
    void SetSelected(int state) { selected_ = state; }
    int GetHorizontalCell() const { return horizontalCell_; }
    int GetVerticalCell() const { return verticalCell_; }
    void SetCells(int horizontal, int vertical) { horizontalCell_ = horizontal, verticalCell_ = vertical; }
    // Whether an imported diagram object's element gave its cell (its layout element).
    bool HasDocumentCells() const { return documentCells_; }
    // Reads the cell and colour of the layout element of that name among the node's children; a
    // layout with a count that is no cell of the grid gives no cell.
    void ReadLayoutCells(const IXMLDOMNode& node, const std::string& layoutName);
    int GetColour() const { return colour_; }
    // The reserved diagram record holding the fill colour of the shape kind of that element name; -1
    // for an element without one.
    static int KindColourRecord(const std::string& tag);
    void SetColour(int colour) { colour_ = colour; }
    const std::string& GetTag() const { return tag_; }
    void SetTag(const std::string& tag) { tag_ = tag; }
    TableFileDesc* GetTableDesc() const { return tableDesc_; }
    // Stores n and, when it is not 0, loads that notes text into the document root's Notes list.
    void SetNotesNumber(int n);
    void SetNotesNumberOnly(int n) { notesNumber_ = n; }
    int GetNotesNumber() const { return notesNumber_ < 0 ? 0 : notesNumber_; }
    // 5 (note 4, the workflow description) when the flag is not 0 and the run chose those notes.
    void SetNotesKind(int flag);
    int GetNotesKind() const { return notesKind_; }
    // Takes another object's notes kind as it is.
    void CopyNotesKind(const XMLObj& other) { notesKind_ = other.notesKind_; }
    void SetRecordNumber(const std::string& number);  // stored trimmed
    const std::string& GetRecordNumber() const { return recordNumber_; }
    const IXMLDOMElement& GetOwnElement() const { return ownElement_; }
    void SetListParentElement(const IXMLDOMElement& element) { listParentElement_ = element; }
    const IXMLDOMElement& GetListParentElement() const { return listParentElement_; }

    // ---- Section lists and lookups ----
    // Adds an own list (the object keeps it); returns it.
    XMLObjList* AddList(int kind, const std::string& name);
    const std::vector<std::unique_ptr<XMLObjList>>& Lists() const { return lists_; }
    // The own list of that kind; null when none.
    XMLObjList* FindList(int kind) const;
    // Its objects; null when there is no such list.
    std::vector<XMLObj*>* FindChildList(int kind) const;
    XMLObj* FindChildById(int kind, int id) const;
    // Byte for byte.
    XMLObj* FindChildByName(int kind, const std::string& name) const;
    // An empty record number on either side counts as "00".
    XMLObj* FindChildByNameAndNumber(int kind, const std::string& name, const std::string& number) const;
    // 0 only when the parent's list holds an object of that name, the numbers are compared, this
    // object's number is not empty and both numbers are equal; 1 otherwise.
    int IsNewRecord(int kind, const std::string& name, int compareNumbers) const;
    std::string GetEnumName(int kind, int value) const;
    int GetEnumValue(int kind, const std::string& name) const;
    // The first object of the parent chain from `object` whose run-time class is XMLOrg / XMLProcess.
    static XMLOrg* FindOrg(XMLObj* object);
    static XMLObj* FindProcess(XMLObj* object);
    void SetListsExport(int flag);
    void SetListsImport(int flag);
    // Whether the object's run-time class is the one of that name.
    bool IsRuntimeClass(const char* className) const;

    // ---- DOM operations ----
    static IXMLDOMElement CreateChildElement(const IXMLDOMNode& node, const std::string& name);
    static void SetAttribute(const IXMLDOMElement& element, const std::string& name, const std::string& value);
    // The attribute trimmed; false (and an empty text) when it is missing or empty.
    static bool GetAttribute(const IXMLDOMElement& element, std::string& out, const std::string& name);
    // The attribute's text as the document writes it, blanks and all; empty when it is absent.
    static std::string AttributeAsWritten(const IXMLDOMElement& element, const std::string& name);
    // Depth-first in document order below the node; null when none.
    static IXMLDOMElement FindElement(const IXMLDOMNode& node, const std::string& name);
    // A direct child element of that name; null when none. For the references an element makes of
    // its own, which a depth-first search would take from the elements inside it.
    static IXMLDOMElement FindChildElement(const IXMLDOMNode& node, const std::string& name);
    // The trimmed first text of the first element of that name that has a text child.
    static bool GetElementText(const IXMLDOMNode& node, std::string& out, const std::string& name);
    IXMLDOMElement CreateNameElement(const IXMLDOMNode& node);
    void SetNameAttribute(const IXMLDOMElement& element);
    // The "RN" attribute of the first element of that name below the node; "00" when missing.
    static std::string ReadRecordNumber(const IXMLDOMNode& node, const std::string& elementName);
    // The margins of a diagram type before its first cell: 23 across for type 2, 23 down for type 1.
    static void GetCellOffsets(uint8_t diagramType, uint32_t& x, uint32_t& y);

    // ---- Export and import of the common part ----
    void ExportHeader();
    void ExportRecordNumber(const std::string& elementName);
    void ExportNotes(const IXMLDOMElement& element);
    void ExportLists();
    void ExportList(XMLObjList& list);
    // The text without blanks, tabs and line ends at either end.
    static std::string Trimmed(const std::string& text);
    // A number as the documents write it ("%f"); one that is not finite (a damaged record's) as 0,
    // since "nan" and "inf" are no decimals.
    static std::string DecimalText(double value);
    // The text without its first "Object" ("TaskObject" gives "Task").
    static std::string WithoutFirstObject(std::string text);
    // The tag, with its first "Object" removed when the object lives inside a process.
    std::string BaseName() const;
    // Reads the element into this new object; 0 when it was filed (the caller keeps it), 1 when not
    // (the caller deletes it).
    int ImportElement(const IXMLDOMNode& node, int readNotes);
    // Files the element's notes under this object for `owner`; the new notes id, 0 when none.
    int ImportNotes(const IXMLDOMNode& node, XMLObj& owner);
    int WriteBackLists();

protected:
    // Finds this object's table descriptor for the write-back pass; null when the new files have none.
    TableFileDesc* FindTableDesc();
    void SetTableDesc(TableFileDesc* desc) { tableDesc_ = desc; }
    void SetOwnElement(const IXMLDOMElement& element) { ownElement_ = element; }
    // A Process element this object was to be read from and is not: filed with the document root
    // under the name the document gives it.
    void NoteLeftOutProcess(const std::string& writtenName);

    // Counts the renames of objects a list index holds, so that the indexes know to start again.
    static uint64_t IndexedRenames();

private:
    friend class XMLObjList;
    void NoteRename();

    bool indexed_ = false;  // a list's lookup index holds the object under its name
    int selected_ = 1;
    int horizontalCell_ = 0;
    int verticalCell_ = 0;
    bool documentCells_ = false;
    int colour_ = -1;
    XMLObj* parent_ = nullptr;
    std::string name_;
    int id_ = 0;
    int notesNumber_ = 0;
    int notesKind_ = 0;
    int table_ = 0;
    int placeholder_ = 0;
    int processLevel_ = 0;
    std::string tag_;
    IXMLDOMElement ownElement_;
    IXMLDOMElement listParentElement_;
    std::vector<std::unique_ptr<XMLObjList>> lists_;
    TableFileDesc* tableDesc_ = nullptr;
    std::string recordNumber_;
};

// Raises XmlDomError for a failed DOM result.
void CheckDom(HRESULT result);
template <class Node>
const Node& CheckDom(const Node& node) {
    if (!node) CheckDom(static_cast<HRESULT>(0x80004003L));  // E_POINTER
    return node;
}
