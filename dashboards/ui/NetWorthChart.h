#pragma once
#include <QList>
#include <QWidget>

class NetWorth;
class QChartView;

// Assets, liabilities and the net worth at the end of each of the twelve quarters: the same
// totals as the grid's side footers and its "Net Worth" footer. Can be saved as a PNG picture.
class NetWorthChart : public QWidget
{
    Q_OBJECT
public:
    explicit NetWorthChart(NetWorth& sheet, QWidget* parent = nullptr);

    void refresh();
    // The three series by quarter: assets, liabilities, net worth.
    QList<QList<double>> seriesValues() const;
    bool savePng(const QString& path) const;
    QChartView* view() const { return view_; }

signals:
    void saveFailed(const QString& text);

private:
    NetWorth& sheet_;
    QChartView* view_ = nullptr;
};
