#pragma once
#include <QSet>
#include <QString>

// The balance columns the register and forecast grids show, from the nine balance check boxes,
// the database options and the settings.
struct BalanceChoice
{
    bool debit = false;          // "Debit Account Balance"
    bool credit = false;         // "Credit Card Balance"
    bool actual = false;         // "Actual Balance"
    bool reimbursements = false; // "Reimbursements Balance"
    bool special = false;        // "Special Balance"
    bool projected = false;      // "Projected Balance"
    bool investments = false;    // "Investments Balance"
    bool total = false;          // "Total Balance"
    bool totalProjected = false; // "Total Projected Balance"
};

struct BalanceContext
{
    bool reimbursementsEnabled = false; // parameter EnableReimbursements
    bool specialEnabled = false;        // parameter EnableSpecialProjects
    bool showInvestments = false;       // setting "Show Investments"
    bool demo = false;                  // the demo database is open
    bool accountColumnShown = true;     // at least one account column is visible

    // Which check boxes the bottom bar offers.
    bool projectedOffered() const { return reimbursementsEnabled || specialEnabled; }
    bool investmentsOffered() const { return showInvestments || demo; }
    bool totalProjectedOffered() const { return specialEnabled || (showInvestments && reimbursementsEnabled) || demo; }
};

namespace BalanceColumns {

// The balance fields to show (TRBALDEB .. TRBALPROJINV); all others are hidden.
QSet<QString> shown(const BalanceChoice& choice, const BalanceContext& context);

} // namespace BalanceColumns
