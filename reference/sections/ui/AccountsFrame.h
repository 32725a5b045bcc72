#pragma once
#include "reference/sections/ui/AccountsSectionFrame.h"

class QSplitter;

// The accounts section (frame 7): the debit accounts above, the credit cards below (shown with
// "Show Credit Cards"). "Total Balance:" is the debit total less the credit-card debt.
class TAccountsFrame : public AccountsSectionFrame
{
    Q_OBJECT
public:
    static constexpr int FrameId = 7;

    explicit TAccountsFrame(QWidget* parent = nullptr);

    AccountsGridPane* debitPane() const { return debit_; }
    AccountsGridPane* creditPane() const { return credit_; }
    QSplitter* splitter() const { return splitter_; }

    void applyLayout() override;

protected:
    double combineTotals() const override;
    bool switchesBetweenGrids() const override { return true; }

private:
    AccountsGridPane* debit_ = nullptr;
    AccountsGridPane* credit_ = nullptr;
    QSplitter* splitter_ = nullptr;
};

// The investment accounts section (frame 19): one grid of the investment accounts, which "Add
// Account" always inserts into. "Total Balance:" is their total.
class TAccountsInvestmentFrame : public AccountsSectionFrame
{
    Q_OBJECT
public:
    static constexpr int FrameId = 19;

    explicit TAccountsInvestmentFrame(QWidget* parent = nullptr);

    AccountsGridPane* investmentPane() const { return investment_; }

protected:
    AccountsGridPane* paneForAdd() const override { return investment_; }
    double combineTotals() const override;

private:
    AccountsGridPane* investment_ = nullptr;
};
