#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <exception>
#include <functional>

#include "store/dataset/RecordSet.h"

// Shows a record set (Dataset or MemTable) in a Qt grid. Columns are the record set's visible
// fields (or the list given); editing a cell moves the record set to that row, starts an edit and
// sets the value through the record set, so every rule bound to it runs. Moving to another row
// posts a pending edit, as in the grids the program's users know. Reading never touches the
// database: the rows are in memory.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(RecordSet* records, QObject* parent = nullptr);

    RecordSet* recordSet() const { return records_; }
    // The fields shown, in order; all visible fields when not set.
    void setColumns(const QStringList& fields);
    QStringList columns() const;
    QString fieldAt(int column) const;
    int columnOf(const QString& field) const;

    // Text shown for a value (number formats of the field); replaceable per model. Without it:
    // nothing for null, dates and times in ISO form, numbers in the locale without grouping.
    std::function<QString(const FieldDef&, const QVariant&)> displayText;
    // Called with the error when an edit through setData fails (a store error while posting the
    // row left, a value that does not fit the field); setData then returns false. A SilentAbort is
    // not an error and is not passed on. Without a handler the text goes to the log. The handler must not throw.
    std::function<void(std::exception_ptr)> errorHandler;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void connectRecordSet();
    void rebuildColumns();
    void resetFromRecordSet();
    const FieldDef* fieldOf(int column) const;
    // Editor input to the field's type: numbers and dates typed in the user's locale as well.
    static QVariant fromEditor(const FieldDef& field, const QVariant& value);
    static QString plainText(const FieldDef& field, const QVariant& value);

    QPointer<RecordSet> records_;
    QStringList columns_;
    std::vector<int> fieldIndexes_;
    int rowCount_ = 0; // rows the views have been told of (changes arrive as signals)
};
