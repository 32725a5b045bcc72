/*
 * Reads one scenario of a loan's payment schedule as two datasets: payment rows (positive MPPN)
 * and summary rows (negative MPPN, each labelled by a TITLES row). open builds and opens both, and
 * they stay readable until close or the next open. The datasets are parented to the module but
 * deleted here, and they are held in QPointers, so a dataset the module has already destroyed
 * reads as null. totals, summaryText, paidOff and rowForPeriod only read rows already fetched;
 * refresh and refreshTimeRemaining fetch them again.
 */
#include "loans/LoanSchedule.h"

#include "shell/NumberFormats.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"

#include <QLocale>
#include <QStringList>

namespace {

const QString MPFY = QStringLiteral("MPFY");
const QString MPYPN = QStringLiteral("MPYPN");
const QString MPDATE = QStringLiteral("MPDATE");
const QString MPINTPAY = QStringLiteral("MPINTPAY");
const QString MPPRIPAY = QStringLiteral("MPPRIPAY");

} // namespace

// Each non-zero part adds one phrase. For example, (2, 3, 10) gives "2 years, 3 months and 10
// days", (2, 0, 4) gives "2 years and 4 days", and (0, 5, 0) gives "5 months".
QString LoanDurationText(int years, int months, int days)
{
    QStringList parts;
    if (years != 0)
        parts << QStringLiteral("%1 years").arg(years);
    if (months != 0)
        parts << QStringLiteral("%1 months").arg(months);
    if (days != 0)
        parts << QStringLiteral("%1 days").arg(days);
    if (parts.isEmpty())
        return QStringLiteral("0");
    if (parts.size() == 1)
        return parts.first();
    // The last part is taken off so that only the earlier parts are joined by commas, and the last
    // one follows " and ".
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

LoanSchedule::LoanSchedule(int scenario, QObject* parent) : QObject(parent), scenario_(scenario) {}

LoanSchedule::~LoanSchedule()
{
    close();
}

void LoanSchedule::open(Tdm& module, int loanId)
{
    // Closing first deletes the datasets of a previous open, so calling open again with another
    // loan does not leave the old ones behind.
    close();
    module_ = &module;
    loanId_ = loanId;
    auto* payments = new Dataset(module.trRead(), module.trWrite(), &module);
    payments->setObjectName(QStringLiteral("qMortgagePayments%1").arg(scenario_));
    // Only rows with a positive period number are payments. The amounts are cast to two decimals,
    // so every value totals() reads is a whole number of cents.
    payments->setSelectSql(QStringLiteral(
        "SELECT MPPN, MPFY, MPYPN, MPDATE, CAST(MPINTPAY AS NUMERIC(18, 2)) AS MPINTPAY, "
        "CAST(MPPRIPAY AS NUMERIC(18, 2)) AS MPPRIPAY, CAST(MPBALANCE AS NUMERIC(18, 2)) AS MPBALANCE\n"
        "FROM MORTGAGE_PAYMENTS WHERE MPID = :LOAN_ID AND MPSC = :SC AND MPPN > 0\n"
        "ORDER BY MPPN"));
    payments->setParam(QStringLiteral("LOAN_ID"), loanId);
    payments->setParam(QStringLiteral("SC"), scenario_);
    payments->setKeyFields({QStringLiteral("MPPN")});
    payments->open();
    // One display format, taken from the mortgage rounding setting, is shared by the three amount
    // columns.
    const QString amounts = NumberFormats::amountDisplay(Settings::instance().roundAmountsMortgage);
    struct Title
    {
        const char* field;
        const char* label;
    };
    for (const Title& t : {Title{"MPPN", "Loan Period"}, Title{"MPFY", "Year"}, Title{"MPYPN", "Month"},
                           Title{"MPDATE", "Date"}, Title{"MPINTPAY", "Interest"}, Title{"MPPRIPAY", "Principal"},
                           Title{"MPBALANCE", "Remaining Balance"}})
        payments->field(QString::fromLatin1(t.field)).displayLabel = QString::fromUtf8(t.label);
    for (const char* amount : {"MPINTPAY", "MPPRIPAY", "MPBALANCE"})
        payments->field(QString::fromLatin1(amount)).displayFormat = amounts;
    payments_ = payments;

    auto* summary = new Dataset(module.trRead(), module.trWrite(), &module);
    summary->setObjectName(QStringLiteral("qMPaymentSummary%1").arg(scenario_));
    summary->setTag(50 + scenario_);
    // Summary rows are stored with negative period numbers and joined to TITLES rows of type 'MS'
    // with the same id. In these rows MPBALANCE holds a day count, read as MPDAYS. Sorting by TIID
    // descending puts -1 first.
    summary->setSelectSql(QStringLiteral(
        "SELECT t.TIID, t.TIDSC30, t.TIDSC60, t.TICID, p.MPDATE, p.MPFY, p.MPYPN, CAST(p.MPBALANCE AS INTEGER) AS MPDAYS\n"
        "FROM MORTGAGE_PAYMENTS p JOIN TITLES t ON t.TITYPE = 'MS' AND t.TIID = p.MPPN\n"
        "WHERE p.MPID = :LOAN_ID AND p.MPSC = :SC AND p.MPPN < 0\n"
        "ORDER BY t.TIID DESC"));
    summary->setParam(QStringLiteral("LOAN_ID"), loanId);
    summary->setParam(QStringLiteral("SC"), scenario_);
    summary->open();
    summary_ = summary;
}

void LoanSchedule::close()
{
    // Both pointers go through the same steps. A pointer whose dataset was already deleted is
    // null, so it is only cleared.
    for (QPointer<Dataset>* set : {&payments_, &summary_}) {
        if (*set) {
            (*set)->close();
            delete set->data();
        }
        set->clear();
    }
}

bool LoanSchedule::isOpen() const
{
    return payments_ && payments_->isActive();
}

void LoanSchedule::refresh()
{
    if (!isOpen())
        return;
    payments_->refresh();
    summary_->refresh();
}

void LoanSchedule::refreshTimeRemaining(const QDate& today)
{
    // This needs a prior open, which sets the module and the loan id.
    if (!module_ || loanId_ == 0)
        return;
    module_->executeProcedure(QStringLiteral("RECALCULATE_MORTGAGE_TERM"),
                              {{QStringLiteral("PDATESTART"), today}, {QStringLiteral("PUPDATEMPID"), loanId_},
                               {QStringLiteral("PUPDATEMPSC"), scenario_}, {QStringLiteral("PUPDATEMPPN"), -3}},
                              {QStringLiteral("PDATESTART"), QStringLiteral("PUPDATEMPID"),
                               QStringLiteral("PUPDATEMPSC"), QStringLiteral("PUPDATEMPPN")});
    // Only the summary is read again, because the procedure's target is summary row -3 and the
    // payment rows are left unchanged.
    if (summary_ && summary_->isActive())
        summary_->refresh();
}

LoanSchedule::Totals LoanSchedule::totals() const
{
    Totals out;
    if (!isOpen())
        return out;
    const int interest = payments_->fieldIndex(MPINTPAY), principal = payments_->fieldIndex(MPPRIPAY);
    // Summed in cents: the rows are cents, and the totals must agree with them exactly.
    qint64 i = 0, p = 0;
    // For example, adding three interest rows of 0.10 as doubles gives 0.30000000000000004, while
    // adding them as cents gives 30, which becomes 0.3.
    for (int row = 0; row < payments_->rowCount(); ++row) {
        i += qRound64(payments_->valueAt(row, interest).toDouble() * 100);
        p += qRound64(payments_->valueAt(row, principal).toDouble() * 100);
    }
    out.interest = i / 100.0;
    out.principal = p / 100.0;
    out.payments = payments_->rowCount();
    return out;
}

QString LoanSchedule::summaryText(int row) const
{
    if (!summary_ || row < 0 || row >= summary_->rowCount())
        return {};
    const auto at = [&](const char* field) { return summary_->valueAt(row, summary_->fieldIndex(QString::fromLatin1(field))); };
    const QVariant date = at("MPDATE");
    // Row -1 holds a date, shown in the system locale's short format. Every other row is a
    // duration, with MPFY as years, MPYPN as months and MPDAYS as days.
    if (at("TIID").toInt() == -1)
        return date.isNull() ? QString() : QLocale::system().toString(date.toDate(), QLocale::ShortFormat);
    if (at("MPFY").isNull() && at("MPYPN").isNull() && at("MPDAYS").isNull())
        return {};
    return LoanDurationText(at("MPFY").toInt(), at("MPYPN").toInt(), at("MPDAYS").toInt());
}

bool LoanSchedule::paidOff() const
{
    if (!summary_)
        return false;
    // "0" is what LoanDurationText returns when all three parts are zero, so a zero time remaining
    // means the loan is paid off.
    const int row = summary_->findRow({QStringLiteral("TIID")}, {-3});
    return row >= 0 && summaryText(row) == QLatin1String("0");
}

int LoanSchedule::findPeriod(int year, int month) const
{
    return payments_->findRow({MPFY, MPYPN}, {year, month});
}

int LoanSchedule::rowForPeriod(int year, int month, const QDate& today) const
{
    if (!isOpen())
        return -1;
    if (const int row = findPeriod(year, month); row >= 0)
        return row;
    // For month 12 of year Y, the next month is January of Y+1, so the third lookup repeats the
    // second one.
    const QDate next = QDate(year, month, 1).addMonths(1);
    if (const int row = findPeriod(next.year(), next.month()); row >= 0)
        return row;
    if (const int row = findPeriod(year + 1, 1); row >= 0)
        return row;
    return findPeriod(today.year(), today.month());
}
