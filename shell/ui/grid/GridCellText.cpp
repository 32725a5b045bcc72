/*
 * Converts between stored field values and the text a grid shows or receives. display switches on
 * the value's runtime type, while fromText switches on the field's declared type. Dates in both
 * directions go through DateEntry's format and parser. Numbers go through NumberFormats when the
 * field has a display format.
 */
#include "shell/ui/grid/GridCellText.h"

#include "shell/DateEntry.h"
#include "shell/NumberFormats.h"
#include "store/dataset/FieldValue.h"
#include "store/dataset/RecordSet.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace GridCellText {

QString dateFormat(const QLocale& locale)
{
    return DateEntry::displayFormat(locale);
}

QString display(const FieldDef& field, const QVariant& value, const QLocale& locale)
{
    // Null values show as empty text before any type is looked at.
    if (FieldValue::isNull(value))
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return locale.toString(value.toDate(), dateFormat(locale));
    case QMetaType::QDateTime:
        // A date-time shows as the date format plus the locale's short time format, separated by a
        // space.
        return locale.toString(value.toDateTime(), dateFormat(locale) + QLatin1Char(' ') +
                                                       locale.timeFormat(QLocale::ShortFormat));
    case QMetaType::Double:
    case QMetaType::Float:
        if (!field.displayFormat.isEmpty())
            return NumberFormats::format(value.toDouble(), field.displayFormat, locale);
        {
            // A double without a display format shows with no group separators and the shortest
            // digits that round-trip, so in an English locale 1234.5 shows as 1234.5.
            QLocale plain = locale;
            plain.setNumberOptions(QLocale::OmitGroupSeparator);
            return plain.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        if (!field.displayFormat.isEmpty())
            return NumberFormats::format(value.toDouble(), field.displayFormat, locale);
        // An integer without a display format shows as plain digits through toLongLong.
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

bool fromText(const FieldDef& field, const QString& input, QVariant* value, QString* error, const QLocale& locale)
{
    const QString text = input.trimmed();
    // Error messages name the field by its display label, or by its name when the label is empty.
    const QString name = field.displayLabel.isEmpty() ? field.name : field.displayLabel;
    const auto fail = [&](const QString& what) {
        if (error)
            *error = QStringLiteral("\"%1\" cannot go into the column \"%2\": %3.").arg(input, name, what);
        return false;
    };
    // For a text field the input is kept untrimmed, and its untrimmed length is checked against
    // size; a size of 0 or less sets no limit. With size 10, an 11-character input fails. Empty
    // input stores null.
    if (FieldValue::isText(field.type)) {
        if (field.size > 0 && input.size() > field.size)
            return fail(QStringLiteral("it is longer than %1 characters").arg(field.size));
        *value = input.isEmpty() ? QVariant() : QVariant(input);
        return true;
    }
    // For every other type, text that is empty after trimming stores null.
    if (text.isEmpty()) {
        *value = QVariant();
        return true;
    }
    switch (field.type) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const std::optional<double> number = NumberFormats::parseAmount(text, locale);
        if (!number)
            return fail(QStringLiteral("it is not a number"));
        *value = *number;
        return true;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short: {
        const std::optional<double> number = NumberFormats::parseAmount(text, locale);
        // A whole number must parse as an amount with no fractional part and a magnitude of at
        // most 9e15, below 2^53, where doubles still hold every integer exactly. An amount read as
        // 12.0 becomes 12; 12.5 fails.
        if (!number || std::floor(*number) != *number || std::fabs(*number) > 9.0e15)
            return fail(QStringLiteral("it is not a whole number"));
        *value = static_cast<qlonglong>(*number);
        return true;
    }
    case QMetaType::QDate: {
        const std::optional<QDate> date = DateEntry::parse(text, locale);
        if (!date)
            return fail(QStringLiteral("it is not a date"));
        *value = *date;
        return true;
    }
    case QMetaType::QDateTime: {
        // A date-time is tried as ISO text first, then in the locale's short date-time format,
        // then as a date alone taken at the start of that day.
        QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
        if (!moment.isValid())
            moment = locale.toDateTime(text, QLocale::ShortFormat);
        if (!moment.isValid()) {
            if (const std::optional<QDate> date = DateEntry::parse(text, locale))
                moment = date->startOfDay();
        }
        if (!moment.isValid())
            return fail(QStringLiteral("it is not a date and time"));
        *value = moment;
        return true;
    }
    default:
        *value = input;
        return true;
    }
}

} // namespace GridCellText
