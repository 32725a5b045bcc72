/*
 * Holds the options as an ordered list of name and value pairs, with three column captions kept
 * apart. addRow sends each row whose name matches the caption prefix to the captions and appends
 * every other row, duplicates included. Lookups scan the list without regard to case, and the
 * first match wins.
 */
#include "shell/ParamList.h"

ParamList& ParamList::instance()
{
    static ParamList list;
    return list;
}

void ParamList::clear()
{
    entries_.clear();
}

int ParamList::customColumnOf(const QString& name)
{
    // Matches "TRCustomName1" through "TRCustomName3" in any case; returning 0 on a miss lets
    // addRow use the result directly as its test.
    for (int column = 1; column <= 3; ++column) {
        if (name.compare(QLatin1String(CustomNamePrefix) + QString::number(column), Qt::CaseInsensitive) == 0)
            return column;
    }
    return 0;
}

void ParamList::addRow(const QString& name, const QString& value)
{
    if (const int column = customColumnOf(name)) {
        customNames_[column - 1] = value;
        return;
    }
    // There is no duplicate check: a repeated name is appended again, and value and setValue never
    // reach the later copies.
    entries_.append({name, value});
}

qsizetype ParamList::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool ParamList::contains(const QString& name) const
{
    return indexOf(name) >= 0;
}

QString ParamList::value(const QString& name) const
{
    const qsizetype i = indexOf(name);
    return i >= 0 ? entries_[i].second : QString();
}

bool ParamList::flag(const QString& name) const
{
    // The comparison is case-sensitive, so "true" or "TRUE" reads as off.
    return value(name) == QLatin1String("True");
}

void ParamList::setValue(const QString& name, const QString& value)
{
    const qsizetype i = indexOf(name);
    if (i >= 0)
        entries_[i].second = value;
    else
        entries_.append({name, value});
}

void ParamList::setFlag(const QString& name, bool on)
{
    setValue(name, on ? QStringLiteral("True") : QStringLiteral("False"));
}

int ParamList::yearBegins() const
{
    bool ok = false;
    // For example, " 7 " gives 7, while "13", "" and "Jan" all give 1.
    const int month = value(QLatin1String(YearBegins)).trimmed().toInt(&ok);
    return ok && month >= 1 && month <= 12 ? month : 1;
}

QStringList ParamList::names() const
{
    QStringList result;
    for (const auto& entry : entries_)
        result.append(entry.first);
    return result;
}

QStringList ParamList::lines() const
{
    QStringList result;
    for (const auto& entry : entries_)
        result.append(entry.first + u'=' + entry.second);
    return result;
}

QString ParamList::customName(int column) const
{
    static const char* const defaults[3] = {"Place", "Category", "Comment"};
    if (column < 1 || column > 3)
        return {};
    const QString& caption = customNames_[column - 1];
    // An empty stored caption falls back to the default, so customName never returns empty for
    // columns 1 to 3.
    return caption.isEmpty() ? QString::fromLatin1(defaults[column - 1]) : caption;
}

QString ParamList::storedCustomName(int column) const
{
    return column >= 1 && column <= 3 ? customNames_[column - 1] : QString();
}

void ParamList::setCustomName(int column, const QString& caption)
{
    if (column >= 1 && column <= 3)
        customNames_[column - 1] = caption;
}
