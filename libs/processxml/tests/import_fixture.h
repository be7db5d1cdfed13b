// The process XML import driven through its entry as a user drives it: a document the test writes,
// the notes dialog answered, the document and the new organisation file chosen in the file dialogs;
// and the records of the organisation file it writes, read back from the file.
#pragma once

#include "libs/tests/host_window_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

// A document of the given organisation and process data sections and processes (each text as it
// goes inside its grouping element); a process without the export type, data flow or view options
// the export always writes gets them (a process export type, an empty data flow, no view texts).
std::string ProcessXmlText(const std::string& organisationData, const std::string& processData = "",
                           const std::string& processes = "");
// A process element with connectors, each {source name, source type, target name, target type};
// an empty type writes no type element.
struct TestConnector {
    std::string source;
    std::string sourceType;
    std::string target;
    std::string targetType;
};
std::string ProcessWithConnectors(const std::string& name, const std::vector<TestConnector>& connectors);

class XmlImportFixture : public HostWindowFixture {
protected:
    void SetUp() override;
    // Writes the document as `file` in the test's folder and imports it into a new organisation
    // "<name>.org" there; Parse_XML's result.
    int Import(const std::string& text, const std::string& name = "Imported", const std::string& file = "in.xml");
    // The organisation file of the last import ("<name>/<name>.org").
    std::string OrgFilePath(const std::string& name = "Imported") const;
    bool Written(const std::string& name = "Imported") const;
    // The records of one table of the written organisation file, each as wide as the table's records.
    std::vector<std::vector<uint8_t>> Records(int table, const std::string& name = "Imported") const;
    // The texts of the boxes shown so far.
    std::vector<std::string> BoxTexts() const;

    TempFolder in_;
};
