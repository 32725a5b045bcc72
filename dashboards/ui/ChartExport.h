#pragma once
#include <QString>
#include <functional>

class QChart;
class QChartView;
class QValueAxis;
class QToolButton;
class QWidget;

// The "Save Chart as PNG..." button of a chart: asks for a file in the documents folder and
// saves the chart's picture there; a picture that cannot be written is reported through
// failed (the message for the user).
namespace ChartExport {

QToolButton* button(QWidget* parent, QChartView* view, const QString& fileName,
                    std::function<void(const QString&)> failed);

// The value axis over low..high with a small margin, rounded to whole numbers.
void fitAmountAxis(QValueAxis* axis, double low, double high);
// Shows chart in view and frees the chart it replaces.
void replaceChart(QChartView* view, QChart* chart);

} // namespace ChartExport
