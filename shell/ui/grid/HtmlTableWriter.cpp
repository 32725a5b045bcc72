/*
 * Writes an export table as a standalone UTF-8 HTML page: one header row of titles, then a table
 * row for each row of cells, with number cells aligned right.
 */
#include "shell/ui/grid/TableWriters.h"

QString HtmlTableWriter::escaped(const QString& text)
{
    // toHtmlEscaped covers <, >, & and double quotes; apostrophes are added here.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    // CRLF is replaced before lone LF and CR, so one line break gives one <br>, not two.
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    return html;
}

QByteArray HtmlTableWriter::encode(const ExportTable& table) const
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>Export</title>\n</head>\n<body>\n"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<thead>\n<tr>");
    for (const QString& title : table.titles)
        html += QStringLiteral("<th>") + escaped(title) + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (const QList<ExportCell>& row : table.rows) {
        html += QStringLiteral("<tr>");
        for (const ExportCell& cell : row)
            html += (cell.isNumber() ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) +
                    escaped(cell.text) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    // Encoded as UTF-8 to match the charset declared in the head.
    return html.toUtf8();
}
