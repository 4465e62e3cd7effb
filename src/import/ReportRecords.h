#pragma once

#include "import/CsvReader.h"

#include <QList>
#include <QString>
#include <optional>

// The records of one import, taken one at a time, so that an import never needs the report whole.
class ReportRecords {
public:
    virtual ~ReportRecords() = default;
    // How many records there are, for the progress, known before the first.
    virtual int Count() const = 0;
    // The next record; false at the end, or where the records cannot be read further (Problem()).
    virtual bool Next(CsvReader::Row& record) = 0;
    virtual std::optional<QString> Problem() const { return std::nullopt; }
};

// Records already held in a list, as the tests and the benchmarks give them.
class ReportRecordList : public ReportRecords {
public:
    explicit ReportRecordList(const QList<CsvReader::Row>& records) : Records(records) {}
    int Count() const override { return static_cast<int>(Records.size()); }
    bool Next(CsvReader::Row& record) override {
        if (At >= Records.size())
            return false;
        record = Records.at(At++);
        return true;
    }

private:
    const QList<CsvReader::Row>& Records;
    qsizetype At = 0;
};
