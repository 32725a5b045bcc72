#pragma once
#include <QList>
#include <QWidget>
#include <optional>

class SavingsDashboard;
class QChartView;

// The savings of each month (or year) of a savings dashboard as bars, with their average
// drawn across: the figures of the dashboard's first summary row ("Net Savings"). Can be saved as
// a PNG picture.
class SavingsChart : public QWidget
{
    Q_OBJECT
public:
    explicit SavingsChart(SavingsDashboard& dashboard, QWidget* parent = nullptr);

    void refresh();
    // The bars (empty cells as 0) and the average line's value.
    QList<double> barValues() const;
    std::optional<double> averageValue() const;
    bool savePng(const QString& path) const;
    QChartView* view() const { return view_; }

signals:
    void saveFailed(const QString& text);

private:
    SavingsDashboard& dashboard_;
    QChartView* view_ = nullptr;
};
