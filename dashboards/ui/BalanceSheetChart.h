#pragma once
#include <QWidget>

class BalanceSheet;
class QChart;
class QChartView;
class QToolButton;

// Budget against actual, income and expense, for each month of the dashboard's fiscal year:
// the same figures as the month footers of the grid. Can be saved as a PNG picture.
class BalanceSheetChart : public QWidget
{
    Q_OBJECT
public:
    explicit BalanceSheetChart(BalanceSheet& sheet, QWidget* parent = nullptr);

    // Draws the chart anew from the sheet's footers.
    void refresh();
    // The four series' values by fiscal month (1..12): budget income, actual income, budget
    // expenses, actual expenses.
    QList<QList<double>> seriesValues() const;
    bool savePng(const QString& path) const;
    QChartView* view() const { return view_; }

signals:
    // The picture could not be written: the message for the user.
    void saveFailed(const QString& text);

private:
    void exportPng();

    BalanceSheet& sheet_;
    QChartView* view_ = nullptr;
    QToolButton* bExport_ = nullptr;
};
