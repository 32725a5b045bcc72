#pragma once
#include <QDate>

class DbTransaction;

// The demo household's plans: a budget for every category with a monthly goal, for every month
// of its history (the goal with a deterministic seasonal swing, as a household that adjusts its
// plans would have), then the template rolled out to the end of the next fiscal year. Run after
// the household's transactions are written; returns the number of period budgets written.
int FillDemoBudget(DbTransaction& transaction, const QDate& today);
