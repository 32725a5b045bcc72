/*
 * Maps each AccountKind to its ACTYPE code and its column letter, and builds the TRANSACTIONS
 * amount column names from a kind and a slot. Every name passes through columnPrefix, which
 * rejects slots outside 1..SlotCount. allAmountColumns can therefore list all of them once, and
 * the lookups compare against that fixed list.
 */
#include "reference/AccountKind.h"

#include "store/db/DbError.h"

#include <QSet>

namespace AccountKinds {

QString code(AccountKind kind)
{
    switch (kind) {
    case AccountKind::Debit: return QStringLiteral("1");
    case AccountKind::Credit: return QStringLiteral("2");
    case AccountKind::Investment: return QStringLiteral("3");
    }
    // Reached only for a value outside the three enumerators: an empty string.
    return QString();
}

QString letter(AccountKind kind)
{
    switch (kind) {
    case AccountKind::Debit: return QStringLiteral("D");
    case AccountKind::Credit: return QStringLiteral("C");
    case AccountKind::Investment: return QStringLiteral("I");
    }
    return QString();
}

bool fromCode(const QString& text, AccountKind* kind)
{
    for (AccountKind k : {AccountKind::Debit, AccountKind::Credit, AccountKind::Investment}) {
        // The text is trimmed before comparing, so " 2 " gives Credit. Any other text matches
        // nothing and leaves *kind unchanged.
        if (code(k) == text.trimmed()) {
            if (kind)
                *kind = k;
            return true;
        }
    }
    return false;
}

QString columnPrefix(AccountKind kind, int slot)
{
    if (slot < 1 || slot > SlotCount)
        throw DbError(QStringLiteral("There is no account slot %1.").arg(slot));
    // The slot is padded to two digits: Credit with slot 7 gives "TRCACC07".
    return QStringLiteral("TR%1ACC%2").arg(letter(kind)).arg(slot, 2, 10, QLatin1Char('0'));
}

QString debitColumn(AccountKind kind, int slot)
{
    return columnPrefix(kind, slot) + QStringLiteral("DEBAA");
}

QString creditColumn(AccountKind kind, int slot)
{
    return columnPrefix(kind, slot) + QStringLiteral("CREAA");
}

const QStringList& allAmountColumns()
{
    // Built on the first call: 3 kinds × 30 slots × 2 sides = 180 names, with each slot's DEBAA
    // before its CREAA.
    static const QStringList columns = [] {
        QStringList list;
        for (AccountKind kind : {AccountKind::Debit, AccountKind::Credit, AccountKind::Investment}) {
            for (int slot = 1; slot <= SlotCount; ++slot)
                list << debitColumn(kind, slot) << creditColumn(kind, slot);
        }
        return list;
    }();
    return columns;
}

QStringList amountColumnsAmong(const QSet<QString>& names)
{
    QStringList columns;
    for (const QString& column : allAmountColumns()) {
        if (names.contains(column))
            columns << column;
    }
    return columns;
}

bool isAmountColumn(const QString& field)
{
    static const QSet<QString> names(allAmountColumns().cbegin(), allAmountColumns().cend());
    // The field is upper-cased first, so "trdacc07debaa" counts as an amount column.
    return names.contains(field.toUpper());
}

} // namespace AccountKinds
