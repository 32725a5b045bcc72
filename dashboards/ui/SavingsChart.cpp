/*
 * Shows a savings dashboard's first summary row as a bar chart with a dashed average line, plus a
 * button that exports the chart as PNG. Each refresh builds a new QChart from the dashboard and
 * puts it in place of the old one; savePng captures the view as it is shown.
 */
#include "dashboards/ui/SavingsChart.h"

#include "dashboards/SavingsDashboard.h"
#include "dashboards/ui/ChartExport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QToolButton>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

SavingsChart::SavingsChart(SavingsDashboard& dashboard, QWidget* parent) : QWidget(parent), dashboard_(dashboard)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QChartView(new QChart(), this);
    view_->setObjectName(QStringLiteral("chSavings"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumHeight(150);
    layout->addWidget(view_, 1);
    // The default export file name depends on whether the dashboard spans months or years.
    const QString file =
        dashboard.span() == SavingsDashboard::Span::Months ? QStringLiteral("savings-by-month.png") : QStringLiteral("savings-by-year.png");
    // Export failures are passed on through saveFailed.
    layout->addWidget(
        ChartExport::button(this, view_, file, [this](const QString& text) { emit saveFailed(text); }), 0,
        Qt::AlignRight);
}

QList<double> SavingsChart::barValues() const
{
    QList<double> out;
    // Without a loaded dashboard or summary rows, the list is empty; a null value becomes a zero
    // bar.
    if (!dashboard_.isLoaded() || dashboard_.summaryRows().empty())
        return out;
    for (const std::optional<double>& v : dashboard_.summaryRows().front().values)
        out << v.value_or(0);
    return out;
}

std::optional<double> SavingsChart::averageValue() const
{
    if (!dashboard_.isLoaded() || dashboard_.summaryRows().empty())
        return std::nullopt;
    return dashboard_.summaryRows().front().average;
}

void SavingsChart::refresh()
{
    // A fresh chart is built each time, and ChartExport::replaceChart swaps it into the view.
    auto* chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignRight);
    const bool months = dashboard_.span() == SavingsDashboard::Span::Months;
    if (dashboard_.isLoaded())
        chart->setTitle(months ? tr("Savings by month, fiscal year %1").arg(dashboard_.firstYear())
                               : tr("Savings by year, %1 to %2").arg(dashboard_.firstYear()).arg(dashboard_.firstYear() + 11));
    const QList<double> values = barValues();
    auto* set = new QBarSet(tr("Net Savings"));
    set->setColor(QColor(0x2E, 0x8B, 0x57));
    // Both bounds start at 0, so the axis always includes zero: values 50 and 120 give a range of
    // 0 to 120.
    double low = 0, high = 0;
    for (double v : values) {
        *set << v;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    auto* bars = new QBarSeries();
    bars->append(set);
    chart->addSeries(bars);
    QStringList titles;
    for (int c = 1; c <= SavingsDashboard::Columns; ++c)
        titles << (months ? dashboard_.columnTitle(c).left(3) : dashboard_.columnTitle(c));
    auto* axisX = new QBarCategoryAxis();
    axisX->append(titles);
    chart->addAxis(axisX, Qt::AlignBottom);
    bars->attachAxis(axisX);
    auto* axisY = new QValueAxis();
    chart->addAxis(axisY, Qt::AlignLeft);
    bars->attachAxis(axisY);
    if (const std::optional<double> average = averageValue()) {
        // the average across the bars: a line over the category axis' positions
        auto* line = new QLineSeries();
        line->setName(tr("Average"));
        QPen pen(QColor(0xC0, 0x39, 0x2B));
        pen.setWidth(2);
        pen.setStyle(Qt::DashLine);
        line->setPen(pen);
        // The bars sit at category positions 0 to Columns - 1, each half a unit wide on either
        // side. A line from -0.5 to Columns - 0.5 therefore spans the whole plot, on a hidden
        // value axis with the same range.
        line->append(-0.5, *average);
        line->append(SavingsDashboard::Columns - 0.5, *average);
        chart->addSeries(line);
        auto* lineX = new QValueAxis();
        lineX->setRange(-0.5, SavingsDashboard::Columns - 0.5);
        lineX->setVisible(false);
        chart->addAxis(lineX, Qt::AlignBottom);
        line->attachAxis(lineX);
        line->attachAxis(axisY);
        // The average widens the axis range, so the line never falls outside the plot.
        low = std::min(low, *average);
        high = std::max(high, *average);
    }
    ChartExport::fitAmountAxis(axisY, low, high);
    ChartExport::replaceChart(view_, chart);
}

bool SavingsChart::savePng(const QString& path) const
{
    // The grab has the view's size on screen.
    return view_->grab().save(path, "PNG");
}
