/*
 * Turns each raw statement line into a ParsedLine by reading the date, amount and text columns
 * that the column roles point at. A missing mapping or an unreadable value adds a problem note to
 * the line and does not stop the run, so every input line yields exactly one output line in the
 * same order. The amount may come from two columns with opposite signs. Each line is also numbered
 * within its run of consecutive lines with the same parsed date.
 */
#include "StatementMapper.h"

#include "SmartSource.h"
#include "StatementAmount.h"
#include "StatementDate.h"

namespace {

// Columns are 1-based and 0 means the role is unmapped. Any column outside 1..size gives an empty
// string, so column 3 on a line with 2 fields reads as "".
QString fieldOf(const StatementLine& line, int column)
{
    return column >= 1 && column <= line.fields.size() ? line.fields.at(column - 1) : QString();
}

} // namespace

std::vector<ParsedLine> StatementMapper::map(const Statement& statement, const ColumnRoles& roles, const Options& options)
{
    std::vector<ParsedLine> result;
    result.reserve(statement.lines.size());
    // Two lines whose dates both fail to parse compare equal, since both hold an empty optional,
    // so they share one run.
    std::optional<QDate> previousDate;
    bool hasPrevious = false;
    int run = 0;
    for (const StatementLine& line : statement.lines) {
        ParsedLine parsed;
        parsed.id = line.id;
        parsed.fileLine = line.fileLine;
        parsed.problems = line.problems;

        // A role value of 0 means no column is mapped, so every line gets this note and keeps an
        // empty date.
        if (roles.date == 0) {
            parsed.problems.append(QStringLiteral("no column is mapped to Date"));
        } else {
            const QString text = fieldOf(line, roles.date);
            parsed.date = StatementDate::parse(text, options.dateFormatKey, options.reference);
            if (!parsed.date)
                parsed.problems.append(QStringLiteral("the date \"%1\" cannot be read with the selected date format").arg(text));
        }

        if (roles.amount1 == 0 && roles.amount2 == 0) {
            parsed.problems.append(QStringLiteral("no column is mapped to Amount"));
        } else {
            // Each column read gives cents with its own side rule; the second column is read
            // only when the first gives nothing (empty or zero).
            struct Read
            {
                int column;
                bool swapped; // the second column puts a positive value on "-"
            };
            bool unreadable = false;
            // The order matters: the first column is read first, and the second is reached only
            // when the first gave 0.
            for (const Read& read : {Read{roles.amount1, false}, Read{roles.amount2, true}}) {
                if (read.column == 0)
                    continue;
                const QString text = fieldOf(line, read.column);
                // Empty text counts as 0 rather than as unreadable, so the loop goes on to the
                // second column.
                std::optional<qint64> cents = text.isEmpty() ? std::optional<qint64>(0)
                                                             : StatementAmount::parseCents(text, options.decimalSeparator);
                if (!cents) {
                    parsed.problems.append(QStringLiteral("the amount \"%1\" cannot be read").arg(text.left(40)));
                    unreadable = true;
                    break;
                }
                // The sign flips when exactly one of swapped and reverseAmount is set. With
                // reverse off, "12.50" in the second column gives -1250; with reverse on, the same
                // text in the first column gives -1250.
                if (read.swapped != options.reverseAmount)
                    cents = -*cents;
                // A zero is stored as well, so a line with both amount columns empty ends with
                // cents 0 and is still readable.
                parsed.cents = cents;
                if (*cents != 0)
                    break;
            }
            // If the first column gave 0 and the second failed, the stored 0 is dropped too, so
            // the line counts as unreadable.
            if (unreadable)
                parsed.cents.reset();
        }

        parsed.budget = fieldOf(line, roles.budget);
        parsed.place = fieldOf(line, roles.place);
        parsed.purpose = fieldOf(line, roles.purpose);
        parsed.comment = fieldOf(line, roles.comment);
        parsed.smartSource = SmartSource::of(line.fields, roles);

        // Runs by parsed date: "3/4/2024" and "03/04/2024" are the same day.
        if (!hasPrevious || parsed.date != previousDate)
            run = 0;
        // For dates A, A, B, A the values are 1, 2, 1, 1: a date that comes back after another
        // date starts a new run.
        parsed.orderInDate = ++run;
        previousDate = parsed.date;
        hasPrevious = true;
        result.push_back(std::move(parsed));
    }
    return result;
}
