/*
 * Plots three line series over the quarters of the NetWorth sheet: assets, liabilities and net
 * worth. seriesValues reads the sheet's side totals. refresh builds a new chart each time and
 * hands it to ChartExport::replaceChart, which frees the old one. The export button and savePng
 * both save the view's grabbed picture as a PNG.
 */
#include "dashboards/ui/NetWorthChart.h"

#include "dashboards/NetWorth.h"
#include "dashboards/ui/ChartExport.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QToolButton>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

NetWorthChart::NetWorthChart(NetWorth& sheet, QWidget* parent) : QWidget(parent), sheet_(sheet)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QChartView(new QChart(), this);
    view_->setObjectName(QStringLiteral("chNetWorth"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumHeight(160);
    layout->addWidget(view_, 1);
    layout->addWidget(ChartExport::button(this, view_, QStringLiteral("networth.png"),
                                          [this](const QString& text) { emit saveFailed(text); }),
                      0, Qt::AlignRight);
}

QList<QList<double>> NetWorthChart::seriesValues() const
{
    // Three lists are always returned, and they are empty until the sheet is loaded, so refresh
    // can index all three.
    QList<QList<double>> out(3);
    if (!sheet_.isLoaded())
        return out;
    // The side index passed decides the series: 1 for assets, 2 for liabilities and 0 for the net
    // total.
    const NetWorth::Balances assets = sheet_.sideTotal(1);
    const NetWorth::Balances liabilities = sheet_.sideTotal(2);
    const NetWorth::Balances net = sheet_.sideTotal(0);
    for (int q = 0; q < NetWorth::Quarters; ++q) {
        out[0] << assets[q];
        out[1] << liabilities[q];
        out[2] << net[q];
    }
    return out;
}

void NetWorthChart::refresh()
{
    auto* chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setTitle(sheet_.isLoaded() ? tr("Net worth at the end of each quarter") : QString());
    const QList<QList<double>> values = seriesValues();
    const QStringList names = {tr("Assets"), tr("Liabilities"), tr("Net Worth")};
    const QList<QColor> colors = {QColor(0x2E, 0x8B, 0x57), QColor(0xC0, 0x39, 0x2B), QColor(0x1F, 0x4E, 0x9C)};
    // the quarters as the grid titles them, each label on its point
    auto* axisX = new QCategoryAxis();
    // The half-unit padding on both sides keeps the first and last points, at x = 1 and x =
    // Quarters, away from the plot's edges.
    axisX->setRange(0.5, NetWorth::Quarters + 0.5);
    axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Labels are added only when the sheet has a year. Otherwise the axis has a range and no
    // titles.
    if (sheet_.year())
        for (int q = 1; q <= NetWorth::Quarters; ++q)
            axisX->append(NetWorth::columnTitle(sheet_.year(), q), q);
    auto* axisY = new QValueAxis();
    // low and high start at zero, so the value axis always includes zero. Values from 200 to 900
    // give low 0, high 900 and a margin of 46.
    double low = 0, high = 0;
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    for (int s = 0; s < 3; ++s) {
        auto* series = new QLineSeries();
        series->setName(names[s]);
        QPen pen(colors[s]);
        // The net worth series is drawn one pixel thicker than the two sides.
        pen.setWidth(s == 2 ? 3 : 2);
        series->setPen(pen);
        for (int q = 0; q < values[s].size(); ++q) {
            series->append(q + 1, values[s][q]);
            low = std::min(low, values[s][q]);
            high = std::max(high, values[s][q]);
        }
        chart->addSeries(series);
        // Each series is attached to the axes only after it is added to the chart, which already
        // holds both axes.
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
    ChartExport::fitAmountAxis(axisY, low, high);
    ChartExport::replaceChart(view_, chart);
}

bool NetWorthChart::savePng(const QString& path) const
{
    return view_->grab().save(path, "PNG");
}
