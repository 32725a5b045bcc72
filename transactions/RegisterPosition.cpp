/*
 * Remembers where the cursor of the register, forecast and scheduled sets sits after each scroll,
 * in PostingState and in Settings. After a re-read, it puts the cursor back on that row.
 * refreshKeepingPosition disables controls and raises RefreshingGrid around the refresh and the
 * restore, so the scroll handling does not overwrite the remembered row while the cursor is moved.
 * restore then tries ever looser keys until one finds a row.
 */
#include "transactions/RegisterPosition.h"

#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/dataset/FieldValue.h"
#include "transactions/DatasetTags.h"
#include "transactions/PostingContext.h"

namespace {

int intOf(const RecordSet& records, const char* field)
{
    const QString name = QLatin1String(field);
    // A missing field also reads as 0.
    return records.hasField(name) ? records.value(name).toInt() : 0; // null as 0
}

// Tries the keys in order; true when one of them found a row.
bool locateFirst(Dataset& dataset, const std::initializer_list<std::pair<QStringList, QVariantList>>& keys)
{
    // A key that names a field the dataset lacks is skipped, not treated as a failure.
    for (const auto& [fields, values] : keys) {
        bool usable = true;
        for (const QString& field : fields)
            usable = usable && dataset.hasField(field);
        if (usable && dataset.locate(fields, values))
            return true;
    }
    return false;
}

} // namespace

void RegisterPosition::afterScroll(RecordSet& records)
{
    if (context_.state.RefreshingGrid)
        return;
    // The status line is shown only for rows with a TRID, not for subtotal rows.
    if (records.currentRow() >= 0 && !records.isNull(QStringLiteral("TRID")) &&
        context_.registerHooks.updateStatusLine)
        context_.registerHooks.updateStatusLine(records);
    remember(records);
    // The category dropdown follows the current row's type.
    if (Dataset* dropdown = context_.module.qCat1Dropdown(); dropdown && records.hasField(QStringLiteral("TRTYPEID")))
        dropdown->setParam(QStringLiteral("TYPEID"), records.value(QStringLiteral("TRTYPEID")));
}

void RegisterPosition::remember(RecordSet& records)
{
    // An empty set has no current row, so the last remembered position stays.
    if (records.currentRow() < 0)
        return;
    PostingState& state = context_.state;
    Settings& settings = Settings::instance();
    switch (records.tag()) {
    case DatasetTags::Register: {
        RememberedRow& row = state.registerRow;
        const QVariant type = records.value(QStringLiteral("TRTYPE"));
        // A null type is remembered as "Z", so a subtotal row still has a type to be found by.
        row.type = FieldValue::isNull(type) ? QStringLiteral("Z") : type.toString();
        row.trid = intOf(records, "TRID");
        row.date = records.value(QStringLiteral("TRDATE")).toDate();
        row.order = intOf(records, "TRORDER");
        row.fiscalYear = intOf(records, "TRFY");
        row.week = intOf(records, "TRWEEK");
        row.period = intOf(records, "TRPN");
        row.category1 = intOf(records, "TRCAT1");
        settings.gridPositionTRTYPE = row.type;
        settings.gridPositionTRID = row.trid;
        settings.gridPositionTRFY = row.fiscalYear;
        settings.gridPositionTRWEEK = row.week;
        settings.gridPositionTRCAT1 = row.category1;
        break;
    }
    case DatasetTags::Forecast:
        state.forecastTrid = intOf(records, "TRID");
        settings.gridPositionFutureTRID = state.forecastTrid;
        break;
    case DatasetTags::Scheduled:
        state.scheduledTrid = intOf(records, "TRID");
        settings.gridPositionRecurringTRID = state.scheduledTrid;
        break;
    default:
        break;
    }
}

void RegisterPosition::refreshKeepingPosition(Dataset* dataset, bool rebuildColumns)
{
    // A set that is closed or being edited is left as it is.
    if (!dataset || !dataset->isActive() || dataset->isEditing())
        return;
    PostingState& state = context_.state;
    ModuleHooks& hooks = context_.hooks();
    hooks.busy(true);
    dataset->disableControls();
    try {
        // An empty set is refreshed without RefreshingGrid, so the scroll handling records the row
        // that last() lands on.
        if (dataset->isEmpty()) {
            dataset->refresh();
            if (!dataset->isEmpty())
                dataset->last();
        } else {
            // Raised during the refresh so that the row it lands on is not remembered over the
            // saved one.
            FlagScope refreshing(state.RefreshingGrid);
            dataset->refresh();
        }
        FlagScope refreshing(state.RefreshingGrid);
        restore(*dataset);
    } catch (...) {
        dataset->enableControls();
        hooks.busy(false);
        throw;
    }
    dataset->enableControls();
    RegisterHooks& view = context_.registerHooks;
    // A set still empty after the re-read hands over to the register so a first row can be typed.
    if (dataset->isEmpty() && view.startEditingWhenEmpty)
        view.startEditingWhenEmpty(*dataset);
    if (rebuildColumns && view.rebuildColumnsAndFooters)
        view.rebuildColumnsAndFooters(*dataset);
    if (view.updateRowCount)
        view.updateRowCount(*dataset);
    hooks.busy(false);
}

void RegisterPosition::restore(Dataset& dataset)
{
    if (dataset.isEmpty())
        return;
    const PostingState& state = context_.state;
    const QString TRID = QStringLiteral("TRID"), TRDATE = QStringLiteral("TRDATE"), TRORDER = QStringLiteral("TRORDER"),
                  TRFY = QStringLiteral("TRFY"), TRWEEK = QStringLiteral("TRWEEK"), TRPN = QStringLiteral("TRPN"),
                  TRTYPE = QStringLiteral("TRTYPE"), TRCAT1 = QStringLiteral("TRCAT1");
    bool found = false;
    switch (dataset.tag()) {
    case DatasetTags::Register: {
        const RememberedRow& row = state.registerRow;
        // A TRID of 0 means a subtotal row, as remember stores a null TRID as 0.
        if (row.trid != 0) {
            // If the row is gone, the cursor falls back to a row with the same date and order,
            // then the same date, then the same week, then the same period, then the same fiscal
            // year.
            found = locateFirst(dataset, {{{TRID}, {row.trid}},
                                          {{TRDATE, TRORDER}, {row.date, row.order}},
                                          {{TRDATE}, {row.date}},
                                          {{TRFY, TRWEEK}, {row.fiscalYear, row.week}},
                                          {{TRFY, TRPN}, {row.fiscalYear, row.period}},
                                          {{TRFY}, {row.fiscalYear}}});
        } else { // a subtotal row
            found = locateFirst(dataset, {{{TRTYPE, TRFY, TRWEEK, TRCAT1}, {row.type, row.fiscalYear, row.week, row.category1}},
                                          {{TRTYPE, TRFY, TRWEEK}, {row.type, row.fiscalYear, row.week}},
                                          {{TRFY, TRWEEK}, {row.fiscalYear, row.week}},
                                          {{TRFY}, {row.fiscalYear}}});
        }
        // If no key matched, the cursor goes to the last row.
        if (!found)
            dataset.last();
        break;
    }
    case DatasetTags::Forecast:
        if (!dataset.locate({TRID}, {state.forecastTrid}))
            dataset.first();
        break;
    case DatasetTags::Scheduled:
        // A missing definition has no fallback row.
        dataset.locate({TRID}, {state.scheduledTrid});
        break;
    default:
        break;
    }
}
