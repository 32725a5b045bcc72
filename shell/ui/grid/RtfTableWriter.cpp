#include "shell/ui/grid/TableWriters.h"

QByteArray RtfTableWriter::escaped(const QString& text)
{
    QByteArray rtf;
    rtf.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        // Backslash and braces are RTF syntax and must be escaped.
        case u'\\':
            rtf += "\\\\";
            break;
        case u'{':
            rtf += "\\{";
            break;
        case u'}':
            rtf += "\\}";
            break;
        case u'\t':
            rtf += "\\tab ";
            break;
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                break; // the LF makes the line break
            rtf += "\\line ";
            break;
        case u'\n':
            rtf += "\\line ";
            break;
        default:
            if (c < 0x20)
                break; // other control characters have no meaning in a cell
            if (c < 0x80) {
                rtf += static_cast<char>(c);
            } else {
                // \uN takes a signed 16-bit number; characters beyond it come as surrogate pairs.
                rtf += "\\u" + QByteArray::number(static_cast<int>(static_cast<qint16>(c))) + '?';
            }
        }
    }
    return rtf;
}

QByteArray RtfTableWriter::encode(const ExportTable& table) const
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs18\n";
    QByteArray rowStart = "\\trowd\\trgaph60";
    int right = 0;
    for (int i = 0; i < table.titles.size(); ++i) {
        // Missing or non-positive widths fall back to 100 pixels. Right edges accumulate, so
        // widths 100 and 80 give cell edges at 1500 and 2700 twips.
        const int width = i < table.widths.size() && table.widths[i] > 0 ? table.widths[i] : 100;
        right += width * 15; // pixels to twips
        rowStart += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" + QByteArray::number(right);
    }
    rowStart += '\n';
    // The same row definition is repeated before each row.
    rtf += rowStart;
    for (const QString& title : table.titles)
        rtf += "\\pard\\intbl\\b " + escaped(title) + "\\b0\\cell\n";
    rtf += "\\row\n";
    for (const QList<ExportCell>& row : table.rows) {
        rtf += rowStart;
        for (const ExportCell& cell : row)
            rtf += (cell.isNumber() ? "\\pard\\intbl\\qr " : "\\pard\\intbl ") + escaped(cell.text) + "\\cell\n";
        rtf += "\\row\n";
    }
    rtf += "}\n";
    return rtf;
}
