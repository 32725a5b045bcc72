/*
 * Streams the rows of an open select from its cursor into a RowStore, one Builder row per fetched
 * row, with an optional RowDeriver hooked in at three points. The constructor calls the deriver's
 * begin, each fetched row first goes to its beforeRow and is then stored, and the end of the
 * cursor calls its end. fetch can be called repeatedly with a slice size until it reports done.
 * take hands over the rows gathered so far and leaves an empty store of the same columns behind.
 */
#include "store/dataset/RowFetch.h"
#include "store/dataset/RowDeriver.h"

#include "store/db/DbStatement.h"

RowFetch::RowFetch(std::unique_ptr<DbStatement> statement, std::unique_ptr<DbCursor> cursor,
                   const std::vector<FieldDef>& fields, std::shared_ptr<RowDeriver> deriver, DbTransaction& read)
    : statement_(std::move(statement)),
      cursor_(std::move(cursor)),
      fields_(fields),
      deriver_(std::move(deriver)),
      store_(RecordSet::storeFor(fields_)),
      row_(store_)
{
    if (deriver_)
        deriver_->begin(fields_, read);
}

// The cursor goes before its statement.
RowFetch::~RowFetch()
{
    cursor_.reset();
    statement_.reset();
}

bool RowFetch::fetch(int rows)
{
    // A negative count runs until the cursor is exhausted, and zero fetches nothing and just
    // reports done_. For example, fetch(100) with 30 rows left stores 30, finds the end on the
    // 31st try, and returns true.
    for (int fetched = 0; !done_ && (rows < 0 || fetched < rows); ++fetched) {
        if (!cursor_->fetch()) {
            done_ = true;
            if (deriver_)
                deriver_->end(row_);
            cursor_.reset(); // the engine's handles go as soon as the last row is in
            statement_.reset();
            break;
        }
        if (deriver_)
            deriver_->beforeRow(*cursor_, row_);
        storeCurrentRow();
    }
    return done_;
}

RowStore RowFetch::take()
{
    RowStore rows = std::move(store_);
    // row_ refers to the store_ member rather than the moved-out rows, so later fetches build into
    // this fresh store.
    store_ = RecordSet::storeFor(fields_);
    return rows;
}

// Straight from the message buffer into the compact store: no QVariant is made for a value whose
// type is the field's own.
void RowFetch::storeCurrentRow()
{
    DbValue value;
    const int count = static_cast<int>(fields_.size());
    for (int column = 0; column < count; ++column) {
        cursor_->read(column, value);
        const QMetaType::Type type = fields_[static_cast<size_t>(column)].type;
        // A value is kept in a word only when its kind is exactly the field's type. An Int value
        // in a LongLong column, for example, goes through toVariant into the pool.
        switch (value.kind) {
        case DbValue::Kind::Null:
            // A null leaves the cell's bit clear, so it costs no word.
            break;
        case DbValue::Kind::Int:
        case DbValue::Kind::LongLong:
            if (type == (value.kind == DbValue::Kind::Int ? QMetaType::Int : QMetaType::LongLong))
                row_.setInteger(column, value.integer);
            else
                row_.setVariant(column, value.toVariant());
            break;
        case DbValue::Kind::Double:
            if (type == QMetaType::Double)
                row_.setDouble(column, value.number);
            else
                row_.setVariant(column, value.toVariant());
            break;
        case DbValue::Kind::Date:
            if (type == QMetaType::QDate)
                row_.setDate(column, value.integer);
            else
                row_.setVariant(column, value.toVariant());
            break;
        case DbValue::Kind::Text:
            if (type == QMetaType::QString)
                row_.setText(column, value.text);
            else
                row_.setVariant(column, value.toVariant());
            break;
        case DbValue::Kind::Other:
            row_.setVariant(column, value.other);
            break;
        }
    }
    // Appends the row to store_ and clears the builder's bitmaps for the next row.
    row_.finish();
}
