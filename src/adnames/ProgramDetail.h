#pragma once

#include "adnames/ProgramRecords.h"

#include <QString>
#include <array>
#include <optional>

class StoreDb;

// What the window shows of one program: its particulars, URL and description.
struct ProgramDetail {
    static constexpr int RowCount = 6;

    ProgramRow Row;
    QString Url;
    QString Comment;
    std::optional<QString> Message; // a description file that could not be read; Url and Comment stay empty

    static std::array<QString, RowCount> Labels();
    std::array<QString, RowCount> Values() const;

    // Nullopt when no program has that ProID. Store failures throw StoreError.
    static std::optional<ProgramDetail> Load(StoreDb& store, const QString& programFolder,
                                             const QString& proId);
};
