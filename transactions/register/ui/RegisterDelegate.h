#pragma once
#include "shell/ui/grid/GridItemDelegate.h"
#include "transactions/register/RegisterLookups.h"

#include <QColor>
#include <QPointer>

class RecordSet;

// Cells of the register and forecast grids: the colours of highlighted, subtotal and imbalanced
// transfer rows, the dark line after each account and after the text columns, and the editors of
// the numbered columns (type, budget category, place, purpose) as drop-downs of names. A place or
// purpose typed that is not in its list becomes a new one; a budget category too while "Allow New
// Budget Categories" is on.
class RegisterDelegate : public GridItemDelegate
{
    Q_OBJECT
public:
    RegisterDelegate(TallicorGrid* grid, bool forecast);

    void setLookups(RegisterLookups* lookups) { lookups_ = lookups; }
    // The logical column after which the text columns end (a dark line on its right edge).
    void setTextEdgeColumn(int column) { textEdge_ = column; }

    // Whether a cell may be edited: never on subtotal rows, never the type and budget cells of
    // rows of type letter "A".
    static bool cellEditable(const RecordSet& records, int row, const QString& field);

    // Colours are Windows colour values (0x00BBGGRR).
    static QColor fromSettingsColor(int value);
    static QColor lineColor() { return fromSettingsColor(6316128); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QString fieldAt(int column) const;
    RecordSet* records() const;
    void commitName(RecordSet& records, int row, const QString& field, const QString& text) const;
    void commitDate(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const;

    TallicorGrid* grid_;
    bool forecast_;
    QPointer<RegisterLookups> lookups_;
    int textEdge_ = -1;
};
