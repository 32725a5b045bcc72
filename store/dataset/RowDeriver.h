#pragma once
#include "store/dataset/RowStore.h"

#include <vector>

class DbCursor;
class DbTransaction;
struct FieldDef;

// Rows a record set derives from its fetched rows while they stream in, so that the engine does
// not have to sort the whole result to place them (a group's totals after the group's rows).
// Called with each fetched row before that row is stored; it may store rows of its own first.
class RowDeriver
{
public:
    virtual ~RowDeriver() = default;
    // Before the first row of every fetch: the fields of the rows, the transaction they are read on.
    virtual void begin(const std::vector<FieldDef>& fields, DbTransaction& read) = 0;
    virtual void beforeRow(const DbCursor& cursor, RowStore::Builder& rows) = 0;
    // After the last row.
    virtual void end(RowStore::Builder& rows) = 0;
};
