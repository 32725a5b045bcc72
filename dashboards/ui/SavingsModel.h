#pragma once
#include "dashboards/SavingsDashboard.h"

#include <QAbstractTableModel>
#include <QList>

// A savings dashboard's grid: for each class a heading ("Income", "Expenses", "Investments",
// "Savings Transactions"), its category rows and a "Total ..." footer, then the six summary
// rows. Columns: the category, twelve values, "Average" and "Total".
class SavingsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColName = 0, ColFirstValue = 1, ColAverage = 13, ColTotal = 14, ColumnCount = 15 };
    enum class RowKind { Heading, Line, Footer, Summary };
    struct DisplayRow
    {
        RowKind kind = RowKind::Line;
        QString classCode;
        int index = -1; // lines: the table row; summary rows: their position
    };
    static constexpr int LinkRole = Qt::UserRole + 1;

    explicit SavingsModel(SavingsDashboard& dashboard, QObject* parent = nullptr);

    void reload();
    const DisplayRow& displayRow(int row) const { return rows_[row]; }
    // The highlighted (sky blue) value column, 0 for none.
    void setHighlightedColumn(int column) { highlighted_ = column; }
    // A month or year cell of a category row with an amount.
    bool isLink(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVariant value(const DisplayRow& r, int column) const;
    QVariant background(const DisplayRow& r, int column) const;

    SavingsDashboard& dashboard_;
    QList<DisplayRow> rows_;
    int highlighted_ = 0;
};
