/*
 * Keeps a fixed table of the main window's sections and a process-wide map of factories keyed by
 * frame id, and makes each section's frame from them. create accepts only ids in the table,
 * prefers a registered non-empty factory, and otherwise falls back to a placeholder showing the
 * section's title. Either way the frame gets the table's component name. The placeholder's
 * activation hides the section menus through the shell host when one exists.
 */
#include "shell/ui/main/SectionCatalog.h"

#include "shell/ui/ShellHost.h"

#include <QLabel>
#include <QMap>
#include <QVBoxLayout>

namespace {

QMap<int, SectionCatalog::Factory>& factories()
{
    // A function-local static, so a factory registered during another static initialisation still
    // finds the map built.
    static QMap<int, SectionCatalog::Factory> map;
    return map;
}

} // namespace

const std::vector<SectionInfo>& SectionCatalog::sections()
{
    // Creation order of the main window.
    static const std::vector<SectionInfo> list = {
        {FrameId::Transactions, "TransactionsFrame", "Transactions", " - Transactions"},
        {FrameId::Recurring, "RecurringFrame", "Scheduled Transactions", " - Scheduled Transactions"},
        {FrameId::BalanceSheet, "BalanceSheetFrame", "Budget Dashboard", " - Budget Dashboard"},
        {FrameId::Accounts, "AccountsFrame", "Accounts", " - Accounts"},
        {FrameId::AccountsInvestment, "AccountsInvestmentFrame", "Investment Accounts", ""},
        {FrameId::BudgetTemplate, "BudgetTemplateFrame", "Monthly Budget", " - Monthly Budget"},
        {FrameId::Statement, "StatementFrame", "Statement Import", " - Statement Import"},
        {FrameId::Mortgages, "MortgagesFrame", "Loans", " - Loans"},
        {FrameId::NetWorth, "NetWorthFrame", "Net Worth", " - Net Worth"},
        {FrameId::DashboardByMonth, "DashboardByMonthFrame", "Savings by Month", " - Savings by Month"},
        {FrameId::DashboardByYear, "DashboardByYearFrame", "Savings by Year", " - Savings by Year"},
        {FrameId::Notes, "NotesFrame", "Notes", " - Notes"},
        {FrameId::Passwords, "PasswordsFrame", "Passwords", " - Passwords"},
        {FrameId::Dummy, "DummyFrame", "", ""},
    };
    return list;
}

const SectionInfo* SectionCatalog::find(int frameId)
{
    for (const SectionInfo& info : sections()) {
        if (info.id == frameId)
            return &info;
    }
    return nullptr;
}

void SectionCatalog::setFactory(int frameId, Factory factory)
{
    factories().insert(frameId, std::move(factory));
}

TChildFrame* SectionCatalog::create(int frameId, QWidget* parent)
{
    const SectionInfo* info = find(frameId);
    if (!info)
        return nullptr;
    TChildFrame* frame = nullptr;
    // An empty std::function counts as no factory, and a factory returning nullptr also falls
    // through to the placeholder.
    if (const auto it = factories().constFind(frameId); it != factories().constEnd() && *it)
        frame = (*it)(parent);
    // Example: NetWorth without a factory gives a placeholder with the heading "Net Worth".
    if (!frame)
        frame = new TDummyFrame(frameId, QString::fromUtf8(info->title), parent);
    // Set after the factory runs, so it replaces any name the factory gave.
    frame->setObjectName(QString::fromUtf8(info->componentName));
    return frame;
}

TDummyFrame::TDummyFrame(int frameId, const QString& title, QWidget* parent)
    : TChildFrame(frameId, parent)
{
    // The Dummy entry's title is empty, so the empty section shows no heading.
    if (title.isEmpty())
        return;
    auto* heading = new QLabel(title, body());
    heading->setObjectName(QStringLiteral("lSectionTitle"));
    QFont font = heading->font();
    font.setPointSize(font.pointSize() + 8);
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    QLayout* layout = body()->layout();
    // The body may already carry a layout; otherwise one is made for it.
    if (!layout)
        layout = new QVBoxLayout(body());
    layout->addWidget(heading);
}

void TDummyFrame::activate()
{
    TChildFrame::activate();
    // With no shell host the menus are left as they are.
    if (ShellHost* host = ShellHost::instance())
        host->hideSectionMenus();
}
