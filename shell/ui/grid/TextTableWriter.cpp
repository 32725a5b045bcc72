/*
 * Turns an export table into UTF-8 text: the titles as the first line, then each row's cell texts
 * in order, with lines joined by CRLF through TabularText::encode.
 */
#include "shell/ui/grid/TableWriters.h"

#include "shell/ui/grid/TabularText.h"

QByteArray TextTableWriter::encode(const ExportTable& table) const
{
    QList<QStringList> lines;
    lines.reserve(table.rows.size() + 1);
    lines << table.titles;
    for (const QList<ExportCell>& row : table.rows) {
        QStringList cells;
        for (const ExportCell& cell : row)
            cells << cell.text;
        lines << cells;
    }
    return TabularText::encode(lines, QStringLiteral("\r\n")).toUtf8();
}
