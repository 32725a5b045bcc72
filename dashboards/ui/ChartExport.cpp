/*
 * Builds the "Save Chart as PNG..." button that saves a chart view's picture, and holds two
 * helpers that each refresh of a chart uses. The button's click asks for a path in the documents
 * folder and saves the view's grabbed picture there. fitAmountAxis sets a padded value range, and
 * replaceChart swaps in a newly built chart.
 */
#include "dashboards/ui/ChartExport.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QStandardPaths>
#include <QToolButton>
#include <QValueAxis>

namespace ChartExport {

QToolButton* button(QWidget* parent, QChartView* view, const QString& fileName,
                    std::function<void(const QString&)> failed)
{
    auto* b = new QToolButton(parent);
    b->setText(QObject::tr("Save Chart as PNG..."));
    b->setObjectName(QStringLiteral("bSaveChart"));
    // Using parent as the connection context drops the lambda when parent is destroyed. A
    // cancelled dialog returns an empty path and nothing is saved.
    QObject::connect(b, &QToolButton::clicked, parent, [parent, view, fileName, failed] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString path = QFileDialog::getSaveFileName(parent, QObject::tr("Save Chart"), folder + '/' + fileName,
                                                          QObject::tr("PNG pictures (*.png)"));
        if (!path.isEmpty() && !view->grab().save(path, "PNG"))
            failed(QObject::tr("The chart could not be saved to %1.").arg(path));
    });
    return b;
}

} // namespace ChartExport

void ChartExport::fitAmountAxis(QValueAxis* axis, double low, double high)
{
    // The margin is 5% of the span plus one. For low 0 and high 1000 the margin is 51 and the
    // range is -51..1051 before nice numbers round it. The +1 keeps the range from being empty
    // when low equals high.
    const double margin = (high - low) * 0.05 + 1;
    axis->setRange(low - margin, high + margin);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
}

void ChartExport::replaceChart(QChartView* view, QChart* chart)
{
    // The old chart is deleted only after the view holds the new one, so the view never points at
    // a freed chart.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}
