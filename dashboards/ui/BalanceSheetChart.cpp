/*
 * Draws the balance sheet's monthly budget and actual figures as a bar chart. refresh takes four
 * series from seriesValues, which reads them from the sheet's footer sums for fiscal months 1 to
 * 12. It then puts a new chart into the view and deletes the old one. The export button asks for a
 * file name and saves the view's picture through savePng; a failure is reported through
 * saveFailed.
 */
#include "dashboards/ui/BalanceSheetChart.h"

#include "dashboards/BalanceSheet.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QStandardPaths>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

BalanceSheetChart::BalanceSheetChart(BalanceSheet& sheet, QWidget* parent) : QWidget(parent), sheet_(sheet)
{
    // The chart takes all spare height, and the export button sits at the right below it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QChartView(new QChart(), this);
    view_->setObjectName(QStringLiteral("chBudgetChart"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumHeight(160);
    bExport_ = new QToolButton(this);
    bExport_->setText(tr("Save Chart as PNG..."));
    bExport_->setObjectName(QStringLiteral("bSaveChart"));
    connect(bExport_, &QToolButton::clicked, this, &BalanceSheetChart::exportPng);
    layout->addWidget(view_, 1);
    layout->addWidget(bExport_, 0, Qt::AlignRight);
}

QList<QList<double>> BalanceSheetChart::seriesValues() const
{
    // Four lists in the order of the chart's series. They stay empty while the sheet is not
    // loaded, which leaves the chart without bars.
    QList<QList<double>> out(4);
    if (!sheet_.isLoaded())
        return out;
    for (int month = 1; month <= 12; ++month) {
        const BalanceSheet::GroupFooter f = sheet_.footer(month);
        out[0] << f.sums.at(QStringLiteral("INC_BUDGET_AA"));
        out[1] << f.sums.at(QStringLiteral("INC_ACTUAL_AA"));
        out[2] << f.sums.at(QStringLiteral("EXP_BUDGET_AA"));
        out[3] << f.sums.at(QStringLiteral("EXP_ACTUAL_AA"));
    }
    return out;
}

void BalanceSheetChart::refresh()
{
    // A new chart is built on every refresh instead of the current one being edited in place.
    auto* chart = new QChart();
    chart->setTitle(sheet_.isLoaded() ? tr("Budget and actual, fiscal year %1").arg(sheet_.fiscalYear()) : QString());
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setAnimationOptions(QChart::NoAnimation);
    const QList<QList<double>> values = seriesValues();
    const QStringList names = {tr("Budget Income"), tr("Actual Income"), tr("Budget Expenses"), tr("Actual Expenses")};
    const QList<QColor> colors = {QColor(0x9C, 0xD3, 0x9C), QColor(0x2E, 0x8B, 0x57), QColor(0xF4, 0xB1, 0x83),
                                  QColor(0xC0, 0x39, 0x2B)};
    auto* series = new QBarSeries();
    double top = 0;
    for (int i = 0; i < 4; ++i) {
        auto* set = new QBarSet(names[i]);
        set->setColor(colors[i]);
        set->setBorderColor(colors[i].darker(120));
        for (double v : values[i]) {
            *set << v;
            top = std::max(top, v);
        }
        series->append(set);
    }
    chart->addSeries(series);
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << sheet_.calendar().groupCaption(m).left(3);
    auto* axisX = new QBarCategoryAxis();
    axisX->append(months);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis();
    // The axis runs from 0 to 10% above the highest bar, so a top of 5000 gives 5500. When no
    // value is positive, it runs from 0 to 1, so the range is never empty.
    axisY->setRange(0, top > 0 ? top * 1.1 : 1);
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    // The view does not delete the chart it replaces, so the old chart is deleted here after the
    // swap.
    QChart* old = view_->chart();
    view_->setChart(chart);
    delete old;
}

bool BalanceSheetChart::savePng(const QString& path) const
{
    // Grabs the view's rendered pixels; returns false when the file cannot be written.
    return view_->grab().save(path, "PNG");
}

void BalanceSheetChart::exportPng()
{
    // Proposes budget.png in the documents folder. A cancelled dialog returns an empty path, and
    // then nothing is saved.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Chart"), folder + QStringLiteral("/budget.png"),
                                                      tr("PNG pictures (*.png)"));
    if (path.isEmpty())
        return;
    if (!savePng(path))
        emit saveFailed(tr("The chart could not be saved to %1.").arg(path));
}
