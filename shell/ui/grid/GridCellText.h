#pragma once
#include <QLocale>
#include <QString>
#include <QVariant>

struct FieldDef;

// How a grid shows a value and reads typed or pasted text back into a field's type. Numbers
// use the field's display format (the amounts formats of the settings); dates the user's short
// date format with a four-digit year, so that what is copied can be pasted back unchanged.
namespace GridCellText {

QString display(const FieldDef& field, const QVariant& value, const QLocale& locale = QLocale::system());
QString dateFormat(const QLocale& locale = QLocale::system());

// The value for a field from text: empty text is null; numbers in the locale (group separators,
// a trailing minus, parentheses) or plain; dates as DateEntry reads them. False,
// with a message naming the field, when the text cannot be read.
bool fromText(const FieldDef& field, const QString& text, QVariant* value, QString* error,
              const QLocale& locale = QLocale::system());

} // namespace GridCellText
