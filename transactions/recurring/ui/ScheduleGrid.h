#pragma once
#include "transactions/recurring/ScheduleAccountColumns.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class Dataset;
class LookupDelegate;
class SectionGridModel;
class TallicorGrid;

// The grid of scheduled definitions (grRecurTrans): interval, start date, type, budget, place,
// purpose and comment, then a pair of amount columns for every account slot of the three kinds.
// Lookup columns show names and offer drop-downs; the type cell applies the type's default
// budget category; new place and purpose names (and budget names while allowed) are created.
class PairTitleOverlay;

class ScheduleGrid : public QObject
{
    Q_OBJECT
public:
    explicit ScheduleGrid(TallicorGrid* grid);

    TallicorGrid* grid() const { return grid_; }
    SectionGridModel* model() const { return model_; }
    Dataset* definitions() const;

    // Fixed columns in grid order, then the 180 amount columns, then TRID and TRORDER.
    static const QStringList& columnFields();
    int columnOf(const QString& field) const;

    // Shows the data module's definitions (again, when the data module changed).
    void bind();
    // Shows and titles the account pairs by the plan; the first time, every amount column takes
    // the width of "Scheduled Transactions Grid Column Width".
    void rebuildAccountColumns(const QList<ScheduleAccountColumns::Pair>& pairs);
    bool accountColumnsBuilt() const { return built_; }
    // The custom columns (place, purpose, comment): shown by "Use Custom 1..3" and captioned by
    // the custom names; new budget names accepted only while allowed.
    void applyCustomColumns(bool demo);
    void setNewBudgetNamesAllowed(bool allowed);
    void applyFormats();

    // The last shown amount column (its right edge is drawn black).
    int lastVisibleAmountColumn() const;
    bool isRightAmountColumn(int column) const;

private:
    void configureModel();
    void applyColumns();
    void syncAmountWidths(int logical, int newSize);
    void applyRowColors();
    void applyPairTitles();

    TallicorGrid* grid_;
    SectionGridModel* model_ = nullptr;
    QPointer<Dataset> bound_;
    LookupDelegate* intervalDelegate_ = nullptr;
    LookupDelegate* typeDelegate_ = nullptr;
    LookupDelegate* budgetDelegate_ = nullptr;
    LookupDelegate* placeDelegate_ = nullptr;
    LookupDelegate* purposeDelegate_ = nullptr;
    QList<ScheduleAccountColumns::Pair> pairs_;
    PairTitleOverlay* pairTitles_ = nullptr;
    bool built_ = false;
    bool resizing_ = false;
    bool customShown_[3] = {true, true, true};
    QString customTitles_[3];
};
