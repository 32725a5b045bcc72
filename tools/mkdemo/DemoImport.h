#pragma once
#include <QDate>
#include <QString>

class DbTransaction;

// The demo household's bank statement: a file of the last three weeks of the first bank account
// beside the demo database, some of whose lines are already in the register, with the account's
// import settings and column mapping pointing at it and a few learned rules, so that the
// statement import section opens with proposals. Returns the number of statement lines written.
int FillDemoImport(DbTransaction& transaction, const QString& statementFile, const QDate& today);
