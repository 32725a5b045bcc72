#pragma once
#include "sync/SyncRecords.h"

#include <QString>
#include <map>
#include <optional>

// How a transaction entered on the phone becomes the amount columns of a TRANSACTIONS row.
class PhoneTransaction
{
public:
    struct Account
    {
        QChar kind; // '1' debit, '2' credit, '3' investment
        int slot = 0;
    };
    using Accounts = std::map<int, Account>; // by ACID

    struct Cell
    {
        QString column; // for example "TRDACC05CREAA"
        double amount = 0;
    };

    struct Posting
    {
        int typeId = 0;
        bool transfer = false;
        Cell first;
        std::optional<Cell> second; // the destination of a transfer
    };

    // The posting, or the reason the record cannot be stored. The amount is rounded by
    // roundCode (the "Round Amounts" codes); its sign keeps its meaning from the phone:
    // income raises the account and expense lowers it, whichever sign it arrives with,
    // and a transfer moves the money from the source to the destination. Columns hold
    // non-negative amounts.
    static std::optional<Posting> post(const SyncRecords::Transaction& record, const Accounts& accounts,
                                       int roundCode, QString* reason);

    // "TR" + D, C or I + "ACC" + the two-digit slot; empty for a kind or slot outside 1..30.
    static QString columnStem(const Account& account);
};
