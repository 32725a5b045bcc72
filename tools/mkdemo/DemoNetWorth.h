#pragma once
#include <QDate>

class DbTransaction;

// The demo household's longer past and what it owns beyond its accounts: three years of
// monthly income, spending, saving and investing before its everyday transactions begin, and
// hand-entered net-worth lines (the home and the car, valued every half year, and a private
// loan paid down yearly). Run after DemoHousehold and before the budget, which plans every
// month from the first transaction on; returns the number of actual transactions written.
int FillDemoNetWorth(DbTransaction& transaction, const QDate& today);
