#pragma once
// pxRecord: a row of a table as the table layer sees it, one buffer per field with its size
// and type letter, so the table operations can fill and read any row field by field. Each
// row class (px<Table>Record) owns its buffers, usually as members, and enters them here:
//
//   class pxDoorRecord : public pxRecord {
//   public:
//       char Name[31];
//       double Count;
//       pxDoorRecord() : pxRecord(2) {
//           std::memset(Name, 0, sizeof Name);
//           Count = 0;
//           SetField(0, Name, sizeof Name, 'A');
//           SetField(1, &Count, sizeof Count, 'N');
//       }
//       pxDoorRecord(const pxDoorRecord &other) : pxDoorRecord() { Assign(other); }
//       pxDoorRecord &operator=(const pxDoorRecord &other) { Assign(other); return *this; }
//   };
//
// Sizes: "A" of width n: n + 1 bytes (text and terminating zero); "N": 8 (double);
// "S": 4 (std::int32_t). A copy must enter its own buffers: never copy buffer pointers.
#include <cstdint>
#include <string>
#include <vector>

class _pxClass;

class pxRecord {
public:
    explicit pxRecord(int n);
    // Takes the other row's field count, sizes and letters; the row class enters its buffers.
    pxRecord(const pxRecord &other);
    virtual ~pxRecord();

    // Copies every field buffer from a row of the same table (the three forms behave alike).
    virtual void Assign(const pxRecord &other);
    virtual void Assign(const pxRecord *other);
    pxRecord &operator=(const pxRecord &other);
    // True when every field buffer is byte-for-byte equal over its whole size.
    virtual bool IsEqual(const pxRecord &other) const;

    void *Field(int i) const;
    char TypeOf(int i) const;
    int SizeOf(int i) const;
    // Enters field i's buffer, its size in bytes and its type letter.
    void SetField(int i, void *buffer, int size, char type);

    int numrecs; // number of fields

private:
    friend class _pxClass;
    // Left by the last read from a table (or write to it): which table (its number, 0 for a
    // row never read), and the row as it was there, so an update can tell whether the row
    // changed meanwhile. Copies carry it along.
    std::uint32_t readFrom_ = 0;
    std::string readImage_;

    // One allocation a row: rows are made by the thousand in every walk and batch.
    struct FieldSlot {
        void *buffer = nullptr;
        int size = 0;
        char type = 0;
    };
    std::vector<FieldSlot> fields_;
};
