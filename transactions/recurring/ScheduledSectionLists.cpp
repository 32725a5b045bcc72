/*
 * Opens and closes the data the scheduled transactions section needs, moves definitions up or down
 * and regenerates the forecast. open binds the definition rules, opens the lookup lists that were
 * closed and remembers them, then re-opens the definitions and returns to the remembered row.
 * leave stores or drops a pending edit, closes the definitions and only the lists that open
 * opened, then regenerates the forecast. module() throws a DbError when no database is open.
 */
#include "transactions/recurring/ScheduledSectionLists.h"

#include "shell/ParamList.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbError.h"
#include "transactions/PostingRules.h"
#include "transactions/recurring/ScheduledDefinitionRules.h"

const QString ScheduledSectionLists::SortedByDateMessage =
    QStringLiteral("The table is sorted by Date. To move line further change the Date.");

namespace {

Tdm& module()
{
    Tdm* current = dm();
    if (!current || !current->isOpen())
        throw DbError(QStringLiteral("The database is not open."));
    return *current;
}

const QString TRID = QStringLiteral("TRID");

} // namespace

Dataset* ScheduledSectionLists::definitions()
{
    Tdm* current = dm();
    return current && current->isOpen() ? current->qRecurTransactions() : nullptr;
}

QList<Dataset*> ScheduledSectionLists::lookupLists(Tdm& m) const
{
    return {m.qIncExp(), m.qRecurTypes(), m.qCat1Lookup(), m.qCat2Lookup(), m.qCat3Lookup(), m.qAccountGroups()};
}

void ScheduledSectionLists::open()
{
    Tdm& m = module();
    ScheduledDefinitionRules::instance().install(m);
    // Lists that were already open are not recorded, so leave never closes them.
    opened_.clear();
    for (Dataset* list : lookupLists(m)) {
        if (!list->isActive()) {
            list->open();
            opened_ << list;
        }
    }
    Dataset* rows = m.qRecurTransactions();
    // Closing first makes the definitions be read anew even when they were already active.
    if (rows->isActive())
        rows->close();
    rows->restoreAllLines();
    rows->open();
    const int remembered = Settings::instance().gridPositionRecurringTRID;
    // Zero means no remembered row; when the remembered TRID is no longer found, the cursor falls
    // back to the first row.
    if (remembered == 0 || !rows->locate({TRID}, {remembered}))
        rows->first();
}

void ScheduledSectionLists::leave()
{
    Tdm& m = module();
    Dataset* rows = m.qRecurTransactions();
    if (rows->isActive()) {
        m.postingRules().discardUntouchedInsert(*rows, false);
        if (rows->isEditing()) {
            // A refused post must not stop the section from closing: its error is shown or was
            // already reported, and a row still being edited is cancelled so the definitions can
            // close.
            try {
                m.post(*rows);
            } catch (const SilentAbort&) {
                // the reason was shown by whoever refused the row
            } catch (const DbError& error) {
                m.hooks().error(error.text());
            }
            if (rows->isEditing())
                rows->cancel();
        }
        rows->close();
    }
    for (Dataset* list : opened_)
        list->close();
    opened_.clear();
    // The forecast is rebuilt from the definitions as they now stand, each time the section is
    // left.
    regenerateForecast();
}

ScheduledSectionLists::MoveResult ScheduledSectionLists::move(bool up)
{
    Tdm& m = module();
    Dataset* rows = m.qRecurTransactions();
    if (!rows->isActive() || rows->isEmpty())
        return MoveResult::Nothing;
    // A pending edit is posted first so the procedure moves the stored row; a failing post throws
    // out of move.
    if (rows->isEditing())
        m.post(*rows);
    // A current row without a TRID is not moved.
    if (rows->currentRow() < 0 || rows->isNull(TRID))
        return MoveResult::Nothing;
    const QVariant trid = rows->value(TRID);
    const QVariantMap result = m.executeProcedure(QStringLiteral("UPDOWN_TRANSACTION"),
                                                  {{QStringLiteral("PID"), trid},
                                                   {QStringLiteral("PST"), rows->value(QStringLiteral("TRST"))},
                                                   {QStringLiteral("PUPDOWN"), up ? 1 : 0}});
    // Any RESULT other than 1 means the row did not move, and the dataset is left untouched.
    if (result.value(QStringLiteral("RESULT")).toInt() != 1)
        return MoveResult::NotMoved;
    // The refresh reads the new order, and locate puts the cursor back on the moved row.
    rows->refresh();
    rows->locate({TRID}, {trid});
    return MoveResult::Moved;
}

bool ScheduledSectionLists::typeOffered(const QString& classLetter)
{
    const ParamList& params = ParamList::instance();
    const QString letter = classLetter.trimmed();
    // The letter is trimmed before comparing, so " R" counts as R. R, S and F types are offered
    // only while their parameter is on, A never, and any other letter always.
    if (letter == QLatin1String("R"))
        return params.flag(QLatin1String(ParamList::EnableReimbursements));
    if (letter == QLatin1String("S"))
        return params.flag(QLatin1String(ParamList::EnableSpecialProjects));
    if (letter == QLatin1String("F"))
        return params.flag(QLatin1String(ParamList::EnableFutureIncome));
    return letter != QLatin1String("A");
}

void ScheduledSectionLists::regenerateForecast()
{
    module().executeProcedure(QStringLiteral("ACTIVATERECURRINGTRANSACTIONS"));
}
