// Statement files come from any bank: any bytes must read into lines of the header's width,
// and every field must go through the amount and date grammars without harm. The first byte
// chooses the reading options, the rest is the file.
#include "transactions/import/ColumnRoles.h"
#include "transactions/import/SmartSource.h"
#include "transactions/import/StatementAmount.h"
#include "transactions/import/StatementDate.h"
#include "transactions/import/StatementMapper.h"
#include "transactions/import/StatementReader.h"

#include <cstdlib>

// Splits one input into a choice byte and a statement file, reads the file, puts every field
// through the amount, date and source grammars, then maps the whole statement and checks each
// mapped line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Bit 0 picks tab or comma, bit 1 headers and bit 2 flip; bit 3 picks the decimal comma and
    // reversed amounts; the high four bits give the date format key. Example: 0x35 gives tab, no
    // headers, flip, decimal point and key 1 + 3 % 11 = 4.
    const uint8_t choice = data[0];
    StatementReader::Options reading;
    reading.delimiter = (choice & 1) ? QLatin1Char('\t') : QLatin1Char(',');
    reading.headers = (choice & 2) != 0;
    reading.flip = (choice & 4) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const Statement statement = StatementReader::read(bytes, reading);
    // A failed read must leave no lines behind.
    if (!statement.ok()) {
        if (!statement.lines.empty())
            std::abort();
        return 0;
    }
    if (statement.columnCount() < 2 || statement.columnCount() > StatementReader::MaxColumns)
        std::abort();
    for (const StatementLine& line : statement.lines) {
        if (line.fields.size() != statement.columnCount())
            std::abort();
        for (const QString& field : line.fields) {
            if (field.size() > StatementReader::MaxFieldLength)
                std::abort();
            const auto cents = StatementAmount::parseCents(field, (choice & 8) ? QLatin1Char(',') : QLatin1Char('.'));
            if (cents && (*cents > StatementAmount::LargestCents || *cents < -StatementAmount::LargestCents))
                std::abort();
            // choice >> 4 runs 0..15, so the key stays within 1..11: 15 gives 1 + 4 = 5.
            const auto date = StatementDate::parse(field, 1 + (choice >> 4) % 11);
            if (date && !date->isValid())
                std::abort();
            if (SmartSource::reduce(field).size() > SmartSource::MaxLength)
                std::abort();
        }
    }
    // A role left at 0 is set to column 1 for the date or column 2 for the first amount, so the
    // mapper always has both; multi2 takes the last column.
    ColumnRoles roles = ColumnRoles::recognise(statement.columnNames);
    if (roles.date == 0)
        roles.date = 1;
    if (roles.amount1 == 0)
        roles.amount1 = 2;
    roles.multi2 = statement.columnCount();
    StatementMapper::Options mapping;
    mapping.dateFormatKey = 1 + (choice >> 4) % 11;
    mapping.reverseAmount = (choice & 8) != 0;
    const auto lines = StatementMapper::map(statement, roles, mapping);
    // The mapper must give one result for each statement line, even for a line it cannot read.
    if (lines.size() != statement.lines.size())
        std::abort();
    for (const ParsedLine& line : lines)
        if ((!line.date || !line.cents) && line.problems.isEmpty())
            std::abort(); // an unreadable line is always explained
    return 0;
}
