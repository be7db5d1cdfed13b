// One repository table as the record-file layer builds it for a new organisation or process file:
// its dictionary values (number, record size, growth step, kind) and its records in a movable block
// that grows by the growth step. TableDescList holds the descriptors of one file in dictionary order.
//
// A descriptor never changes its number, kind or record size; the record count and the capacity only
// grow. Its block always holds capacity x record size bytes, the records past the count zero; a
// growth that cannot get memory leaves the block, the count and the capacity as they were.
#pragma once

#include "platform/win32/types.h"
#include "shared/recordfiles/container_io.h"

#include <cstdint>
#include <memory>
#include <vector>

class TableFileDesc {
public:
    TableFileDesc(uint32_t table, int32_t recordSize, uint32_t growthStep, char kind, uint32_t capacity);
    ~TableFileDesc();
    TableFileDesc(const TableFileDesc&) = delete;
    TableFileDesc& operator=(const TableFileDesc&) = delete;

    // The same table without records: number, size, step, kind and capacity kept, count and offset 0.
    std::unique_ptr<TableFileDesc> EmptyCopy() const;
    // The same table with its records, count, capacity and offset; null without memory for them.
    std::unique_ptr<TableFileDesc> Copy() const;

    uint32_t tableNumber() const { return table_; }
    int32_t recordSize() const { return recordSize_; }
    uint32_t growthStep() const { return growthStep_; }
    char kind() const { return kind_; }
    uint32_t recordCount() const { return recordCount_; }
    uint32_t capacity() const { return capacity_; }
    uint32_t fileOffset() const { return fileOffset_; }
    void setFileOffset(uint32_t offset) { fileOffset_ = offset; }
    HGLOBAL records() const { return records_; }
    // Table 14 of an imported process: the index of its last connector record; -1 while unset.
    int32_t lastConnectorIndex = -1;

    // Copies record-size bytes of `record` to the end of the table, growing it first when it has no
    // block or is full. 0, or 1 when the block could not be made or enlarged (nothing appended).
    int AppendRecord(const void* record);
    // Adopts a block of at least count records (freeing the one held): capacity and count become
    // `count`.
    void SetRecords(HGLOBAL block, uint32_t count);
    // A zeroed block of capacity records in place of the one held. 0, or 1 without memory.
    int AllocRecords();
    // capacity x record size: the bytes the table takes in its file.
    int64_t GetDataSize() const;
    // The table's directory entry {table, record size, count, capacity, offset}, as 20 bytes.
    void FillDirEntry(uint8_t* entry) const;
    ContainerDirEntry DirEntry() const;

private:
    int Grow();

    uint32_t table_;
    int32_t recordSize_;
    uint32_t growthStep_;
    char kind_;
    uint32_t recordCount_ = 0;
    uint32_t capacity_;
    uint32_t fileOffset_ = 0;
    HGLOBAL records_ = 0;
};

class TableDescList {
public:
    void Add(std::unique_ptr<TableFileDesc> desc) { items_.push_back(std::move(desc)); }
    // The first descriptor in list order with that number; null when none.
    TableFileDesc* Find(uint32_t table) const;
    size_t Count() const { return items_.size(); }
    TableFileDesc* At(size_t i) const { return items_[i].get(); }
    void DeleteAll() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TableFileDesc>> items_;
};

// Writes a tagged container ("V32", data version 47) of the given tables in their order at `path`,
// each table taking capacity x record size bytes from 36 + 20 x tables; the tables' file offsets are
// set. The file is replaced only when complete. 0, or 1 (last error set) when it cannot be written.
int WriteTableContainer(const std::string& path, const std::vector<TableFileDesc*>& tables);
// The same at a path of the file system as it is (not mapped).
int WriteNativeTableContainer(const std::string& nativePath, const std::vector<TableFileDesc*>& tables);
