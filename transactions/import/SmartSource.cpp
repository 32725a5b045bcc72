/*
 * reduce finds the cut point first and trims afterwards, so spaces before a cut "#" or digit are
 * dropped too. of tries the three multi-column roles in priority order and returns the first
 * non-empty result.
 */
#include "SmartSource.h"

#include "ColumnRoles.h"

namespace SmartSource {

QString reduce(const QString& text)
{
    qsizetype end = text.size();
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text.at(i);
        // Only ASCII digits cut the text; other Unicode digits stay in it.
        if (c == QLatin1Char('#') || (c.unicode() >= '0' && c.unicode() <= '9')) {
            end = i;
            break;
        }
    }
    qsizetype begin = 0;
    auto trimmable = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    while (begin < end && trimmable(text.at(begin)))
        ++begin;
    while (end > begin && trimmable(text.at(end - 1)))
        --end;
    return text.mid(begin, std::min<qsizetype>(end - begin, MaxLength));
}

QString of(const QStringList& fields, const ColumnRoles& roles)
{
    for (int column : {roles.multi1, roles.multi2, roles.multi3}) {
        // Roles hold 1-based column numbers, so 0 or a number past the line's fields skips that
        // role.
        if (column < 1 || column > fields.size())
            continue;
        const QString reduced = reduce(fields.at(column - 1));
        if (!reduced.isEmpty())
            return reduced;
    }
    return {};
}

} // namespace SmartSource
