#pragma once
#include "store/dataset/RecordSet.h"

#include <memory>
#include <vector>

class DbCursor;
class DbStatement;
class DbTransaction;
class RowDeriver;

// The rows of an open select, moved from the message buffer into a compact store: all at once, or
// a slice at a time while the program goes on (the statement and its cursor stay open in between).
// A deriver sees every row before it is stored and ends after the last.
class RowFetch
{
public:
    RowFetch(std::unique_ptr<DbStatement> statement, std::unique_ptr<DbCursor> cursor, const std::vector<FieldDef>& fields,
             std::shared_ptr<RowDeriver> deriver, DbTransaction& read);
    ~RowFetch();
    RowFetch(const RowFetch&) = delete;
    RowFetch& operator=(const RowFetch&) = delete;

    // Fetches at most `rows` more rows (all when negative); true once the select has no more.
    bool fetch(int rows = -1);
    bool done() const { return done_; }
    int rowCount() const { return store_.rowCount(); }
    const std::vector<FieldDef>& fields() const { return fields_; }
    // The rows fetched; the fetch is finished with.
    RowStore take();

private:
    void storeCurrentRow();

    std::unique_ptr<DbStatement> statement_;
    std::unique_ptr<DbCursor> cursor_;
    std::vector<FieldDef> fields_;
    std::shared_ptr<RowDeriver> deriver_;
    RowStore store_;
    RowStore::Builder row_;
    bool done_ = false;
};
