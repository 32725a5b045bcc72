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

std::vector<QVariantList> MemTable::loadRows()
{
    std::vector<QVariantList> rows;
    if (isActive()) { // refresh: the rows live here, there is nothing to re-read
        rows = this->rows();
    } else {
        rows = std::move(initialRows_);
        initialRows_ = {};
    }
    for (QVariantList& row : rows)
        row.resize(static_cast<qsizetype>(definedFields_.size()));
    return rows;
}
