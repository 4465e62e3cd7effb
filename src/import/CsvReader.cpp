/*
 * Collects the rows of CsvStream into one Table; rows read before an error stay in it.
 */
#include "import/CsvReader.h"

#include "import/CsvStream.h"

namespace CsvReader {

Table Parse(const QString& text, QChar separator) {
    Table table;
    CsvStream stream(text, separator);
    Row row;
    while (stream.Next(row))
        table.Rows.append(std::move(row));
    table.Message = stream.Error();
    return table;
}

} // namespace CsvReader
