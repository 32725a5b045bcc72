#pragma once
#include <QList>

class Dataset;
class Tdm;

// Deletes the given rows of set (any order, repeats allowed) in one write transaction of module.
// When the database refuses one, nothing is deleted: the transaction is rolled back, the set read
// again with its cursor back where it was, and the error (a DbError, or anything else) rethrown
// for the caller to word. Returns how many rows went, and the row the cursor stood on before.
struct RowDeletion
{
    int deleted = 0;
    int rowBefore = -1;

    static RowDeletion run(Tdm& module, Dataset& set, QList<int> rows);
};
