// What the transformer's tests share: a program folder of their own holding a test schema (a
// "Model" with a "Name" attribute and "Item" children) under both schema names and a style sheet
// under both style-sheet names that writes the two parameters it is given, and the files of a run.
#pragma once

#include "programs/transformer/transformer.h"

#include "platform/testing/platform_test.h"

#include <string>

class TransformerTest : public PlatformTest {
protected:
    void SetUp() override;
    // The program folder of the tests, without a trailing separator.
    std::string programFolder() const { return programs_.path(); }
    std::string file(const char* name) const { return files_.file(name); }
    void write(const char* name, const std::string& text) const { files_.write(name, text); }
    std::string read(const char* name) const { return files_.read(name); }
    bool exists(const char* name) const;
    std::vector<std::string> boxTexts() const;

    TempFolder programs_;
    TempFolder files_;
};

// An input that matches the test schema, declared in ISO-8859-15 with a euro sign in it.
std::string ValidInput();
