/*
 * Defines the tip-of-the-day panels and the factory that creates them. TTipTemplateFrame builds
 * the shared look: a fixed-size lowered white panel with the style's information icon on the left
 * and a word-wrapped plain-text label. A local macro expands into one constructor per tip class;
 * each constructor passes that tip's fixed text to the base and renames the object after its
 * class. createTipFrame maps the sequence numbers 1 to 15 onto those classes, and this mapping is
 * the only place that sets the order in which the dialog pages through the tips.
 */
#include "shell/ui/about/TipFrames.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

// The panel has a fixed size and does not grow with its text, so each tip must fit inside it once
// word-wrapped.
TTipTemplateFrame::TTipTemplateFrame(const QString& text, QWidget* parent)
    : QFrame(parent)
{
    // This base name only lasts until a derived constructor runs, because every tip class set up
    // by the macro below renames the object after itself.
    setObjectName(QStringLiteral("s1"));
    setFixedSize(Width, Height);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // Auto-fill plus the palette give every tip the same white panel and dark text whatever
    // palette the style or the parent dialog uses.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, QColor(0x1E1E1E));
    setPalette(pal);

    // The icon keeps its natural width and the label takes the stretch, so wrapped lines use all
    // the width left beside the icon.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image2"));
    // The icon comes from the current style's standard information icon at 32 × 32 px, not from a
    // resource file.
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(icon, 0, Qt::AlignTop);
    // The label is the only child that keeps a pointer, since text() reads it back.
    sLabel1_ = new QLabel(text, this);
    sLabel1_->setObjectName(QStringLiteral("sLabel1"));
    // Plain text means the tip strings are never read as markup; a "\n\n" in a string shows as a
    // blank line between paragraphs and a single "\n" starts the next bullet or numbered step.
    sLabel1_->setTextFormat(Qt::PlainText);
    sLabel1_->setWordWrap(true);
    sLabel1_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(sLabel1_, 1);
}

// Returns the label's current text, which is the string the constructor received.
QString TTipTemplateFrame::text() const
{
    return sLabel1_->text();
}

// Each expansion defines Name's constructor; #Name turns the class name into a string, so
// TTip01DemoFrame gets the object name "TTip01DemoFrame". The macro is undefined after the last
// tip so it cannot leak into other code.
#define TALLICOR_TIP_TEXT(Name, Text)                                                              \
    Name::Name(QWidget* parent)                                                                    \
        : TTipTemplateFrame(QStringLiteral(Text), parent)                                          \
    {                                                                                              \
        setObjectName(QStringLiteral(#Name));                                                      \
    }

TALLICOR_TIP_TEXT(TTip01DemoFrame,
    "At any time you can switch to Demo database. Choose File > Open Demo Database to look around "
    "a household with sample accounts, budgets and a year of transactions. Nothing you do there "
    "touches your own data.\n\n"
    "The window caption ends with \"Demo Data\" while the demo is open. Choose File > Close Demo "
    "Database to return to your own database.")

TALLICOR_TIP_TEXT(TTip07TransactionTypesFrame,
    "Tallicor supports 3 main transaction types:\n"
    "\u2022 Income: money coming in, such as salary, interest or gifts.\n"
    "\u2022 Expense: money going out, such as groceries, bills or fees.\n"
    "\u2022 Transfer: money moving between your own accounts, such as a card payment or a cash "
    "withdrawal.\n\n"
    "Four additional types cover special needs: Savings, Investment, Reimbursable and Special "
    "Project. Investment, Reimbursable and Special Project appear in the Type list only after you "
    "switch them on in File > Options.")

TALLICOR_TIP_TEXT(TTip08TransactionSidesFrame,
    "Each account has two amount columns. The left column records money that increases the "
    "account's balance, the right column money that decreases it.\n\n"
    "Amounts are always positive: a paycheck goes into the left column of your checking account, "
    "a grocery bill into its right column, and a store refund is an expense in the left column.\n\n"
    "A transfer fills two accounts: the right column of the account the money leaves and the left "
    "column of the account it reaches.")

TALLICOR_TIP_TEXT(TTip05RecurringFrame,
    "Transactions that occur regularly: every month or every week like bills, rent, salary or loan "
    "payments, need to be typed only once. Enter them in Setup > Scheduled Transactions with their "
    "amount and how often they repeat.\n\n"
    "Tallicor adds each occurrence when it falls due and shows the coming ones as forecasts below "
    "the register, so you can see where your balances are heading weeks ahead.")

TALLICOR_TIP_TEXT(TTip02ImportFrame,
    "Bank Statements can be imported. Save the statement from your bank's web site as a comma- or "
    "tab-delimited file, then:\n"
    "1. Open Transactions > Statement Import.\n"
    "2. Choose the account the statement belongs to.\n"
    "3. Choose the statement file.\n"
    "4. Say once which statement column holds the date, the amount and the description.\n"
    "5. Check the proposed transactions on the right: untick lines you do not want, pick types "
    "and budget categories.\n"
    "6. Press Import.")

TALLICOR_TIP_TEXT(TTip11ImportPasteFrame,
    "To import existing spreadsheet into Tallicor follow these steps:\n"
    "1. In the spreadsheet, put the columns in the order of the Transactions grid: date, type, "
    "budget category, place, purpose, comment, then the amount columns of the account.\n"
    "2. Select the rows and copy them with Ctrl+C.\n"
    "3. In the Transactions section click the Date cell of the empty row at the end.\n"
    "4. Paste with Ctrl+V. Every pasted row is stored as a transaction; check the balances "
    "afterwards.")

TALLICOR_TIP_TEXT(TTip13StatementMappingFrame,
    "When importing bank statements... remember that every bank lays out its columns in its own "
    "way. The first time you import a statement for an account, tell Tallicor in the Target Column "
    "list what each statement column means: Amount, Date, Budget, Place, Category, Comment, one of "
    "the Multi-column priorities, or Don't Import.\n\n"
    "The mapping is kept with the account, so the next statement from the same bank needs no "
    "set-up at all.")

TALLICOR_TIP_TEXT(TTip14StatementSmartFrame,
    "Multi-column mapping allows mapping bank statement value to budget categories automatically. "
    "Mark the statement columns that describe the vendor, for example Description and Memo, as "
    "Multi-column Priority 1, 2 and 3.\n\n"
    "When you give an imported line a type and categories, Tallicor learns them for that vendor "
    "text and fills the same values in on every later statement line that carries it.")

TALLICOR_TIP_TEXT(TTip06ReimbursementsFrame1,
    "Reimbursable expenses can be tracked separately from your regular expenses. Business trips or "
    "purchases made for someone else do not belong in your household budget.\n\n"
    "Record them with the Reimbursable type: they stay out of your budget figures, and the "
    "reimbursements balance shows how much you are still owed. Record the money that comes back "
    "with the same type. Switch the type on in File > Options.")

TALLICOR_TIP_TEXT(TTip10SavingsFrame,
    "Savings transaction type is used for things like mortgage payments, contributions to a "
    "retirement plan or money put aside in a savings account: money that leaves your spending but "
    "still belongs to you.\n\n"
    "Example: your monthly mortgage payment is 1,500, of which 400 repays the principal. Enter "
    "1,100 as an Expense for the interest and 400 as Savings. The dashboards then count 400 as "
    "saved that month instead of treating the whole payment as spent.")

TALLICOR_TIP_TEXT(TTip12SpecialProjectsFrame,
    "'Special' transactions act just like reimbursement type. Use them for one-off projects with a "
    "budget of their own: a kitchen renovation, a wedding, a long journey.\n\n"
    "Special-project spending stays out of your monthly budget figures, and the special projects "
    "balance shows what the project has cost so far. Switch the type on in File > Options.")

TALLICOR_TIP_TEXT(TTip03ExportFrame,
    "You can export transactions to Excel. Select cells or rows in any grid, press Ctrl+C and paste "
    "them into a spreadsheet.\n\n"
    "To save a whole grid, press Export to Excel at the top right of the section: Tallicor writes a "
    "workbook into your Documents folder and opens it. The Export command of the Transactions "
    "section also saves the selection as CSV, HTML, text or RTF.")

TALLICOR_TIP_TEXT(TTip04EncryptionFrame,
    "You can protect your Tallicor database with a password:\n"
    "1. Open File > Options and find Password protection.\n"
    "2. Tick it and type the new password twice.\n"
    "3. Close Tallicor: the database is stored encrypted, and the password is asked at every "
    "start.\n\n"
    "The same password opens the Password Vault. Keep it safe: without it the data cannot be "
    "recovered.")

TALLICOR_TIP_TEXT(TTip09CreditCardFrame,
    "Credit card transactions are recorded as of the actual purchase date, not the statement date, "
    "so each purchase counts in the month you spent the money. Enter every purchase as an expense "
    "of the card account.\n\n"
    "When you pay the card bill, record a Transfer from your checking account to the card: the "
    "payment only moves money between your own accounts and is not counted as spending twice.")

TALLICOR_TIP_TEXT(TTip15CopyTransactionFrame,
    "Copying transactions:\n"
    "1. In the Transactions grid select the rows you want to repeat.\n"
    "2. Press Ctrl+C.\n"
    "3. Click the empty row at the end of the grid.\n"
    "4. Press Ctrl+V.\n\n"
    "The copies are stored at once; change their dates and amounts where they differ. The same "
    "works between Tallicor and a spreadsheet in both directions.")

#undef TALLICOR_TIP_TEXT

TTipTemplateFrame* createTipFrame(int number, QWidget* parent)
{
    // Every case returns a new frame that parent owns through Qt's parent-child ownership; the
    // caller still has to check for nullptr, which comes back for 0, negative numbers and anything
    // above 15. The 15 cases match TipCount.
    switch (number) {
    // The number inside a class name is not its place in the sequence: 1 is TTip01DemoFrame, but 2
    // is TTip07TransactionTypesFrame and 5 is TTip02ImportFrame.
    case 1: return new TTip01DemoFrame(parent);
    case 2: return new TTip07TransactionTypesFrame(parent);
    case 3: return new TTip08TransactionSidesFrame(parent);
    case 4: return new TTip05RecurringFrame(parent);
    case 5: return new TTip02ImportFrame(parent);
    case 6: return new TTip11ImportPasteFrame(parent);
    case 7: return new TTip13StatementMappingFrame(parent);
    case 8: return new TTip14StatementSmartFrame(parent);
    case 9: return new TTip06ReimbursementsFrame1(parent);
    case 10: return new TTip10SavingsFrame(parent);
    case 11: return new TTip12SpecialProjectsFrame(parent);
    case 12: return new TTip03ExportFrame(parent);
    case 13: return new TTip04EncryptionFrame(parent);
    case 14: return new TTip09CreditCardFrame(parent);
    case 15: return new TTip15CopyTransactionFrame(parent);
    // Returning nullptr here lets the caller leave the tip area empty for a stored number that
    // falls outside the range.
    default: return nullptr;
    }
}
