#pragma once
#include "store/dataset/RowStore.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// The field list entry of a record set: what a grid and the posting rules need to know of a column.
struct FieldDef
{
    QString name;          // upper case, as the select names it
    QMetaType::Type type = QMetaType::QString;
    int size = 0;          // characters for text
    bool readOnly = false; // computed columns: never written back
    bool required = false;
    bool visible = true;
    QString displayLabel;  // grid title; the name when empty
    QString displayFormat; // number format for showing (see NumberFormats)
    QString editFormat;    // number format for editing

    // A field by name and type (MemTable columns), without spelling out every member.
    static FieldDef of(const QString& name, QMetaType::Type type, int size = 0)
    {
        FieldDef def;
        def.name = name;
        def.type = type;
        def.size = size;
        return def;
    }
};

// Raised by an event handler (or by the central error handler) to abandon the current operation
// silently: the record set stays as it was before the call, and no second message is shown.
class SilentAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "operation abandoned"; }
};

// The in-memory rows of a query or table with a cursor, the states browse, edit and insert, old and
// new values, and the events the program binds its rules to. Subclasses say where rows come from and
// where changes go (Dataset: SQL statements; MemTable: memory only).
//
// Event order (the same as the desktop database components the rules were written for):
//   insert()/append(): a pending edit posted, BeforeInsert, (row created, generator key taken,
//                      state Insert), OnNewRecord, AfterInsert, AfterScroll
//   edit():            (state Edit), AfterEdit
//   setValue():        value stored (in the field's type), then FieldChange(field) — also for
//                      values the program assigns, never for values read from the store;
//                      a handler may set other fields, whose handlers run in turn (a handler that
//                      sets its own field stores the value without running itself again)
//   post():            BeforePost, (row written, re-read, state Browse), AfterPost
//   cancel():          BeforeCancel, (row restored or removed, state Browse), AfterCancel, AfterScroll
//   remove():          BeforeDelete, (row deleted, state Browse), AfterDelete, AfterScroll; on a
//                      row being inserted it is cancel()
//   a BeforePost handler may cancel() the row: the post then ends there (with or without SilentAbort)
//   moving the cursor: a pending edit or insert is posted first (as a grid does), then AfterScroll
//   open(), refresh(): rows replaced, then AfterScroll when there are rows; refresh() posts a
//                      pending edit first; close() drops rows and edits but keeps the fields with
//                      what the program set on them
// A handler throws SilentAbort to stop the operation; BeforeX aborts leave everything unchanged.
// A new row: initNewRow fills its starting values (the generator key), then OnNewRecord runs with
// the row in Insert; values set up to there never make the row modified(). A failing store write
// leaves the row in Edit or Insert with its values, so the user can correct them.
// AfterScroll follows every first/last/next/prior/moveTo and every successful locate, also when
// the row stays the same (next() on the last row), as the desktop components did.
// edit() on an empty record set starts an insert, as those components did.
// Misuse (a field that does not exist, setValue outside edit, a value that does not fit the field's
// type) raises DbError with a clear text.
class RecordSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Handler = std::function<void(RecordSet&)>;
    using FieldHandler = std::function<void(RecordSet&, const QString& field)>;

    explicit RecordSet(QObject* parent = nullptr);
    ~RecordSet() override;

    // Identity for shared code.
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    QString name() const { return objectName(); }

    // Life cycle.
    void open();
    void close();
    void refresh(); // re-reads every row and returns to the same key when it still exists
    bool isActive() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }

    // Fields.
    const std::vector<FieldDef>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const; // -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    FieldDef& field(const QString& name);

    // Rows and cursor. Row numbers are 0-based; -1 means no current row.
    //
    // A record set may open on its last rows first while the rest is still being read (see
    // Dataset::setTailFirst): rowCount() and row numbers then count the rows present, which are the
    // last rows of the whole set, so the last row, moving down and reading what is shown are right
    // at once. Whatever needs the rows before them waits for the rest: first(), prior() on the
    // first row present, locate(), every edit, insert and delete. When the rest arrives it is
    // put before the rows present (rowsAboutToBePrepended/rowsPrepended) and the current row stays
    // the same row under its new number. Code that goes through every row calls fetchAllRows().
    int rowCount() const { return rows_.rowCount(); }
    bool allRowsFetched() const { return !rowsPending(); }
    void fetchAllRows();
    int currentRow() const { return current_; }
    bool isEmpty() const { return rows_.isEmpty(); }
    bool atEnd() const { return rows_.isEmpty() || current_ >= rowCount() - 1; } // eof after the last next()
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);

    // Values of the current row (the edit buffer while editing).
    QVariant value(const QString& field) const;
    QVariant value(int column) const;
    QVariant oldValue(const QString& field) const; // as read from the store, before this edit
    void setValue(const QString& field, const QVariant& value);
    bool isNull(const QString& field) const { return !value(field).isValid() || value(field).isNull(); }
    bool modified() const { return modified_; } // a value was set since edit or insert began
    // True while a new row takes its starting values (OnNewRecord): field-change handlers use it to
    // tell program defaults from the user's changes.
    bool inNewRecord() const { return inNewRecord_; }
    // Any row, without moving the cursor (grids read through this).
    QVariant valueAt(int row, int column) const;

    // Editing.
    void insert(); // a new row before the current one
    void append(); // a new row after the last one
    void edit();
    void post();
    void cancel();
    void remove();
    // Posts when editing; does nothing in browse.
    void checkBrowseMode();

    // Finds the first row whose fields equal the values (text compared as the options say) and
    // makes it current. Returns false and leaves the cursor where it was when none matches.
    struct LocateOptions
    {
        bool caseInsensitive = false;
        bool partialKey = false; // text values match as prefixes
    };
    bool locate(const QStringList& fields, const QVariantList& values, LocateOptions options);
    bool locate(const QStringList& fields, const QVariantList& values) { return locate(fields, values, {}); }
    int findRow(const QStringList& fields, const QVariantList& values, LocateOptions options) const;
    int findRow(const QStringList& fields, const QVariantList& values) const; // exact match

    // An empty row store whose columns have the fields' types.
    static RowStore storeFor(const std::vector<FieldDef>& fields);

    // Event handlers, one each, bound by the data module.
    Handler beforeInsert, afterInsert, beforePost, afterPost, afterEdit, beforeCancel, afterCancel,
        beforeDelete, afterDelete, afterScroll, onNewRecord;
    FieldHandler onFieldChange;

    // While disabled, views are not told of each change; enabling tells them to re-read everything.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return controlsDisabled_ > 0; }

signals:
    void opened();
    void closed();
    void reset();                 // all rows replaced (open, refresh, close)
    void rowAboutToBeInserted(int row); // sent just before rowInserted, rows not yet changed
    void rowInserted(int row);    // a new row at this position
    void rowAboutToBeRemoved(int row);  // sent just before rowRemoved, rows not yet changed
    void rowRemoved(int row);
    void rowChanged(int row);     // values of this row changed
    void currentRowChanged(int row);
    // The rest of a record set opened on its last rows: `count` rows arrive before the first row.
    void rowsAboutToBePrepended(int count);
    void rowsPrepended(int count);
    void allRowsArrived();
    void stateChanged(RecordSet::State state);

protected:
    // Where rows come from and where changes go.
    virtual std::vector<FieldDef> loadFields() = 0;
    // The rows, stored for the fields loadFields gave (see storeFor).
    virtual RowStore loadRows() = 0;
    // Stores a new row; may fill values the store assigned (returns the row as stored).
    virtual QVariantList storeInsert(const QVariantList& row) = 0;
    virtual QVariantList storeUpdate(const QVariantList& oldRow, const QVariantList& newRow) = 0;
    virtual void storeDelete(const QVariantList& row) = 0;
    // A new row's starting values (a generator key, for instance).
    virtual void initNewRow(QVariantList& row);
    // The fields that identify a row across refreshes (empty: none).
    virtual QStringList keyFields() const { return {}; }
    // Rows still being read after the rows present: reads them now and hands them to
    // completeRows; dropped when the record set closes or reads everything again.
    virtual bool rowsPending() const { return false; }
    virtual void fetchPendingRows() {}
    virtual void dropPendingRows() {}
    // The whole set, whose last rows are the rows present (the rest read after an open on the last
    // rows): the rows before them are put in front and the current row keeps its row.
    void completeRows(RowStore whole);

    // Subclasses that keep rows themselves (MemTable) read and replace them here.
    const RowStore& rows() const { return rows_; }
    // Drops a pending edit, puts these rows in place and goes to the first (AfterScroll when any).
    void replaceRows(std::vector<QVariantList> rows);
    // Replaces one stored row (a re-read); the edit buffer is left alone.
    void replaceRow(int row, QVariantList values);

    std::vector<FieldDef> fields_;

private:
    void setState(State state);
    void beginNewRow(bool atEnd);
    void startNewRow(int position);
    void discardNewRow();
    void scrolled();
    void notifyRowChanged(int row);
    void setCurrent(int row);
    void emitReset();
    void rebuildFieldIndex();
    int requireField(const QString& name) const;
    void requireActive(const char* operation) const;
    void padToFields(QVariantList& row) const;

    int tag_ = 0;
    State state_ = State::Inactive;
    RowStore rows_;
    QVariantList editBuffer_;
    QVariantList oldRow_;
    int current_ = -1;
    int insertedAt_ = -1;
    int rowBeforeInsert_ = -1;
    bool modified_ = false;
    bool inNewRecord_ = false;
    std::vector<int> changingFields_; // fields whose change handler is running
    QHash<QString, int> fieldIndexByName_; // upper-case names
    bool eof_ = true;
    bool bof_ = true;
    int controlsDisabled_ = 0;
};
