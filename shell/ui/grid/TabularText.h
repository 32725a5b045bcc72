#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Tab-separated rows of cells, the form of the clipboard and of the text export and import.
// A cell holding a tab, a line break or a leading double quote is written between double
// quotes with inner quotes doubled (as spreadsheets do), so every cell reads back unchanged.
namespace TabularText {

QString encode(const QList<QStringList>& rows, const QString& lineBreak = QStringLiteral("\n"));
QString encodeCell(const QString& cell);
// Lines end with LF or CR LF; a final line break does not add an empty row.
QList<QStringList> decode(const QString& text);

} // namespace TabularText
