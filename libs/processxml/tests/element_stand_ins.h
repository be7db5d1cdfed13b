// Element objects for the tests of the element base: a plain element with a tag, list kind and table
// that counts its hooks and stores a small record, and a stand-in that answers with the run-time
// class name of a class the base recognises (employee, process, decision shape) and what those
// classes tell the base.
#pragma once

#include "libs/processxml/xml_obj.h"
#include "libs/processxml/xml_org.h"
#include "platform/win32/bytes.h"
#include "shared/recordfiles/table_file_desc.h"

#include <string>
#include <vector>

class TestElement : public XMLObj {
public:
    TestElement(const std::string& tag, int kind, int table = 0) : kind_(kind) {
        SetTag(tag);
        SetTable(table);
    }
    int ListKindOf(const std::string&) override { return kind_; }
    int RecordKindOf(const std::string&) override { return recordKind; }
    void FillRecord(int kind) override {
        ++fills;
        filledKind = kind;
    }
    void ImportContent(const IXMLDOMNode&) override { ++contents; }
    void FinishImport() override { ++finishes; }
    int GetDataType() const override { return dataType; }
    // {id, name in 36 bytes}, as wide as the table's records.
    int StoreRecord() override {
        std::vector<uint8_t> record(static_cast<size_t>(GetTableDesc()->recordSize()), 0);
        bytes::store_i32(record.data(), 0, GetId());
        bytes::store_text(record.data(), 4, 36, GetName());
        return GetTableDesc()->AppendRecord(record.data());
    }

    int recordKind = 0;
    int fills = 0;
    int filledKind = -1;
    int contents = 0;
    int finishes = 0;
    int dataType = -1;

private:
    int kind_;
};

class StandIn : public TestElement {
public:
    StandIn(const char* runtimeClass, const std::string& tag, int kind, int table = 0)
        : TestElement(tag, kind, table), record_{runtimeClass, static_cast<int>(sizeof(StandIn)), 0xFFFF, nullptr, nullptr} {}
    CRuntimeClass* GetRuntimeClass() const override { return const_cast<CRuntimeClass*>(&record_); }
    const DiagramContext* GetDiagramContext() const override { return diagram.elements ? &diagram : nullptr; }
    ProcessTableFile* GetProcessTables() const override { return tables; }
    int GetDecisionType() const override { return decisionType; }
    // Lists are written inside the object's own element, after the process type when one is given
    // and the elements a process always has (export type, data flow, view options without texts).
    // An employee always has its personal data, empty here.
    void ExportContent() override {
        SetListParentElement(GetOwnElement());
        if (std::string(record_.m_lpszClassName) == "XMLEmp") CreateChildElement(GetOwnElement(), "EmployeeData");
        if (processType.empty()) return;
        SetAttribute(CreateChildElement(GetOwnElement(), "ProcessType"), "Type", processType);
        SetAttribute(CreateChildElement(GetOwnElement(), "ExportType"), "Type", "Process");
        CreateChildElement(GetOwnElement(), "DataFlow");
        const IXMLDOMElement views = CreateChildElement(GetOwnElement(), "ViewOptions");
        for (const char* kind : {"TaskObject", "PhiObject", "ExternalProcessObject", "ProcessObject", "DecisionObject", "ChoiceObject",
                                 "ExternalEntityObject"})
            CreateChildElement(views, std::string(kind) + "ViewOptions");
    }

    DiagramContext diagram;
    ProcessTableFile* tables = nullptr;
    int decisionType = 0;
    std::string processType;

private:
    CRuntimeClass record_;
};

// Files a new object in the parent's list of that kind; the parent's tree owns it.
template <class T>
T* File(XMLObj& parent, int kind, T* object) {
    object->SetParent(&parent);
    parent.FindList(kind)->Elements().push_back(object);
    return object;
}

// The element tree below a node as text: Tag[attribute=value,...](children) and "text" for text.
std::string TreeText(const IXMLDOMNode& node);
// A document loaded from the skeleton the export starts from, declaring the encoding.
IXMLDOMDocument Skeleton(const std::string& encoding = "ISO-8859-15");
