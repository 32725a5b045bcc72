/*
 * Reads the text typed into a column filter as an operator and its values. Checks run in a fixed
 * order: a quoted list first, then the comparison signs, and plain text last, which is read as
 * Contains.
 */
#include "transactions/register/ColumnFilter.h"

#include <QRegularExpression>

namespace {

// 'a', 'b''c' , 'd' : a list of quoted values.
bool readQuotedList(const QString& text, QStringList* values)
{
    static const QRegularExpression list(QStringLiteral(R"(^'(?:[^']|'')*'(?:\s*,\s*'(?:[^']|'')*')*$)"));
    // The whole text must form a list. Text such as "'a', b" fails here and falls through to the
    // later rules.
    if (!list.match(text).hasMatch())
        return false;
    static const QRegularExpression item(QStringLiteral(R"('((?:[^']|'')*)')"));
    for (auto it = item.globalMatch(text); it.hasNext();)
        values->append(it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'")));
    return true;
}

} // namespace

ColumnFilter ColumnFilter::parse(const QString& input)
{
    ColumnFilter filter;
    const QString text = input.trimmed();
    // Blank or whitespace-only text gives Op::None.
    if (text.isEmpty())
        return filter;
    QStringList list;
    // A single quoted value such as "'x'" is also OneOf.
    if (readQuotedList(text, &list)) {
        filter.op = Op::OneOf;
        filter.values = list;
        return filter;
    }
    struct Prefix
    {
        const char* sign;
        Op op;
    };
    // Longer signs first, so that "<=" is not read as "<".
    static const Prefix prefixes[] = {{"<>", Op::NotEqual},   {">=", Op::GreaterOrEqual}, {"<=", Op::LessOrEqual},
                                      {"=", Op::Equal},       {">", Op::Greater},         {"<", Op::Less}};
    for (const Prefix& prefix : prefixes) {
        const QLatin1String sign(prefix.sign);
        if (text.startsWith(sign)) {
            // ">= 5" gives GreaterOrEqual with the value "5".
            const QString value = text.mid(sign.size()).trimmed();
            if (value.isEmpty())
                return filter; // an operator alone filters nothing yet
            filter.op = prefix.op;
            filter.values = {value};
            return filter;
        }
    }
    filter.op = Op::Contains;
    filter.values = {text};
    return filter;
}
