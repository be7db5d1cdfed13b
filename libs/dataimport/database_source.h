// What the dBase and Paradox table sources share: the table file read whole (up to a bound) before
// its structure is read, the error text of the last failure, and rows that can only be walked
// forwards from the first.
#pragma once

#include "libs/dataimport/import_source.h"

class CDatabaseSource : public CImportSource {
public:
    std::optional<std::string> TakeErrorText() override;
    int32_t Open() override;
    int32_t LastRecord() override { return FirstRecord(); }
    int32_t PreviousRecord() override { return NextRecord(); }
    int32_t MapEngineType(int32_t engineType) const override { return MapDatabaseEngineType(engineType); }
    virtual const char* DriverName() const = 0;

    // Opens the file already set (after the file dialog).
    int32_t OpenChosenFile();

protected:
    // Failure with its message pending; answers 0.
    int32_t Failed(const char* text);
    // The file beside the table with the same name and `extension` (".dbt", ".fpt", ".mb"; its name in
    // any letter case), read whole up to the bound of a table file; empty when there is none.
    std::vector<uint8_t> ReadBesideFile(const char* extension) const;

    std::vector<uint8_t> bytes_;
    bool onRow_ = false;

private:
    int32_t status_ = 0;
    std::string errorText_;
};
