/*
 * Writes an ExportTable as CSV: a title line, then one line per row, cells joined by commas and
 * each line ended by CRLF, all of it UTF-8 behind a byte-order mark. Text cells are guarded
 * against being read as formulas and are quoted when needed. Numbers and dates are written in
 * locale-free forms.
 */
#include "shell/ui/grid/TableWriters.h"

#include <QDate>
#include <QLocale>

bool CsvTableWriter::looksLikeFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    // A leading =, +, -, @, tab or carriage return counts as a possible formula, so the text -5
    // fee is written as '-5 fee.
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

QString CsvTableWriter::quoted(const QString& cell)
{
    // Quotes a cell that holds a comma, a quote or a line break, or that has a space at either
    // end. Inner quotes are doubled, so a"b becomes "a""b".
    const bool quote = cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) ||
                       cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r')) ||
                       cell.startsWith(QLatin1Char(' ')) || cell.endsWith(QLatin1Char(' '));
    if (!quote)
        return cell;
    QString text = cell;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString CsvTableWriter::textCell(const QString& text)
{
    // The apostrophe goes on before quoting, so it ends up inside the quotes: =a,b becomes
    // "'=a,b".
    return quoted(looksLikeFormula(text) ? QLatin1Char('\'') + text : text);
}

QByteArray CsvTableWriter::encode(const ExportTable& table) const
{
    QString text;
    const auto line = [&text](const QStringList& cells) {
        text += cells.join(QLatin1Char(','));
        text += QStringLiteral("\r\n");
    };
    QStringList titles;
    for (const QString& title : table.titles)
        titles << textCell(title);
    line(titles);
    const QLocale c = QLocale::c();
    for (const QList<ExportCell>& row : table.rows) {
        QStringList cells;
        for (const ExportCell& cell : row) {
            // Doubles and floats use the C locale's shortest round-trip form (dot decimal point,
            // no group separators); other numbers go out whole through toLongLong. Only a QDate is
            // written as ISO yyyy-MM-dd; a QDateTime goes out as its shown text.
            if (cell.isNumber())
                cells << (cell.value.metaType().id() == QMetaType::Double || cell.value.metaType().id() == QMetaType::Float
                              ? c.toString(cell.value.toDouble(), 'g', QLocale::FloatingPointShortest)
                              : QString::number(cell.value.toLongLong()));
            else if (cell.value.metaType().id() == QMetaType::QDate)
                cells << cell.value.toDate().toString(Qt::ISODate);
            else
                cells << textCell(cell.text);
        }
        line(cells);
    }
    // The UTF-8 byte-order mark is prefixed to the encoded text.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}
