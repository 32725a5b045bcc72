/*
 * Edits the term lines of one loan through a single dataset with its own select, refresh, insert,
 * update and delete SQL. bindRules hooks the dataset's record callbacks. A field edit passes
 * through fieldChanged to the payment suggestion, the amortization copy or the line-type rules. A
 * post first runs applyDefaults, and every post (and each delete, when the dataset commits on its
 * own) runs RECALCULATE_MORTGAGE through recalculate. recalculate marks the schedules stale and
 * emits schedulesChanged. open must come first, since the rules read module_, loanId_ and
 * loanType_. The recomputing_ flag stops field changes made by suggestPayment from re-entering the
 * rules.
 */
#include "loans/LoanTerms.h"

#include "loans/LoanPayment.h"
#include "shell/FlagScope.h"
#include "shell/NumberFormats.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/RowDeletion.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace LoanCodes;

namespace {

const QString MTID = QStringLiteral("MTID");
const QString MTLNID = QStringLiteral("MTLNID");
const QString MTLNTYPE = QStringLiteral("MTLNTYPE");
const QString MTDATE = QStringLiteral("MTDATE");
const QString MTBALANCE = QStringLiteral("MTBALANCE");
const QString MTBALANCEEND = QStringLiteral("MTBALANCEEND");
const QString MTPF = QStringLiteral("MTPF");
const QString MTRATE = QStringLiteral("MTRATE");
const QString MTTERMY = QStringLiteral("MTTERMY");
const QString MTTERMM = QStringLiteral("MTTERMM");
const QString MTAMY = QStringLiteral("MTAMY");
const QString MTAMM = QStringLiteral("MTAMM");
const QString MTTOTALPAY = QStringLiteral("MTTOTALPAY");
const QString MTTAXINCL = QStringLiteral("MTTAXINCL");
const QString MTTAXPAY = QStringLiteral("MTTAXPAY");
const QString MTTOTALPAYNOTAX = QStringLiteral("MTTOTALPAYNOTAX");
const QString MTACTIVE = QStringLiteral("MTACTIVE");
const QString MTCOMPOUNDED = QStringLiteral("MTCOMPOUNDED");

// MTTOTALPAYNOTAX is selected as a typed NULL so that the grid has a column for it. Its value is
// computed by paymentWithoutTax, not read from the table.
const char* const Columns =
    "MTID, MTLNID, MTLNTYPE, MTDATE, MTBALANCE, MTBALANCEEND, MTPF, MTRATE, MTTERMY, MTTERMM, MTAMY, MTAMM, "
    "MTTOTALPAY, MTTAXINCL, MTTAXPAY, CAST(NULL AS NUMERIC(18, 2)) AS MTTOTALPAYNOTAX, MTACTIVE, MTCOMPOUNDED";

// Field names are compared without regard to case.
bool is(const QString& field, const QString& name)
{
    return field.compare(name, Qt::CaseInsensitive) == 0;
}

// A missing value (an invalid QVariant, such as a column absent from selectOne's map) is treated
// the same as SQL NULL.
bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

LoanTerms::LoanTerms(QObject* parent) : QObject(parent) {}

LoanTerms::~LoanTerms()
{
    close();
}

void LoanTerms::open(Tdm& module, int loanId, int loanType)
{
    close();
    module_ = &module;
    loanId_ = loanId;
    loanType_ = loanType;
    auto* set = new Dataset(module.trRead(), module.trWrite(), &module);
    set->setObjectName(QStringLiteral("qMortgageTerms"));
    set->setTag(120);
    set->setSelectSql(QStringLiteral("SELECT %1 FROM MORTGAGE_TERMS\nWHERE MTID = :LOAN_ID\nORDER BY MTDATE, MTLNID")
                          .arg(QLatin1String(Columns)));
    // After a post, the saved line is read back by its two-part key. This picks up values the
    // database filled in, such as MTLNID.
    set->setRefreshSql(QStringLiteral("SELECT %1 FROM MORTGAGE_TERMS WHERE MTID = :MTID AND MTLNID = :MTLNID")
                           .arg(QLatin1String(Columns)));
    // MTLNID is not inserted. The database assigns it and returns it. A null MTTAXINCL is stored
    // as 0.
    set->setInsertSql(QStringLiteral(
        "INSERT INTO MORTGAGE_TERMS (MTID, MTLNTYPE, MTDATE, MTBALANCE, MTBALANCEEND, MTPF, MTRATE, MTTERMY, MTTERMM, "
        "MTAMY, MTAMM, MTTOTALPAY, MTTAXINCL, MTTAXPAY, MTACTIVE, MTCOMPOUNDED) VALUES (:MTID, :MTLNTYPE, :MTDATE, "
        ":MTBALANCE, :MTBALANCEEND, :MTPF, :MTRATE, :MTTERMY, :MTTERMM, :MTAMY, :MTAMM, :MTTOTALPAY, "
        "COALESCE(:MTTAXINCL, 0), :MTTAXPAY, :MTACTIVE, :MTCOMPOUNDED) RETURNING MTLNID"));
    // The update is keyed on the OLD_ values of the key, so the original row is found even if a
    // key field was edited.
    set->setUpdateSql(QStringLiteral(
        "UPDATE MORTGAGE_TERMS SET MTLNTYPE = :MTLNTYPE, MTDATE = :MTDATE, MTBALANCE = :MTBALANCE, "
        "MTBALANCEEND = :MTBALANCEEND, MTPF = :MTPF, MTRATE = :MTRATE, MTTERMY = :MTTERMY, MTTERMM = :MTTERMM, "
        "MTAMY = :MTAMY, MTAMM = :MTAMM, MTTOTALPAY = :MTTOTALPAY, MTTAXINCL = COALESCE(:MTTAXINCL, 0), "
        "MTTAXPAY = :MTTAXPAY, MTACTIVE = :MTACTIVE, MTCOMPOUNDED = :MTCOMPOUNDED "
        "WHERE MTID = :OLD_MTID AND MTLNID = :OLD_MTLNID"));
    set->setDeleteSql(QStringLiteral("DELETE FROM MORTGAGE_TERMS WHERE MTID = :OLD_MTID AND MTLNID = :OLD_MTLNID"));
    set->setParam(QStringLiteral("LOAN_ID"), loanId);
    set->setKeyFields({MTID, MTLNID});
    dataset_ = set;
    // The rules are bound before the dataset opens, so its callbacks are already in place for its
    // first records.
    bindRules();
    set->open();

    const int rounding = Settings::instance().roundAmountsMortgage;
    for (const QString& hidden : {MTID, MTLNID})
        set->field(hidden).visible = false;
    struct Title
    {
        const QString& field;
        const char* label;
    };
    for (const Title& t : {Title{MTLNTYPE, "Line Type"}, Title{MTDATE, "Start Date"}, Title{MTBALANCE, "Loan Amount"},
                           Title{MTBALANCEEND, "Residual Value"}, Title{MTPF, "Payment Frequency"},
                           Title{MTRATE, "Interest Rate"}, Title{MTTERMY, "Term Years"}, Title{MTTERMM, "Term Months"},
                           Title{MTAMY, "Amortization Years"}, Title{MTAMM, "Amortization Months"},
                           Title{MTTOTALPAY, "Payment Amount"}, Title{MTTAXINCL, "Property Tax Included"},
                           Title{MTTAXPAY, "Tax Amount Included in Payment"},
                           Title{MTTOTALPAYNOTAX, "Payment without Property Tax"}, Title{MTACTIVE, "Active"},
                           Title{MTCOMPOUNDED, "Interest Compounded"}})
        set->field(t.field).displayLabel = QString::fromUtf8(t.label);
    for (const QString& amount : {MTBALANCE, MTBALANCEEND, MTTOTALPAY, MTTAXPAY, MTTOTALPAYNOTAX}) {
        set->field(amount).displayFormat = NumberFormats::amountDisplay(rounding);
        set->field(amount).editFormat = NumberFormats::amountEdit(rounding);
    }
    // This column is computed, so it is read-only.
    set->field(MTTOTALPAYNOTAX).readOnly = true;
}

void LoanTerms::close()
{
    if (dataset_) {
        dataset_->close();
        delete dataset_.data();
    }
    dataset_.clear();
}

bool LoanTerms::isOpen() const
{
    return dataset_ && dataset_->isActive();
}

void LoanTerms::setLoanType(int loanType)
{
    loanType_ = loanType;
}

QStringList LoanTerms::shownFields(int loanType)
{
    const bool residual = loanType == AutoLoan || loanType == OtherLoan;
    const bool amortization = loanType == Mortgage || loanType == OtherLoan;
    const bool tax = loanType == Mortgage;
    QStringList out{MTLNTYPE, MTACTIVE, MTDATE, MTBALANCE};
    if (residual)
        out << MTBALANCEEND;
    out << MTPF << MTCOMPOUNDED << MTRATE << MTTERMY << MTTERMM;
    if (amortization)
        out << MTAMY << MTAMM;
    out << MTTOTALPAY;
    if (tax)
        out << MTTAXINCL << MTTAXPAY << MTTOTALPAYNOTAX;
    return out;
}

bool LoanTerms::applies(int row, const QString& field) const
{
    // The loan-type checks come before the row check, so they hold even for an out-of-range row.
    // An out-of-range row gets true for every other field.
    if (is(field, MTTOTALPAYNOTAX))
        return false;
    if ((is(field, MTTAXINCL) || is(field, MTTAXPAY)) && loanType_ != Mortgage)
        return false;
    if (is(field, MTBALANCEEND) && loanType_ != AutoLoan)
        return false;
    if (!isOpen() || row < 0 || row >= dataset_->rowCount())
        return true;
    // On the row being edited, the line type is read from the edit buffer, so a line type that was
    // just changed takes effect before posting.
    const bool current = row == dataset_->currentRow() && dataset_->isEditing();
    const int type = (current ? dataset_->value(MTLNTYPE) : dataset_->valueAt(row, dataset_->fieldIndex(MTLNTYPE))).toInt();
    if (type == ExtraPayment) {
        for (const QString& notOnExtra : {MTBALANCE, MTBALANCEEND, MTPF, MTRATE, MTTERMY, MTTERMM, MTAMY, MTAMM,
                                          MTTAXINCL, MTTAXPAY, MTCOMPOUNDED})
            if (is(field, notOnExtra))
                return false;
    }
    // A renewal continues the balance the schedule has at its date; the database fills it in.
    if (type == Renewal && is(field, MTBALANCE))
        return false;
    return true;
}

std::optional<double> LoanTerms::paymentWithoutTax(int row) const
{
    if (!isOpen() || row < 0 || row >= dataset_->rowCount())
        return std::nullopt;
    // For example, a payment of 1500 with tax included and a tax of 200 gives 1300. If tax is not
    // included, or the tax is null, it gives 1500.
    const bool current = row == dataset_->currentRow() && dataset_->isEditing();
    auto at = [&](const QString& field) {
        return current ? dataset_->value(field) : dataset_->valueAt(row, dataset_->fieldIndex(field));
    };
    const QVariant pay = at(MTTOTALPAY);
    if (isNull(pay))
        return std::nullopt;
    const QVariant tax = at(MTTAXPAY);
    if (at(MTTAXINCL).toInt() != 0 && !isNull(tax))
        return pay.toDouble() - tax.toDouble();
    return pay.toDouble();
}

void LoanTerms::bindRules()
{
    Dataset* set = dataset_.data();
    // A new line gets its loan id here, which is why addLine does not set MTID.
    set->onNewRecord = [this](RecordSet& r) { r.setValue(MTID, loanId_); };
    set->onFieldChange = [this](RecordSet& r, const QString& field) { fieldChanged(r, field); };
    set->beforePost = [this](RecordSet& r) {
        // A new line nobody typed into is dropped without a word.
        if (r.state() == RecordSet::State::Insert && !r.modified()) {
            r.cancel();
            // The silent abort stops the post without a message. finishEditing catches it.
            throw SilentAbort();
        }
        applyDefaults(r);
    };
    set->afterPost = [this](RecordSet&) { afterWrite(); };
    set->afterDelete = [this](RecordSet&) {
        // When the dataset does not commit on its own, deleteRows calls recalculate itself after
        // the deletion.
        if (dataset_ && dataset_->autoCommit())
            afterWrite();
    };
}

void LoanTerms::fieldChanged(RecordSet& r, const QString& field)
{
    // The rules are skipped while a new record is being set up (for example, onNewRecord setting
    // MTID) and while suggestPayment is writing.
    if (r.inNewRecord() || recomputing_)
        return;
    if (is(field, MTLNTYPE)) {
        lineTypeChanged(r);
    } else if (is(field, MTDATE)) {
        if (r.value(MTLNTYPE).toInt() == Renewal)
            renewalDateChanged(r);
    } else if (is(field, MTTERMY) || is(field, MTTERMM)) {
        // The amortization follows the term where it is empty, and always on loans other than
        // mortgages (their amortization is the term).
        const QString& amortization = is(field, MTTERMY) ? MTAMY : MTAMM;
        // For example, typing 25 into Term Years on a mortgage with no amortization years sets
        // MTAMY to 25. On an auto loan, MTAMY follows the term on every change.
        if (r.isNull(amortization) || loanType_ != Mortgage)
            r.setValue(amortization, r.value(field));
    } else if (is(field, MTBALANCE) || is(field, MTBALANCEEND) || is(field, MTPF) || is(field, MTRATE) ||
               is(field, MTAMY) || is(field, MTAMM) || is(field, MTCOMPOUNDED)) {
        suggestPayment(r);
    }
}

void LoanTerms::suggestPayment(RecordSet& r)
{
    if (r.value(MTLNTYPE).toInt() == ExtraPayment)
        return;
    // A payment can be suggested only when at least one amortization part, plus the balance,
    // frequency and rate, are present.
    if (r.isNull(MTAMY) && r.isNull(MTAMM))
        return;
    if (r.isNull(MTBALANCE) || r.isNull(MTPF) || r.isNull(MTRATE))
        return;
    // recomputing_ is set for the rest of this method, so field changes raised while MTTOTALPAY is
    // written are ignored by fieldChanged.
    FlagScope guard(recomputing_);
    const bool residual = loanType_ == AutoLoan || loanType_ == OtherLoan;
    QString whyNot;
    const std::optional<double> payment =
        LoanPaymentAmount(r.value(MTPF).toInt(), r.value(MTCOMPOUNDED).toInt(), r.value(MTBALANCE).toDouble(),
                          r.value(MTRATE).toDouble(), r.value(MTAMY).toInt(), r.value(MTAMM).toInt(),
                          residual ? r.value(MTBALANCEEND).toDouble() : 0.0, &whyNot);
    if (payment) {
        // The payment is rounded to cents. For example, 1234.5678 becomes 123456.78, rounds to
        // 123457, and ends as 1234.57.
        r.setValue(MTTOTALPAY, std::round(*payment * 100) / 100);
    } else {
        // An impossible payment clears the amount rather than leaving a stale one, and the reason
        // goes to the status bar through notice.
        r.setValue(MTTOTALPAY, QVariant());
        emit notice(whyNot);
    }
}

void LoanTerms::lineTypeChanged(RecordSet& r)
{
    switch (r.value(MTLNTYPE).toInt()) {
    case FirstTerm:
        // The line being edited is excluded from the count, so only another active first term
        // makes this one inactive.
        if (activeFirstTermCount(r.value(MTLNID)) > 0)
            r.setValue(MTACTIVE, 0);
        break;
    case ExtraPayment:
        // Only non-null fields are cleared, so fields that are already empty raise no change
        // events.
        for (const QString& field : {MTBALANCE, MTBALANCEEND, MTPF, MTRATE, MTTERMY, MTTERMM, MTAMY, MTAMM, MTCOMPOUNDED})
            if (!r.isNull(field))
                r.setValue(field, QVariant());
        break;
    case Renewal: {
        // The schedules are regenerated first, so the prior balance reflects the lines as they are
        // now. The line is still being edited, so recalculate does not refresh the dataset here.
        recalculate(0);
        // A line not yet saved has no MTLNID, so 0 is passed, which means no line to exclude.
        const int line = r.isNull(MTLNID) ? 0 : r.value(MTLNID).toInt();
        const QVariant date = r.isNull(MTDATE) ? QVariant(QDate::currentDate()) : r.value(MTDATE);
        const PriorBalance prior = priorBalance(date, line);
        // Moving the line to the prior term's end asks for the balance there.
        if (!isNull(prior.dateEnd) && prior.dateEnd != r.value(MTDATE))
            r.setValue(MTDATE, prior.dateEnd);
        else if (prior.balance != 0)
            r.setValue(MTBALANCE, prior.balance);
        break;
    }
    default:
        break;
    }
}

void LoanTerms::renewalDateChanged(RecordSet& r)
{
    if (r.isNull(MTDATE))
        return;
    const PriorBalance prior = priorBalance(r.value(MTDATE), r.isNull(MTLNID) ? 0 : r.value(MTLNID).toInt());
    // A balance of 0, which is also what priorBalance returns without a module, leaves MTBALANCE
    // unchanged.
    if (prior.balance != 0)
        r.setValue(MTBALANCE, prior.balance);
}

void LoanTerms::applyDefaults(RecordSet& r)
{
    if (r.isNull(MTDATE))
        r.setValue(MTDATE, QDate::currentDate());
    // A line saved without a type becomes an extra payment.
    if (r.isNull(MTLNTYPE))
        r.setValue(MTLNTYPE, int(ExtraPayment));
    const int type = r.value(MTLNTYPE).toInt();
    // Only first terms and renewals get a default compounding and payment frequency. Extra
    // payments leave these fields empty.
    if (type == FirstTerm || type == Renewal) {
        if (r.isNull(MTCOMPOUNDED))
            r.setValue(MTCOMPOUNDED, int(CompoundedMonthly));
        if (r.isNull(MTPF))
            r.setValue(MTPF, int(Monthly));
    }
    if (r.isNull(MTACTIVE))
        r.setValue(MTACTIVE, 1);
    // One active first term per loan: another one is kept as the alternative schedule's term.
    if (type == FirstTerm && r.value(MTACTIVE).toInt() != 0 && activeFirstTermCount(r.value(MTLNID)) > 0)
        r.setValue(MTACTIVE, 0);
}

void LoanTerms::afterWrite()
{
    // Scenario 0 regenerates both schedules.
    recalculate(0);
}

int LoanTerms::activeFirstTermCount(const QVariant& exceptLine) const
{
    if (!module_)
        return 0;
    // The count covers lines with MTLNTYPE 1. A null MTACTIVE counts as active. A null exceptLine
    // is compared as 0.
    const QVariantMap row = module_->selectOne(
        QStringLiteral("SELECT COUNT(*) AS COUNTER FROM MORTGAGE_TERMS WHERE MTID = :id AND MTLNTYPE = 1 "
                       "AND COALESCE(MTACTIVE, 1) <> 0 AND MTLNID <> :ln"),
        {{QStringLiteral("id"), loanId_}, {QStringLiteral("ln"), isNull(exceptLine) ? 0 : exceptLine.toInt()}});
    return row.value(QStringLiteral("COUNTER")).toInt();
}

LoanTerms::PriorBalance LoanTerms::priorBalance(const QVariant& date, int line) const
{
    PriorBalance out;
    if (!module_)
        return out;
    const QVariantMap row = module_->selectOne(
        QStringLiteral("SELECT PRIORBALANCE, PRIORDATEEND FROM SELECT_MT_PRIOR_BALANCE(:id, :d, :ln)"),
        {{QStringLiteral("id"), loanId_}, {QStringLiteral("d"), date}, {QStringLiteral("ln"), line}});
    // Missing columns read as a balance of 0 and a null end date.
    out.balance = row.value(QStringLiteral("PRIORBALANCE")).toDouble();
    out.dateEnd = row.value(QStringLiteral("PRIORDATEEND"));
    return out;
}

void LoanTerms::recalculate(int scenario)
{
    Tdm* module = module_.data();
    if (!module || loanId_ == 0)
        return;
    module->executeProcedure(QStringLiteral("RECALCULATE_MORTGAGE"),
                             {{QStringLiteral("PMTID"), loanId_}, {QStringLiteral("PMPSC"), scenario},
                              {QStringLiteral("PLOANTYPE"), loanType_}},
                             {QStringLiteral("PMTID"), QStringLiteral("PMPSC"), QStringLiteral("PLOANTYPE")});
    scheduleStale_ = true;
    // Only scenario 2 leaves the net worth as it is.
    if (scenario == 0 || scenario == 1)
        ProcessState::instance().NetWorthStale = true;
    // Renewals show the balance they continue: read the lines again when nobody is typing.
    if (dataset_ && dataset_->isActive() && !dataset_->isEditing()) {
        // The current line's id is kept so that the cursor can return to the same line after the
        // refresh reorders or changes the rows.
        const QVariant line = dataset_->isEmpty() ? QVariant() : dataset_->value(MTLNID);
        dataset_->refresh();
        if (!isNull(line))
            dataset_->locate({MTLNID}, {line});
    }
    // The signal is emitted even when the lines were not read again because a line was being
    // edited.
    emit schedulesChanged(scenario);
}

void LoanTerms::addLine()
{
    if (!isOpen())
        return;
    dataset_->append();
}

int LoanTerms::deleteRows(QList<int> rows)
{
    Tdm* module = module_.data();
    if (!isOpen() || !module || dataset_->isEmpty())
        return 0;
    Dataset* set = dataset_.data();
    // A pending new line is discarded instead of deleted, and it counts as no deletion.
    if (set->state() == RecordSet::State::Insert) {
        set->cancel();
        return 0;
    }
    set->checkBrowseMode();
    RowDeletion deletion;
    try {
        deletion = RowDeletion::run(*module, *set, rows);
    } catch (const DbError& error) {
        // On a database refusal, the error text is shown and no recalculation runs, so the lines
        // and schedules stay as they were.
        module->hooks().error(error.text());
        return 0;
    }
    const int before = deletion.rowBefore;
    const int deleted = deletion.deleted;
    recalculate(0);
    if (set->rowCount() > 0)
        set->moveTo(std::clamp(before - deleted + 1, 0, set->rowCount() - 1));
    return deleted;
}

bool LoanTerms::finishEditing()
{
    if (!isOpen() || !dataset_->isEditing())
        return true;
    try {
        // Other exceptions from post are not caught here and pass to the caller.
        module_->post(*dataset_);
    } catch (const SilentAbort&) {
        // an untouched new line was dropped, or a refusal has shown its message
        return !dataset_->isEditing();
    }
    return true;
}
