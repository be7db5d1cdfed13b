// The delimited text source: a text file with tab, comma, blank or custom delimiters, an optional
// code-page line, an optional header row and optional quote characters around values.
#pragma once

#include "libs/dataimport/import_source.h"

#include <cstdio>
#include <functional>

// Delimiter kinds, as the file types of the open-file dialog list them.
enum TextDelimiterKind : int32_t { kTabDelimited = 0, kCommaDelimited = 1, kBlankDelimited = 2, kCustomDelimited = 3 };

constexpr uint8_t kNoQualifier = 255;

class CTextSource : public CImportSource {
public:
    CTextSource();
    ~CTextSource() override;

    int32_t SourceKind() const override { return kTextFileSource; }
    std::optional<std::vector<uint8_t>> GetFieldValue(int32_t field) override;
    int32_t Open() override;
    int32_t Close() override;
    int32_t FirstRecord() override;
    int32_t LastRecord() override { return Fail(kNoLastRecord); }
    int32_t NextRecord() override { return ReadLine(); }
    int32_t PreviousRecord() override { return Fail(kNoPreviousRecord); }
    int32_t ReadStructure() override;
    int32_t MapEngineType(int32_t) const override { return kSourceOther; }
    // Reads the next non-blank line into the current row; 1 when one was read.
    int32_t ReadLine();

    // Opens the file already set (after the file dialog): delimiter, code-page check, structure.
    int32_t OpenChosenFile();

    void SetDelimiterKind(int32_t kind) { delimiterKind_ = kind; }
    void SetCustomDelimiter(char c) { customDelimiter_ = c; }
    void SetQualifier(uint8_t q) {
        qualifier_ = q;
        rowSplit_ = false;
    }
    void SetHeaderRow(bool header) { headerRow_ = header; }
    char Delimiter() const { return delimiter_; }
    int32_t DelimiterKind() const { return delimiterKind_; }
    char CustomDelimiter() const { return customDelimiter_; }
    uint8_t Qualifier() const { return qualifier_; }
    bool HeaderRow() const { return headerRow_; }
    const std::string& CurrentRow() const { return row_; }

    // The organisation's code page; by default asked of the host.
    std::function<int32_t()> organisationCodePage;

    // The number of fields a header row names: a run of delimiters counts once and a trailing one
    // adds nothing; delimiters inside a qualified value do not count.
    static int32_t CountHeaderFields(const std::string& row, char delimiter, uint8_t qualifier);
    // The row's parts at every delimiter outside a qualified value.
    static std::vector<std::string> SplitRow(const std::string& row, char delimiter, uint8_t qualifier);
    // The internal type that a first-row value suggests.
    static int32_t GuessType(const std::string& part);

protected:
    std::vector<std::pair<std::string, std::string>> FileFilters() const override;

private:
    // The text-format options after the file was chosen: 1 Next, else the wizard result is set.
    int32_t ChooseFormat();
    int32_t CheckCodePage();
    bool ReadByte(uint8_t& byte);
    // The current row's parts, split once per row however many fields are read from it.
    const std::vector<std::string>& RowParts();

    std::FILE* file_ = nullptr;
    std::string row_;
    std::vector<std::string> rowParts_;
    bool rowSplit_ = false;  // rowParts_ holds the parts of row_
    int32_t delimiterKind_ = kTabDelimited;
    char customDelimiter_ = ';';
    char delimiter_ = '\t';
    uint8_t qualifier_ = '"';
    bool headerRow_ = true;
    int32_t lineCount_ = 0;
};
