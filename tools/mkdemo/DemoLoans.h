#pragma once
#include <QDate>

class DbTransaction;

// The demo household's loans: a car loan with a residual value, and a mortgage (the last loan,
// shown first) whose alternative schedule adds an extra payment every December (lines left
// inactive, so only the alternative has them). Both schedules are generated. Returns the number
// of loans written.
int FillDemoLoans(DbTransaction& transaction, const QDate& today);
