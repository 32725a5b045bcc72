/*
 * Builds the main window's left bar: Back and Forward over five collapsible groups, at most one
 * open, whose section buttons createButtonFrame makes on the group's first opening. Each Group
 * record holds its header, an always-present holder widget and, once made, the frame with its
 * exclusive QButtonGroup. updateHeaders derives every header's check state, arrow and the holder's
 * visibility from opened_ and the group's visible flag. Section buttons mirror and trigger the
 * shared actions, while loan buttons are made from loans_ and report clicks through loanChosen.
 * loans_ is kept even before the Loans frame exists, and rebuild throws frames away so they are
 * made again with the current switches.
 */
#include "shell/ui/main/SectionBar.h"

#include "shell/Settings.h"
#include "shell/ui/main/SectionCatalog.h"
#include "shell/ui/main/SectionRoutes.h"

#include <QAction>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Also sets the caption width: fitted receives ButtonWidth - 8 = 84 pixels.
constexpr int ButtonWidth = 92;
// The Add button of the Loans group uses this height too, which resizeLoanFrame relies on.
constexpr int ButtonHeight = 55;        // loan buttons
constexpr int SectionButtonHeight = 64; // room for a caption of two lines
// Fixed bar width; each navigation button is at least 120 / 2 - 4 = 56 pixels wide, so the two
// share one row.
constexpr int BarWidth = 120;

// Commands not listed, such as Dummy, fall to the default folder icon.
QStyle::StandardPixmap iconOf(MainAction command)
{
    switch (command) {
    case MainAction::BudgetTemplate: return QStyle::SP_FileDialogContentsView;
    case MainAction::Accounts: return QStyle::SP_DriveHDIcon;
    case MainAction::InvAccounts: return QStyle::SP_ArrowUp;
    case MainAction::RecurTransactions: return QStyle::SP_BrowserReload;
    case MainAction::Statements: return QStyle::SP_DialogOpenButton;
    case MainAction::Transactions: return QStyle::SP_FileDialogDetailedView;
    case MainAction::BalanceSheet: return QStyle::SP_FileDialogInfoView;
    case MainAction::MonthToMonth: return QStyle::SP_MediaSeekForward;
    case MainAction::YearToYear: return QStyle::SP_MediaSkipForward;
    case MainAction::NetWorth: return QStyle::SP_ComputerIcon;
    case MainAction::Notes: return QStyle::SP_FileIcon;
    case MainAction::Passwords: return QStyle::SP_DriveFDIcon;
    case MainAction::MortgageAdd: return QStyle::SP_FileDialogNewFolder;
    default: return QStyle::SP_DirIcon;
    }
}

// The picture of a loan's button by its type: a house, a car, a graduation cap, a banknote.
QIcon loanIcon(int order)
{
    QPixmap picture(48, 48);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 120), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(170, 200, 235));
    // Order 1 and any value other than 2, 3 or 4 draw the house.
    switch (order) {
    case 2: // car
        p.drawRoundedRect(QRectF(4, 20, 40, 14), 4, 4);
        p.drawPolygon(QPolygonF({QPointF(12, 20), QPointF(17, 11), QPointF(31, 11), QPointF(36, 20)}));
        p.setBrush(QColor(40, 70, 120));
        p.drawEllipse(QPointF(14, 36), 5, 5);
        p.drawEllipse(QPointF(34, 36), 5, 5);
        break;
    case 3: // graduation cap
        p.drawPolygon(QPolygonF({QPointF(4, 18), QPointF(24, 9), QPointF(44, 18), QPointF(24, 27)}));
        p.drawRect(QRectF(14, 24, 20, 10));
        p.drawLine(QPointF(40, 20), QPointF(40, 34));
        break;
    case 4: // banknote
        p.drawRect(QRectF(4, 13, 40, 22));
        p.drawEllipse(QPointF(24, 24), 6, 6);
        break;
    default: // house
        p.drawPolygon(QPolygonF({QPointF(4, 24), QPointF(24, 6), QPointF(44, 24)}));
        p.drawRect(QRectF(10, 24, 28, 18));
        p.setBrush(QColor(40, 70, 120));
        p.drawRect(QRectF(20, 30, 8, 12));
        break;
    }
    return QIcon(picture);
}

// A one-line caption too wide for a button breaks at the blank nearest its middle.
QString fitted(const QString& caption, const QFontMetrics& metrics, int width)
{
    // A caption that already has a line break, or fits, is returned unchanged.
    if (caption.contains(QLatin1Char('\n')) || metrics.horizontalAdvance(caption) <= width)
        return caption;
    // Picks the blank closest to the middle index; on a tie the earlier blank wins, since only a
    // strictly smaller distance replaces best. Example: "Scheduled Transactions" has 22
    // characters, middle 11, one blank at 9, giving "Scheduled" over "Transactions".
    int best = -1;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char(' ') && (best < 0 || qAbs(i - caption.size() / 2) < qAbs(best - caption.size() / 2)))
            best = i;
    }
    // A single word too wide is left as it is, to be clipped by the button.
    if (best < 0)
        return caption;
    QString broken = caption;
    broken[best] = QLatin1Char('\n');
    return broken;
}

} // namespace

SectionBar::SectionBar(const MainActions& actions, QWidget* parent)
    : QWidget(parent)
    , actions_(actions)
{
    setObjectName(QStringLiteral("SectionBar"));
    setFixedWidth(BarWidth);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->setSpacing(2);

    auto* nav = new QHBoxLayout;
    // Back and Forward are plain tool buttons bound to the shared actions, so enabling follows the
    // actions.
    for (auto [command, name, icon] :
         {std::tuple{MainAction::NavBack, "bNavBack", QStyle::SP_ArrowBack},
          std::tuple{MainAction::NavForward, "bNavForward", QStyle::SP_ArrowForward}}) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        // The icon is set on the shared action itself, so every widget showing that action gets
        // it.
        actions_[command]->setIcon(style()->standardIcon(icon));
        b->setDefaultAction(actions_[command]);
        b->setAutoRaise(true);
        b->setMinimumWidth(BarWidth / 2 - 4);
        nav->addWidget(b);
    }
    layout_->addLayout(nav);

    using A = MainAction;
    // All groups are appended first, so the loop below can take references into groups_ without
    // the list growing under it.
    const auto addGroup = [this](int tag, const QString& caption, const QList<MainAction>& commands) {
        Group g;
        g.tag = tag;
        g.caption = caption;
        g.commands = commands;
        groups_.append(g);
    };
    addGroup(GroupTag::Setup, QStringLiteral("Setup"), {A::BudgetTemplate, A::Accounts, A::InvAccounts, A::RecurTransactions});
    addGroup(GroupTag::Transactions, QStringLiteral("Transactions"), {A::Statements, A::Transactions, A::BalanceSheet});
    addGroup(GroupTag::Dashboards, QStringLiteral("Dashboards"), {A::MonthToMonth, A::YearToYear, A::NetWorth});
    addGroup(GroupTag::Loans, QStringLiteral("Loans"), {A::MortgageAdd});
    addGroup(GroupTag::Extra, QStringLiteral("Extra"), {A::Notes, A::Passwords});
    for (Group& g : groups_) {
        g.header = new QToolButton(this);
        g.header->setObjectName(QStringLiteral("group") + g.caption);
        g.header->setText(g.caption);
        g.header->setCheckable(true);
        g.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        g.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont font = g.header->font();
        font.setBold(true);
        g.header->setFont(font);
        const int tag = g.tag;
        // The tag is captured by value and looked up again, so the handler holds no pointer into
        // groups_. updateHeaders then sets the check state again, overriding the toggle the
        // checkable header made on its own.
        connect(g.header, &QToolButton::clicked, this, [this, tag] {
            if (opened_ == tag) {
                opened_ = 0; // a second click folds the group
                updateHeaders();
            } else {
                openGroup(tag);
            }
        });
        g.holder = new QWidget(this);
        auto* holderLayout = new QVBoxLayout(g.holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        // The holder stays hidden until its group is opened and has a frame.
        g.holder->hide();
        layout_->addWidget(g.header);
        layout_->addWidget(g.holder);
    }
    // The stretch keeps the groups packed at the top of the bar.
    layout_->addStretch(1);
    // Gives every header its initial state: all visible, none open.
    updateHeaders();
}

SectionBar::Group* SectionBar::group(int tag)
{
    for (Group& g : groups_) {
        if (g.tag == tag)
            return &g;
    }
    return nullptr;
}

const SectionBar::Group* SectionBar::group(int tag) const
{
    // Reuses the non-const lookup, which only reads.
    return const_cast<SectionBar*>(this)->group(tag);
}

void SectionBar::openGroup(int tag)
{
    Group* g = group(tag);
    if (!g)
        return;
    // The frame is made once; later openings reuse it, so changed switches need rebuild() to show.
    if (!g->frame)
        createButtonFrame(*g);
    opened_ = tag;
    updateHeaders();
}

bool SectionBar::hasButtonFrame(int tag) const
{
    const Group* g = group(tag);
    return g && g->frame;
}

void SectionBar::setGroupVisible(int tag, bool visible)
{
    if (Group* g = group(tag)) {
        g->visible = visible;
        updateHeaders();
    }
}

bool SectionBar::isGroupVisible(int tag) const
{
    const Group* g = group(tag);
    return g && g->visible;
}

QAbstractButton* SectionBar::groupHeader(int tag) const
{
    const Group* g = group(tag);
    return g ? g->header : nullptr;
}

void SectionBar::updateHeaders()
{
    for (Group& g : groups_) {
        // A hidden group is never shown open even while opened_ still names it, so making it
        // visible again shows it open.
        const bool open = g.visible && opened_ == g.tag;
        g.header->setVisible(g.visible);
        g.header->setChecked(open);
        g.header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        // A group opened before its frame exists shows only its header.
        g.holder->setVisible(open && g.frame);
    }
}

void SectionBar::createButtonFrame(Group& g)
{
    const Settings& s = Settings::instance();
    // The frame is a child of the holder; deleting it in rebuild leaves the holder and its layout
    // in place.
    g.frame = new QWidget(g.holder);
    g.frame->setObjectName(QStringLiteral("frame") + g.caption);
    auto* layout = new QVBoxLayout(g.frame);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The button group is owned by the frame and goes with it.
    g.radio = new QButtonGroup(g.frame);
    g.radio->setExclusive(true);
    g.holder->layout()->addWidget(g.frame);

    using A = MainAction;
    switch (g.tag) {
    case GroupTag::Setup:
        addSectionButton(g, A::BudgetTemplate, true);
        addSectionButton(g, A::Accounts, true);
        // A switched-off section still gets a hidden button, so button() finds it and it holds its
        // place in the radio set.
        addSectionButton(g, A::InvAccounts, s.showInvestments);
        addSectionButton(g, A::RecurTransactions, s.showScheduledTransactions);
        break;
    case GroupTag::Transactions:
        addSectionButton(g, A::Statements, true);
        addSectionButton(g, A::Transactions, true);
        addSectionButton(g, A::BalanceSheet, true);
        break;
    case GroupTag::Dashboards:
        addSectionButton(g, A::MonthToMonth, s.showSavings);
        addSectionButton(g, A::YearToYear, s.showSavings);
        addSectionButton(g, A::NetWorth, s.showNetWorth);
        break;
    case GroupTag::Loans:
        // Loan buttons come first; the Add button goes last, under them.
        for (const LoanEntry& loan : loans_)
            addLoanButton(g, loan, -1);
        // Not checkable, so clicking Add runs its command while the pressed loan stays pressed.
        if (QToolButton* add = addSectionButton(g, A::MortgageAdd, true)) {
            add->setCheckable(false);
            add->setFixedSize(ButtonWidth, ButtonHeight);
        }
        // Tighter margins: 1 above and 1 below plus the 55-pixel Add button make the 57 that
        // resizeLoanFrame adds.
        layout->setContentsMargins(4, 1, 4, 1);
        resizeLoanFrame(g);
        break;
    case GroupTag::Extra:
        addSectionButton(g, A::Notes, s.showNotes);
        addSectionButton(g, A::Passwords, s.showPasswords);
        break;
    default:
        break;
    }

    // The section a run starts with shows as pressed in its group.
    if (g.tag != GroupTag::Loans) {
        for (auto it = g.buttons.cbegin(); it != g.buttons.cend(); ++it) {
            // A button hidden by a switch stays unpressed even when its command leads to the start
            // frame.
            if (MainActions::frameOf(it.key()) == s.initFrame && !it.value()->isHidden())
                it.value()->setChecked(true);
        }
    }
}

QToolButton* SectionBar::addSectionButton(Group& g, MainAction command, bool visible)
{
    QAction* action = actions_[command];
    auto* b = new QToolButton(g.frame);
    // The action's object name minus its first character, after "b": an action named "aNotes"
    // gives "bNotes".
    b->setObjectName(QStringLiteral("b") + action->objectName().mid(1));
    b->setText(fitted(buttonCaption(action->text()), b->fontMetrics(), ButtonWidth - 8));
    b->setToolTip(action->toolTip());
    b->setIcon(style()->standardIcon(iconOf(command)));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(ButtonWidth, SectionButtonHeight);
    b->setCheckable(true);
    b->setAutoRaise(true);
    // The enabled state is copied now and kept in step by the connection below.
    b->setEnabled(action->isEnabled());
    b->setVisible(visible);
    connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
    // The click triggers the action after the radio set has already moved the pressed mark to this
    // button.
    connect(b, &QToolButton::clicked, action, [action] { action->trigger(); });
    g.radio->addButton(b);
    g.frame->layout()->addWidget(b);
    g.buttons.insert(command, b);
    return b;
}

QToolButton* SectionBar::addLoanButton(Group& g, const LoanEntry& loan, int insertAt)
{
    auto* b = new QToolButton(g.frame);
    b->setObjectName(QStringLiteral("bLoan%1").arg(loan.id));
    // The id is kept as a property, the only link from a button back to its loan for updateLoan,
    // removeLoan, pressedLoan and pressLoan.
    b->setProperty("loanId", loan.id);
    b->setText(loan.name);
    b->setToolTip(loan.name);
    QFont font = b->font();
    font.setBold(true);
    font.setPointSize(10);
    b->setFont(font);
    b->setIcon(loanIcon(loan.order));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(ButtonWidth, ButtonHeight);
    b->setCheckable(true);
    b->setAutoRaise(true);
    const Settings& s = Settings::instance();
    // Pressed only when the run starts in the loans section and this loan is the current mortgage.
    b->setChecked(loan.id == s.currentMortgage && s.initFrame == FrameId::Mortgages);
    const int id = loan.id;
    // Loan buttons do not go through an action; they emit the id captured when the button was
    // made.
    connect(b, &QToolButton::clicked, this, [this, id] { emit loanChosen(id); });
    g.radio->addButton(b);
    auto* layout = static_cast<QVBoxLayout*>(g.frame->layout());
    // A negative index appends. Callers that pass the number of loan buttons place the new one
    // just before the Add button: with two loans it goes at index 2, above Add.
    layout->insertWidget(insertAt < 0 ? layout->count() : insertAt, b);
    g.loanButtons.append(b);
    return b;
}

void SectionBar::resizeLoanFrame(Group& g)
{
    // One button height per loan plus 57 for the Add button and margins: two loans give 2 * 55 +
    // 57 = 167.
    g.frame->setFixedHeight(int(g.loanButtons.size()) * ButtonHeight + 57);
}

QAbstractButton* SectionBar::button(MainAction command) const
{
    for (const Group& g : groups_) {
        // Only groups whose frame was made have entries, so this is nullptr for a group never
        // opened.
        if (QToolButton* b = g.buttons.value(command))
            return b;
    }
    return nullptr;
}

void SectionBar::pressButton(MainAction command)
{
    // Mortgage has no entry in any group's buttons; it stands for the loan buttons.
    if (command == MainAction::Mortgage) {
        const Group* g = group(GroupTag::Loans);
        // Presses the first loan; with no loan buttons nothing changes.
        if (g && !g->loanButtons.isEmpty() && !g->loanButtons.first()->isChecked())
            g->loanButtons.first()->setChecked(true);
        return;
    }
    if (QAbstractButton* b = button(command))
        b->setChecked(true);
}

void SectionBar::setLoans(const QList<LoanEntry>& loans)
{
    loans_ = loans;
    // Without a frame only the list is stored; createButtonFrame builds the buttons from it later.
    if (Group* g = group(GroupTag::Loans); g && g->frame) {
        // Old buttons are deleted at once; a destroyed button leaves its QButtonGroup and layout.
        qDeleteAll(g->loanButtons);
        g->loanButtons.clear();
        for (const LoanEntry& loan : loans_)
            addLoanButton(*g, loan, int(g->loanButtons.size()));
        resizeLoanFrame(*g);
    }
}

void SectionBar::addLoan(const LoanEntry& loan)
{
    loans_.append(loan);
    if (Group* g = group(GroupTag::Loans); g && g->frame) {
        // Inserted after the last loan button, just above Add.
        addLoanButton(*g, loan, int(g->loanButtons.size()));
        resizeLoanFrame(*g);
    }
}

void SectionBar::updateLoan(const LoanEntry& loan)
{
    // Every entry with that id is replaced, even when no button exists yet.
    for (LoanEntry& entry : loans_)
        if (entry.id == loan.id)
            entry = loan;
    for (QAbstractButton* b : loanButtons()) {
        if (b->property("loanId").toInt() != loan.id)
            continue;
        b->setText(loan.name);
        b->setToolTip(loan.name);
        b->setIcon(loanIcon(loan.order));
    }
}

void SectionBar::removeLoan(int loanId)
{
    loans_.removeIf([loanId](const LoanEntry& entry) { return entry.id == loanId; });
    Group* g = group(GroupTag::Loans);
    if (!g || !g->frame)
        return;
    // Only the first matching button is removed, and the loop stops right after changing the list
    // it walks.
    for (QToolButton* b : g->loanButtons) {
        if (b->property("loanId").toInt() != loanId)
            continue;
        g->loanButtons.removeOne(b);
        g->radio->removeButton(b);
        // Hidden at once so the layout frees its place now; the deletion waits for the event loop.
        b->hide();
        b->deleteLater();
        break;
    }
    // The height is recomputed even when no button matched.
    resizeLoanFrame(*g);
}

QList<QAbstractButton*> SectionBar::loanButtons() const
{
    QList<QAbstractButton*> list;
    if (const Group* g = group(GroupTag::Loans))
        for (QToolButton* b : g->loanButtons)
            list.append(b);
    return list;
}

int SectionBar::pressedLoan() const
{
    // The exclusive radio set lets at most one loan button be checked; the first found is
    // returned.
    for (QAbstractButton* b : loanButtons()) {
        if (b->isChecked())
            return b->property("loanId").toInt();
    }
    return 0;
}

void SectionBar::pressLoan(int loanId)
{
    // An unknown id presses nothing.
    for (QAbstractButton* b : loanButtons()) {
        if (b->property("loanId").toInt() == loanId)
            b->setChecked(true);
    }
}

void SectionBar::rebuild()
{
    for (Group& g : groups_) {
        if (!g.frame)
            continue;
        // Frames are hidden now and deleted later; the pointers are cleared at once so no call
        // reaches the doomed buttons. The radio set is a child of the frame and goes with it.
        g.frame->hide();
        g.frame->deleteLater();
        g.frame = nullptr;
        g.radio = nullptr;
        g.buttons.clear();
        g.loanButtons.clear();
    }
    // Only the open group is rebuilt now; the others wait for their next openGroup. loans_ is
    // untouched, so the Loans group gets its buttons back.
    if (Group* g = group(opened_))
        createButtonFrame(*g);
    updateHeaders();
}
