/*
 * Turns rows of cells into tab-separated text and back. encode joins cells with tabs and ends
 * every row, the last one included, with the given line break, quoting cells through encodeCell.
 * decode walks the text one character at a time, keeping whether it is inside a quoted cell and
 * whether the current line has begun.
 */
#include "shell/ui/grid/TabularText.h"

namespace TabularText {

QString encodeCell(const QString& cell)
{
    const bool quote = cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n')) ||
                       cell.contains(QLatin1Char('\r')) || cell.startsWith(QLatin1Char('"'));
    if (!quote)
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString encode(const QList<QStringList>& rows, const QString& lineBreak)
{
    QString text;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            text += encodeCell(row[i]);
        }
        text += lineBreak;
    }
    return text;
}

QList<QStringList> decode(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;      // inside a quoted cell
    bool cellStarted = false; // something of the current line was read
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        // A quote anywhere else in a cell falls to the last branch and is kept literally. After a
        // closing quote, any text up to the next tab joins the same cell.
        if (c == QLatin1Char('"') && cell.isEmpty()) {
            quoted = true;
            cellStarted = true;
        } else if (c == QLatin1Char('\t')) {
            row << cell;
            cell.clear();
            cellStarted = true;
        } else if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) {
            continue; // the LF ends the line
        } else if (c == QLatin1Char('\n')) {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            cellStarted = false;
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    // For example, "a\tb\n" ends with nothing pending, so it adds no empty row. "a\t" still ends
    // with a row of "a" and an empty cell, and empty text gives no rows.
    if (cellStarted || !cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

} // namespace TabularText
