/*
 * Maps a phone transaction record onto one or two amount cells of a TRANSACTIONS row. post picks
 * the kind from the record's type name, checks date and amount, resolves the account number
 * through the ACID map and builds a column name from columnStem plus a side suffix; a transfer
 * adds a second cell for the destination. Any rejection returns nothing and sets reason when one
 * is given.
 */
#include "sync/PhoneTransaction.h"

#include "shell/Rounding.h"

#include <cmath>

namespace {

std::optional<int> accountNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Zero, negative and non-numeric text give no number; " 12 " gives 12.
    return ok && value > 0 ? std::optional(value) : std::nullopt;
}

const PhoneTransaction::Account* findAccount(const QString& text, const PhoneTransaction::Accounts& accounts)
{
    const auto number = accountNumber(text);
    if (!number)
        return nullptr;
    const auto it = accounts.find(*number);
    return it == accounts.end() ? nullptr : &it->second;
}

} // namespace

QString PhoneTransaction::columnStem(const Account& account)
{
    QChar letter;
    if (account.kind == u'1')
        letter = u'D';
    else if (account.kind == u'2')
        letter = u'C';
    else if (account.kind == u'3')
        letter = u'I';
    else
        return {};
    // For kind '2' and slot 5 the stem is "TRCACC05"; slot 0 or 31 gives an empty stem, which post
    // treats as a missing account.
    if (account.slot < 1 || account.slot > 30)
        return {};
    return QStringLiteral("TR%1ACC%2").arg(letter).arg(account.slot, 2, 10, QLatin1Char('0'));
}

std::optional<PhoneTransaction::Posting> PhoneTransaction::post(const SyncRecords::Transaction& record,
                                                                const Accounts& accounts, int roundCode,
                                                                QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return std::optional<Posting>();
    };
    struct Kind
    {
        const char* name;
        int typeId;
        bool raises; // the account's increase side (income) or decrease side (expense)
        bool transfer;
    };
    // Each type name maps to a TRANSACTIONS type id; RINCOME and REXPENSE share id 8 and differ
    // only in the side they post to.
    static constexpr Kind kinds[] = {
        {"INCOME", 1, true, false},   {"EXPENSE", 2, false, false}, {"RINCOME", 8, true, false},
        {"REXPENSE", 8, false, false}, {"TRANSFER", 4, false, true},
    };
    const Kind* kind = nullptr;
    for (const Kind& k : kinds) {
        if (record.type == QLatin1String(k.name))
            kind = &k;
    }
    if (!kind)
        return fail(QStringLiteral("unknown type \"%1\"").arg(record.type.left(20)));
    if (!record.date.isValid())
        return fail(QStringLiteral("no readable date"));
    if (!record.amountValid)
        return fail(QStringLiteral("no readable amount"));
    // fabs drops the phone's sign after rounding, so the side alone carries the direction; an
    // amount that rounds to 0 or exceeds 1e12 is refused.
    const double amount = std::fabs(Rounding::amount(record.amount, roundCode));
    if (amount == 0 || !std::isfinite(amount) || amount > 1e12)
        return fail(amount == 0 ? QStringLiteral("the amount rounds to 0") : QStringLiteral("the amount is out of range"));

    const Account* source = findAccount(record.account, accounts);
    if (!source || columnStem(*source).isEmpty())
        return fail(QStringLiteral("account %1 does not exist").arg(record.account.left(20)));
    Posting posting;
    posting.typeId = kind->typeId;
    posting.transfer = kind->transfer;
    if (!kind->transfer) {
        // Income posts to the DEBAA column and expense to CREAA: for a credit account in slot 5 an
        // expense goes to "TRCACC05CREAA".
        posting.first = {columnStem(*source) + (kind->raises ? QStringLiteral("DEBAA") : QStringLiteral("CREAA")), amount};
        return posting;
    }
    const Account* destination = findAccount(record.category1, accounts);
    if (!destination || columnStem(*destination).isEmpty())
        return fail(QStringLiteral("destination account %1 does not exist").arg(record.category1.left(20)));
    // Both lookups return pointers into one map, so equal pointers mean the same ACID.
    if (destination == source)
        return fail(QStringLiteral("a transfer to its own account"));
    // The money leaves the source on its decrease side and reaches the destination on its increase side.
    posting.first = {columnStem(*source) + QStringLiteral("CREAA"), amount};
    posting.second = Cell{columnStem(*destination) + QStringLiteral("DEBAA"), amount};
    return posting;
}
