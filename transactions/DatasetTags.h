#pragma once

// Tags of the datasets that shared code tells apart (the register, the schedules and the
// accounts lists all pass through the same handlers).
namespace DatasetTags {
inline constexpr int Register = 10;      // qTransactions: actual transactions
inline constexpr int Forecast = 20;      // qFutureTransactions
inline constexpr int Scheduled = 30;     // qRecurTransactions: scheduled definitions
inline constexpr int DebitAccounts = 50; // qAccountsDebit and qAccountsInvestment
inline constexpr int CreditAccounts = 60; // qAccountsCredit
inline constexpr int ImportTarget = 70;  // qImportTransactions
inline constexpr int Lists = 110;        // categories, account groups
} // namespace DatasetTags
