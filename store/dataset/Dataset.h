#pragma once
#include "store/dataset/RecordSet.h"

#include <QHash>
#include <functional>
#include <map>
#include <memory>

class DbCursor;
class DbStatement;
class DbTransaction;
class DbError;
class RowDeriver;
class RowFetch;
struct DbColumn;

// A record set over SQL: rows come from a select, changes go through insert, update and delete
// statements on the write transaction, each committed at once, and the changed row is re-read
// through the refresh statement (so values the database derives appear at once).
//
// Statement parameters: ":NAME" takes the field NAME of the row (the new value), ":OLD_NAME" the
// value the row had when it was read, and any other name a value given with setParam. Columns an
// insert or update returns (RETURNING) and the refresh statement's row go into the stored row; when
// the refresh statement finds no row the posted values stay. A failed write is rolled back.
//
// Fields come from the select's columns: the type the engine gives (text with its size), read only
// for computed columns, required for NOT NULL table columns (shown, not enforced here: the
// database decides). Every row is fetched on open and refresh; moving and reading never query.
//
// Rewritable lines: the select text keeps its line layout; replaceLine(n, text) puts a condition,
// an order or a key condition in place of line n (1-based) and restoreLine(n) brings the original
// back. The text of a rewritten line refers to values by parameter name only; the values are set
// with setParam and always bound.
class Dataset : public RecordSet
{
    Q_OBJECT
public:
    Dataset(DbTransaction& read, DbTransaction& write, QObject* parent = nullptr);
    ~Dataset() override;

    void setSelectSql(const QString& sql);
    QString selectSql() const; // with the current line replacements
    QString originalSelectSql() const { return selectLines_.join(QLatin1Char('\n')); }
    void setInsertSql(const QString& sql) { insertSql_ = sql; }
    void setUpdateSql(const QString& sql) { updateSql_ = sql; }
    void setDeleteSql(const QString& sql) { deleteSql_ = sql; }
    void setRefreshSql(const QString& sql) { refreshSql_ = sql; }
    QString insertSql() const { return insertSql_; }
    QString updateSql() const { return updateSql_; }
    QString deleteSql() const { return deleteSql_; }
    QString refreshSql() const { return refreshSql_; }

    void replaceLine(int line, const QString& text);
    void restoreLine(int line);
    void restoreAllLines();
    QString lineText(int line) const; // as it stands now
    int lineCount() const { return static_cast<int>(selectLines_.size()); }

    // Values for parameters that are not fields (a filter, a date window). A parameter that was
    // never given a value is an error when the statement runs; set a null QVariant for null.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams();

    // A new row takes its key from the generator (GEN_ID(generator, 1)) when created. The name
    // comes from program code; anything but a plain identifier is refused.
    void setGenerator(const QString& generator, const QString& keyField);
    QString generator() const { return generator_; }
    void setKeyFields(const QStringList& fields) { keyFields_ = fields; }
    QStringList keyFields() const override { return keyFields_; }

    // Each post and delete is committed at once (the default).
    void setAutoCommit(bool on) { autoCommit_ = on; }
    bool autoCommit() const { return autoCommit_; }

    // Rows derived from the fetched rows on every open and refresh (null for none).
    void setRowDeriver(std::shared_ptr<RowDeriver> deriver) { deriver_ = std::move(deriver); }

    // Opening on the last rows first, for a set that is shown from its end. At open the condition
    // is asked for the text of select line `line` that keeps only the last rows (every row from some
    // place of the select's order on, with every derived row they need, its values given with
    // setParam), or for nothing when the whole set is small. With a text, open() reads those rows
    // alone and returns; the whole select is then read in short slices from the event loop and
    // takes their place when it is in (see RecordSet::completeRows). A refresh reads everything.
    using TailCondition = std::function<QString(Dataset&)>;
    void setTailFirst(int line, TailCondition condition);
    // The first row of a statement over this set's parameter values (a cheap look ahead for a
    // tail condition); empty when it has none.
    QVariantList firstRowOf(const QString& sql);

    // Re-reads the current row through the refresh statement (not while editing).
    void refreshCurrentRow();

    // Every database error of a read or write passes this route before it reaches the caller
    // (the data module installs the central handler, which may show a message and abandon the
    // operation silently).
    using ErrorRoute = std::function<void(const DbError&)>;
    static void setErrorRoute(ErrorRoute route);

    DbTransaction& readTransaction() const { return read_; }
    DbTransaction& writeTransaction() const { return write_; }

protected:
    std::vector<FieldDef> loadFields() override;
    RowStore loadRows() override;
    QVariantList storeInsert(const QVariantList& row) override;
    QVariantList storeUpdate(const QVariantList& oldRow, const QVariantList& newRow) override;
    void storeDelete(const QVariantList& row) override;
    void initNewRow(QVariantList& row) override;
    bool rowsPending() const override { return pending_ != nullptr; }
    void fetchPendingRows() override;
    void dropPendingRows() override;

private:
    // Binds every ":NAME" of a statement: a field of newRow, OLD_ + a field of oldRow, else a
    // value given with setParam. A name with none of these is an error, never a silent null.
    void bindStatement(DbStatement& statement, const QVariantList& oldRow, const QVariantList& newRow) const;
    // Puts the values of result columns named like fields into the row.
    void applyColumns(QVariantList& row, const std::vector<DbColumn>& columns, const QVariantList& values) const;
    // Runs an insert, update or delete; values it returns (RETURNING) go into the row.
    QVariantList runWrite(const QString& sql, const QVariantList& oldRow, const QVariantList& newRow);
    // The row as the refresh statement reads it on a transaction; unchanged when it finds none.
    QVariantList reread(const QVariantList& row, DbTransaction& transaction);
    // A write, the re-read and, with auto-commit, the commit; a failure rolls the write back.
    QVariantList storeRow(const QString& sql, const QVariantList& oldRow, const QVariantList& newRow);
    // Runs a write; with auto-commit it is committed, or rolled back when it fails. Database
    // errors pass the error route before they are raised again.
    template <typename Work>
    auto committedWrite(Work&& work);
    void requireStatement(const QString& sql, const char* what) const;
    // Prepares and opens the select as it now stands.
    std::unique_ptr<RowFetch> openSelect();
    void fetchSlice(quint64 generation);
    void finishPending();

    DbTransaction& read_;
    DbTransaction& write_;
    QStringList selectLines_;
    std::map<int, QString> replacedLines_;
    QString insertSql_, updateSql_, deleteSql_, refreshSql_;
    QHash<QString, QVariant> params_;
    QString generator_, generatorField_;
    QStringList keyFields_;
    bool autoCommit_ = true;
    std::shared_ptr<RowDeriver> deriver_;
    RowStore prefetched_;
    bool havePrefetched_ = false;
    int tailLine_ = 0;
    TailCondition tailCondition_;
    std::unique_ptr<RowFetch> pending_; // the whole select, after an open on the last rows
    quint64 fetchGeneration_ = 0;       // a slice scheduled for an earlier read does nothing
};
