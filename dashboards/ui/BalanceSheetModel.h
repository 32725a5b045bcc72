#pragma once
#include "dashboards/BalanceSheet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSet>

// The budget dashboard's grid: for each fiscal month a group line with the month's name, the
// month's lines and a footer line of totals, savings and balances. Columns follow the
// dashboard's column numbers 0..37. Budget cells of month lines with a category are editable.
class BalanceSheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ColFY = 0, ColPN, ColFIFY, ColFIPN, ColIncCat, ColIncName, ColIncPY, ColIncBudget, ColIncActual,
        ColIncVariance, ColIncVariancePct, ColExpCat, ColExpName, ColExpPY, ColExpPP, ColExpPQ, ColExpBudget,
        ColBudgetToInc, ColBudgetToExp, ColExpActual, ColActualPct, ColAvailable, ColAvailablePct,
        ColTrReim, ColTrSpecial, ColTrSavings, ColSaveBudget, ColSaveBudgetPct, ColSaveActual, ColSaveActualPct,
        ColSaveAll, ColSaveAllPct, ColBalance, ColReimBalance, ColProjects, ColProjectedReim, ColProjectedSpec,
        ColProjected, ColumnCount
    };
    enum class RowKind { Group, Line, Footer };
    struct DisplayRow
    {
        RowKind kind = RowKind::Line;
        int fiscalMonth = 0;
        int tableRow = -1; // lines: the row of mtBalanceSheet
    };
    static constexpr int LinkRole = Qt::UserRole + 1;

    explicit BalanceSheetModel(BalanceSheet& sheet, QObject* parent = nullptr);

    void reload();
    // Budget edits change a month's lines, its footer and the year total.
    void refreshFigures();
    const DisplayRow& displayRow(int row) const { return rows_[row]; }
    int displayRowOfTableRow(int tableRow) const;
    static QString fieldOf(int column);
    static int columnOfField(const QString& field);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The figure behind a cell is a link (drill-down) when it is not empty.
    bool isLink(const QModelIndex& index) const;

signals:
    // An edit failed: the message for the user.
    void editFailed(const QString& text);

private:
    QVariant lineValue(const DisplayRow& r, int column) const;
    QVariant footerValue(const DisplayRow& r, int column) const;
    QString text(int column, const QVariant& value, bool footer) const;
    QVariant background(const DisplayRow& r, int column) const;

    BalanceSheet& sheet_;
    QList<DisplayRow> rows_;
    std::map<int, BalanceSheet::GroupFooter> footers_;
};
