#pragma once
#include "loans/LoanReport.h"
#include "store/dataset/DatasetModel.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDate>

class LoanSchedule;

// A schedule's payments in its grid, the row of the current year and month in the totals colour.
class LoanScheduleModel : public DatasetModel
{
    Q_OBJECT
public:
    LoanScheduleModel(LoanSchedule& schedule, QObject* parent = nullptr);

    void setToday(const QDate& today) { today_ = today; }
    void setHighlight(const QColor& color) { highlight_ = color; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QDate today_ = QDate::currentDate();
    QColor highlight_;
};

// A schedule's summary: the payoff date, the loan term and the time remaining, then the total
// interest and cost of its payments; the alternative's also gives the interest it saves
// against the schedule.
class LoanSummaryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    LoanSummaryModel(LoanSchedule& schedule, LoanSchedule* compareWith, QObject* parent = nullptr);

    // Reads the schedule's summary rows and totals again.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<LoanSummaryLine>& lines() const { return lines_; }

private:
    LoanSchedule& schedule_;
    LoanSchedule* compareWith_;
    QList<LoanSummaryLine> lines_;
};
