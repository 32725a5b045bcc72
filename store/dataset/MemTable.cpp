#include "store/dataset/MemTable.h"

MemTable::MemTable(QObject* parent) : RecordSet(parent) {}

void MemTable::setFields(std::vector<FieldDef> fields)
{
    definedFields_ = std::move(fields);
}

void MemTable::setRows(std::vector<QVariantList> rows)
{
    const auto width = static_cast<qsizetype>(isActive() ? fields_.size() : definedFields_.size());
    for (QVariantList& row : rows)
        row.resize(width);
    if (isActive())
        replaceRows(std::move(rows));
    else
        initialRows_ = std::move(rows);
}

void MemTable::emptyTable()
{
    if (isActive())
        replaceRows({});
    else
        initialRows_.clear();
}

std::vector<FieldDef> MemTable::loadFields()
{
    return definedFields_;
}

RowStore MemTable::loadRows()
{
    RowStore store = storeFor(definedFields_);
    if (isActive()) { // refresh: the rows live here, there is nothing to re-read
        if (static_cast<size_t>(rows().columnCount()) == definedFields_.size())
            return rows();
        for (int row = 0; row < rows().rowCount(); ++row)
            store.append(rows().row(row)); // the field list changed: cut or filled with nulls
        return store;
    }
    store.reserve(static_cast<int>(initialRows_.size()));
    for (const QVariantList& row : initialRows_)
        store.append(row); // cut or filled with nulls to the fields
    initialRows_ = {};
    return store;
}
