#pragma once
// Grids over in-memory tables for the grid tests.
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/MemTable.h"

#include <memory>
#include <vector>

inline FieldDef gridField(const QString& name, QMetaType::Type type = QMetaType::QString, bool readOnly = false)
{
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = type == QMetaType::QString ? 60 : 0;
    def.readOnly = readOnly;
    return def;
}

// An open table with these fields and rows, counting its posts, and a grid showing it.
struct GridFixture
{
    GridFixture(std::vector<FieldDef> fields, std::vector<QVariantList> rows, int tag = 0,
                const QString& gridName = QStringLiteral("grTest"))
    {
        table = std::make_unique<MemTable>();
        table->setObjectName(QStringLiteral("mtTest"));
        table->setFields(std::move(fields));
        table->setRows(std::move(rows));
        table->setTag(tag);
        table->afterPost = [this](RecordSet&) { ++posts; };
        table->open();
        grid = std::make_unique<TallicorGrid>();
        grid->setObjectName(gridName);
        grid->setRecordSet(table.get());
        grid->resize(700, 400);
    }

    QVariant value(int row, const QString& field) const { return table->valueAt(row, table->fieldIndex(field)); }
    QModelIndex index(int row, const QString& field) const
    {
        return grid->model()->index(row, grid->columnOfField(field));
    }
    // Makes a cell current in the grid (the table follows).
    void setCurrent(int row, const QString& field) { grid->setCurrentIndex(index(row, field)); }
    QStringList column(const QString& field) const
    {
        QStringList values;
        for (int row = 0; row < table->rowCount(); ++row)
            values << value(row, field).toString();
        return values;
    }

    std::unique_ptr<MemTable> table;
    std::unique_ptr<TallicorGrid> grid;
    int posts = 0;
};
