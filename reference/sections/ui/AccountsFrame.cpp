/*
 * Lays out the two accounts sections on AccountsSectionFrame. The accounts frame stacks a debit
 * pane and a credit-card pane in a vertical splitter; the investment frame holds one pane. Each
 * pane is registered with addPane, and each frame derives its total balance in combineTotals from
 * its panes' footer totals.
 */
#include "reference/sections/ui/AccountsFrame.h"

#include "reference/sections/ui/AccountsGridPane.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

QVBoxLayout* bodyLayout(QWidget* body)
{
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    return layout;
}

} // namespace

TAccountsFrame::TAccountsFrame(QWidget* parent)
    : AccountsSectionFrame(FrameId, {AccountKind::Debit, AccountKind::Credit}, parent)
{
    splitter_ = new QSplitter(Qt::Vertical, body());
    splitter_->setObjectName(QStringLiteral("splAccounts"));
    // Neither pane can be dragged down to nothing.
    splitter_->setChildrenCollapsible(false);
    debit_ = new AccountsGridPane(AccountKind::Debit, QStringLiteral("grAccountsDebit"),
                                  QStringLiteral("Debit Accounts (Checking, Cash, etc.): "), splitter_);
    credit_ = new AccountsGridPane(AccountKind::Credit, QStringLiteral("grAccountsCredit"),
                                   QStringLiteral("Credit Cards: "), splitter_);
    splitter_->addWidget(debit_);
    splitter_->addWidget(credit_);
    bodyLayout(body())->addWidget(splitter_);
    addPane(debit_);
    addPane(credit_);
}

void TAccountsFrame::applyLayout()
{
    const bool credit = ProcessState::instance().demoMode || Settings::instance().showCreditCards;
    credit_->setVisible(credit);
    // The debit caption is shown only with the credit pane, so a single grid stands without a
    // heading.
    debit_->caption()->setVisible(credit);
    if (credit) {
        // The splitter is split evenly. The max keeps a positive size when the splitter has almost
        // no height yet: a height of 1 gives 0, which becomes 1.
        const int half = std::max(1, splitter_->height() / 2);
        splitter_->setSizes({half, half});
    }
    AccountsSectionFrame::applyLayout();
}

double TAccountsFrame::combineTotals() const
{
    // Credit-card totals are debt: a debit total of 1500 and a credit total of 400 give 1100. The
    // credit total is subtracted even while its pane is hidden.
    return debit_->total() - credit_->total();
}

TAccountsInvestmentFrame::TAccountsInvestmentFrame(QWidget* parent)
    : AccountsSectionFrame(FrameId, {AccountKind::Investment}, parent)
{
    investment_ = new AccountsGridPane(
        AccountKind::Investment, QStringLiteral("grAccountsDebit"),
        QStringLiteral("Savings, Investments, Pension, Vacation Fund (any accounts you want to track separately "
                       "from your daily accounts): "),
        body());
    investment_->caption()->setToolTip(
        QStringLiteral("This may include checking accounts if you use separate checking for savings"));
    bodyLayout(body())->addWidget(investment_);
    addPane(investment_);
}

double TAccountsInvestmentFrame::combineTotals() const
{
    return investment_->total();
}
