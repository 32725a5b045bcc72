#include "transactions/InsertAnchor.h"

#include "store/dataset/FieldValue.h"
#include "store/dataset/RecordSet.h"
#include "transactions/DatasetTags.h"
#include "transactions/PostingContext.h"

#include <QDate>

namespace {

const QString TRDATE = QStringLiteral("TRDATE");
const QString TRORDER = QStringLiteral("TRORDER");
const QString TRTYPE = QStringLiteral("TRTYPE");

void setDefault(RecordSet& records, const QString& field, const QVariant& value)
{
    if (records.hasField(field))
        records.setValue(field, value);
}

} // namespace

void InsertAnchor::beforeInsert(RecordSet& records)
{
    PostingState& state = context_.state;
    // The mark places this one row; the next new row is placed by its own command.
    if (state.AppendAtEnd) {
        state.AppendAtEnd = false;
        anchorAfterLastRow(records);
        return;
    }
    const QDate d0 = records.currentRow() >= 0 ? records.value(TRDATE).toDate() : QDate();
    records.disableControls();
    try {
        const int before = records.currentRow();
        if (before >= 0)
            records.prior();
        // At the first row nothing lies above: the new row takes the first row's place.
        const bool aboveFirst = before >= 0 && records.currentRow() == before;

        const QVariant type = records.currentRow() >= 0 ? records.value(TRTYPE) : QVariant();
        if (records.currentRow() < 0 || (FieldValue::isNull(type) && records.isNull(TRDATE))) {
            state.InsertAnchorKnown = false;
        } else if (type.toString() == QLatin1String("Z") && d0.isValid()) {
            state.InsertAnchorOrder = 1;
            state.InsertAnchorDate = d0;
            state.InsertAnchorKnown = true;
        } else {
            state.InsertAnchorOrder =
                records.isNull(TRORDER) ? 0 : records.value(TRORDER).toInt() + (aboveFirst ? 0 : 1);
            state.InsertAnchorDate = records.value(TRDATE).toDate();
            state.InsertAnchorKnown = true;
        }
        if (before >= 0 && !aboveFirst)
            records.next();
    } catch (...) {
        records.enableControls();
        throw;
    }
    records.enableControls();
}

void InsertAnchor::anchorAfterLastRow(RecordSet& records)
{
    // A row added at the end follows the last transaction row, wherever the cursor stands (a
    // post just before may have re-read the list); subtotal rows at the end are passed over.
    PostingState& state = context_.state;
    const int date = records.fieldIndex(TRDATE);
    const int order = records.fieldIndex(TRORDER);
    const int type = records.fieldIndex(TRTYPE);
    int row = records.rowCount() - 1;
    while (row >= 0 && type >= 0 && records.valueAt(row, type).toString() == QLatin1String("Z"))
        --row;
    if (row < 0 || date < 0 || FieldValue::isNull(records.valueAt(row, date))) {
        state.InsertAnchorKnown = false;
        return;
    }
    state.InsertAnchorDate = records.valueAt(row, date).toDate();
    state.InsertAnchorOrder = order >= 0 && !FieldValue::isNull(records.valueAt(row, order))
                                  ? records.valueAt(row, order).toInt() + 1
                                  : 0;
    state.InsertAnchorKnown = true;
}

void InsertAnchor::applyFieldDefaults(RecordSet& records)
{
    setDefault(records, QStringLiteral("TRST"), records.tag() == DatasetTags::Forecast ? QStringLiteral("0")
                                                                                       : QStringLiteral("1"));
    setDefault(records, QStringLiteral("TRTYPEID"), 2);
    setDefault(records, TRTYPE, QStringLiteral("E"));
    setDefault(records, QStringLiteral("TRHIGHLIGHT"), 0);
}

void InsertAnchor::startNewRow(RecordSet& records)
{
    const PostingState& state = context_.state;
    applyFieldDefaults(records);
    // The anchor: setting the date clears the order, which is then set again.
    const bool anchored = state.InsertAnchorKnown && state.InsertAnchorDate.isValid();
    records.setValue(TRDATE, anchored ? state.InsertAnchorDate : QDate::currentDate());
    if (state.InsertAnchorKnown && records.value(TRDATE).toDate() == state.InsertAnchorDate &&
        state.InsertAnchorOrder != 0)
        records.setValue(TRORDER, state.InsertAnchorOrder);
}

void InsertAnchor::followCursor(RecordSet& records)
{
    PostingState& state = context_.state;
    if (records.tag() != DatasetTags::Register || records.isEditing() || state.InsertAnchorKnown ||
        records.currentRow() < 0)
        return;
    state.InsertAnchorDate = records.value(TRDATE).toDate();
    if (!records.isNull(TRORDER))
        state.InsertAnchorOrder = records.value(TRORDER).toInt();
}

void InsertAnchor::beforePost(RecordSet& records)
{
    PostingState& state = context_.state;
    if (records.state() == RecordSet::State::Insert && records.hasField(TRORDER) &&
        records.value(TRDATE).toDate() == state.InsertAnchorDate && state.InsertAnchorDate.isValid() &&
        state.InsertAnchorOrder != 0 && records.value(TRORDER) != QVariant(state.InsertAnchorOrder))
        records.setValue(TRORDER, state.InsertAnchorOrder);
    // AppendAtEnd stays: this post may be the first step of the append it asks for (Down after
    // a typed row posts that row, then starts the new one at the end).
    state.InsertAnchorKnown = false;
}

void InsertAnchor::clear()
{
    PostingState& state = context_.state;
    state.InsertAnchorKnown = false;
    state.AppendAtEnd = false;
    state.InsertAnchorDate = QDate();
    state.InsertAnchorOrder = 0;
}
