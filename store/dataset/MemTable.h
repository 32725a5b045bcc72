#pragma once
#include "store/dataset/RecordSet.h"

// An in-memory table (report tables, the statement import's proposed rows, the vault's lists):
// the same cursor, states and events as a dataset, with rows kept only in memory.
class MemTable : public RecordSet
{
    Q_OBJECT
public:
    explicit MemTable(QObject* parent = nullptr);

    // The columns; set before open().
    void setFields(std::vector<FieldDef> fields);
    // Replaces every row at once: while open at once (a pending edit is dropped), else open()
    // starts with these rows. Rows shorter than the field list get nulls. close() drops the rows;
    // refresh() keeps them.
    void setRows(std::vector<QVariantList> rows);
    void emptyTable();

protected:
    std::vector<FieldDef> loadFields() override;
    RowStore loadRows() override;
    QVariantList storeInsert(const QVariantList& row) override { return row; }
    QVariantList storeUpdate(const QVariantList&, const QVariantList& newRow) override { return newRow; }
    void storeDelete(const QVariantList&) override {}

private:
    std::vector<FieldDef> definedFields_;
    std::vector<QVariantList> initialRows_;
};
