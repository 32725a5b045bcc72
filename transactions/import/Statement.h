#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// A statement file as neutral data: the column names and the data lines as raw text fields,
// each with where it came from and what was wrong with it. Nothing here knows the meaning of a
// column; the mapper gives it one.
struct StatementLine
{
    int id = 0;          // number in processing order, from 1 (after a flip, the last line is 1)
    int fileLine = 0;    // the physical line of the file where the line starts, from 1
    QStringList fields;  // exactly columnCount() fields
    QStringList problems; // why the line is doubtful (shown beside it)
};

struct Statement
{
    QStringList columnNames;         // header texts, or "Column_" + number
    std::vector<StatementLine> lines; // empty lines are left out (their numbers are not reused)
    int headerLine = 0;              // physical line of the first table line
    QString error;                   // set when nothing could be read; then lines is empty
    QStringList warnings;            // about the file as a whole

    int columnCount() const { return static_cast<int>(columnNames.size()); }
    bool ok() const { return error.isEmpty(); }
};
