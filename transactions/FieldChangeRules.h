#pragma once
#include <QHash>
#include <QObject>
#include <QString>

class CategoryLists;
class RecordSet;
struct PostingContext;

// What happens when a field of a transaction row changes, by the program or by the user (every
// write goes through RecordSet::setValue, which calls dispatch): the recalculation and stale
// marks, the dirty mark, the amount rule, the date rule and the category rules. Which rule a
// field gets depends on the dataset, as the binding table of the posting rules says.
class FieldChangeRules : public QObject
{
    Q_OBJECT
public:
    FieldChangeRules(PostingContext& context, CategoryLists& categories);

    // The field-change handler of the five transaction datasets.
    void dispatch(RecordSet& records, const QString& field);

    void amountChanged(RecordSet& records, const QString& field);
    void typeChanged(RecordSet& records);
    void dateChanged(RecordSet& records);
    void category1Changed(RecordSet& records);
    // Place, purpose and comment.
    void otherFieldChanged(RecordSet& records, const QString& field);

    // The budget category that goes with a type chosen in a grid (the statement import's grid
    // keeps 980 and 990 for type 7 and replaces 981 and 982).
    void applyTypeDefaultCategory(RecordSet& records, int newType);

    // The statement import's amounts change by (new - old): old is the value the edit started
    // with or the last one set since. Called when an edit or insert of the import target begins.
    void startAmountTracking(RecordSet& records);

private:
    // The class (TICID) of a budget category; empty when there is no such category.
    QString categoryClass(int category) const;
    void markTypeChange(RecordSet& records);
    void markRowForRecalculation(RecordSet& records);
    void trackImportBalance(RecordSet& records, const QString& field, double stored);

    PostingContext& context_;
    CategoryLists& categories_;
    QHash<QString, double> importAmounts_; // TRDEBAA / TRCREAA as last seen in the current edit
};
