/*
 * Converts a value given to a field into the field's declared type. Text is read as written:
 * numbers through QString's own parsing, dates and times in ISO form. Null stays null, and blank
 * text becomes null for every type other than QString and QByteArray. coerce handles a few cases
 * itself: a value already of the field's type, a QString target and a QByteArray target. Every
 * other case goes to one anonymous-namespace helper per target type. A value that cannot be read
 * throws the DbError built by refused, naming the value, the expected kind and the field.
 */
#include "store/dataset/FieldValue.h"

#include "store/db/DbError.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace {

// The message quotes the value's toString() form, so a value Qt cannot turn into text shows as
// empty quotes.
DbError refused(const FieldDef& field, const QVariant& value, const char* what)
{
    return DbError(QStringLiteral("\"%1\" is not %2 (field %3).")
                       .arg(value.toString(), QLatin1String(what), field.name));
}

// QString, QByteArray and QChar count as text, so they are parsed as written rather than converted
// by QVariant's own rules.
bool isTextValue(const QVariant& value)
{
    const int id = value.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

QVariant toWhole(const FieldDef& field, const QVariant& value)
{
    qint64 number = 0;
    // Text must parse entirely as an integer after trimming, so "12.5" or "12 kg" is refused
    // rather than truncated.
    if (isTextValue(value)) {
        bool ok = false;
        number = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw refused(field, value, "a whole number");
    } else if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            throw refused(field, value, "a whole number");
        number = std::llround(d); // as the desktop components did for a fraction given to an integer
    } else {
        bool ok = false;
        number = value.toLongLong(&ok);
        if (!ok)
            throw refused(field, value, "a whole number");
    }
    // LongLong fields keep the full 64-bit result; Int fields refuse anything outside int, e.g.
    // 3000000000 throws instead of wrapping.
    if (field.type == QMetaType::LongLong)
        return QVariant(static_cast<qlonglong>(number));
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        throw refused(field, value, "a whole number in range");
    return QVariant(static_cast<int>(number));
}

QVariant toDouble(const FieldDef& field, const QVariant& value)
{
    bool ok = false;
    const double d = isTextValue(value) ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw refused(field, value, "a number");
    return QVariant(d);
}

// A plain ISO date is tried first, then an ISO date with time whose date part is kept, so a
// timestamp string given to a date field loses its time.
QDate dateFromText(const QString& text)
{
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate).date();
    return date;
}

QVariant toDate(const FieldDef& field, const QVariant& value)
{
    QDate date;
    // A QDateTime keeps only its date; any other type is read from its string form.
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        date = value.toDate();
        break;
    case QMetaType::QDateTime:
        date = value.toDateTime().date();
        break;
    default:
        date = dateFromText(value.toString().trimmed());
    }
    if (!date.isValid())
        throw refused(field, value, "a date");
    return QVariant(date);
}

QVariant toDateTime(const FieldDef& field, const QVariant& value)
{
    QDateTime stamp;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        stamp = value.toDateTime();
        break;
    case QMetaType::QDate:
        stamp = QDateTime(value.toDate(), QTime(0, 0));
        break;
    // Text is read as an ISO date-time with optional milliseconds, then as a bare ISO date taken
    // at midnight, the same as a QDate value.
    default: {
        const QString text = value.toString().trimmed();
        stamp = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!stamp.isValid()) {
            const QDate date = QDate::fromString(text, Qt::ISODate);
            if (date.isValid())
                stamp = QDateTime(date, QTime(0, 0));
        }
    }
    }
    if (!stamp.isValid())
        throw refused(field, value, "a date and time");
    return QVariant(stamp);
}

QVariant toTime(const FieldDef& field, const QVariant& value)
{
    // Only a QTime passes directly; everything else, including a QDateTime, goes through its
    // string form as ISO time text.
    QTime time = value.metaType().id() == QMetaType::QTime ? value.toTime()
                                                              : QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        throw refused(field, value, "a time");
    return QVariant(time);
}

QVariant toBool(const FieldDef& field, const QVariant& value)
{
    // Non-text numbers are true when nonzero, e.g. 0.5 gives true; text accepts only 1, 0, true or
    // false in any case, so "yes" is refused.
    if (!isTextValue(value)) {
        if (value.metaType().id() == QMetaType::Bool)
            return value;
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            throw refused(field, value, "true or false");
        return QVariant(d != 0);
    }
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("1") || text == QLatin1String("true"))
        return QVariant(true);
    if (text == QLatin1String("0") || text == QLatin1String("false"))
        return QVariant(false);
    throw refused(field, value, "true or false");
}

} // namespace

namespace FieldValue {

bool isText(QMetaType::Type type)
{
    // Only QString counts as text here, so findRow coerces a QByteArray field's key and compares
    // it by equality rather than as text.
    return type == QMetaType::QString;
}

bool isNumeric(QMetaType::Type type)
{
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

bool isNull(const QVariant& value)
{
    // Both an invalid QVariant and a valid one holding a null value count as null.
    return !value.isValid() || value.isNull();
}

QVariant coerce(const FieldDef& field, const QVariant& value)
{
    if (isNull(value))
        return QVariant();
    // A value already of the field's type is returned untouched, with no range or format check.
    if (value.metaType().id() == field.type)
        return value;
    if (field.type == QMetaType::QString)
        return QVariant(value.toString());
    if (field.type == QMetaType::QByteArray)
        return isTextValue(value) ? QVariant(value.toString().toUtf8()) : QVariant(value.toByteArray());
    // Reached only for non-text targets: blank or whitespace-only text means no value rather than
    // a parse error.
    if (isTextValue(value) && value.toString().trimmed().isEmpty())
        return QVariant();
    switch (field.type) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return toWhole(field, value);
    case QMetaType::Double:
        return toDouble(field, value);
    case QMetaType::QDate:
        return toDate(field, value);
    case QMetaType::QDateTime:
        return toDateTime(field, value);
    case QMetaType::QTime:
        return toTime(field, value);
    case QMetaType::Bool:
        return toBool(field, value);
    default:
        // Types without a converter (Float, Short, UInt and others) pass through unconverted, in
        // whatever type they arrived.
        return value;
    }
}

} // namespace FieldValue
