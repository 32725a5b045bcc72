#pragma once
#include "store/dataset/DatasetModel.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <functional>

class TallicorGrid;

// A record set in a section grid, with what the section grids show beyond the plain values:
// titles (two-level titles are written "upper|lower" and drawn on two lines), hints on the
// titles, check-box columns (1 checked, anything else unchecked), lookup columns that show the
// name of a key held in another list, a fixed cell background per column, and columns whose
// typed value goes through a rule of the section instead of a plain assignment.
class SectionGridModel : public DatasetModel
{
    Q_OBJECT
public:
    explicit SectionGridModel(RecordSet* records, QObject* parent = nullptr);

    // Shows records in the grid through a new model with these columns, owned by parent and set
    // up by `configure` before the grid sees it. `model`, the one shown so far (or null), is
    // deleted and pointed to the new one.
    static void showIn(TallicorGrid* grid, SectionGridModel*& model, RecordSet* records, const QStringList& columns,
                       QObject* parent, const std::function<void()>& configure);

    void setTitle(const QString& field, const QString& title);
    QString title(const QString& field) const;
    void setHint(const QString& field, const QString& hint);
    void setCheckColumn(const QString& field);
    bool isCheckColumn(const QString& field) const;
    // The cell shows textField of the row of list whose keyField equals the value.
    void setLookup(const QString& field, RecordSet* list, const QString& keyField, const QString& textField);
    QString lookupText(const QString& field, const QVariant& key) const;
    void setBackground(const QString& field, const QColor& color);
    // A typed value of this field is handed to the rule with the row in edit.
    using Setter = std::function<void(RecordSet& records, const QVariant& value)>;
    void setSetter(const QString& field, Setter setter);
    // Colours of a whole row (background, text); invalid colours leave the row as it is.
    struct RowColors
    {
        QColor background;
        QColor text;
    };
    void setRowColors(std::function<RowColors(int row)> colors) { rowColors_ = std::move(colors); }

    // "upper|lower" as drawn: two lines.
    static QString drawnTitle(const QString& title);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct Lookup
    {
        QPointer<RecordSet> list;
        QString keyField;
        QString textField;
        mutable QHash<QString, QString> names; // key as text -> name
        mutable bool stale = true;
    };
    static QString keyText(const QVariant& key);
    void watch(RecordSet* list);
    bool setThroughRule(const QModelIndex& index, const Setter& setter, const QVariant& value);

    QHash<QString, QString> titles_;
    QHash<QString, QString> hints_;
    QHash<QString, bool> checks_;
    QHash<QString, Lookup> lookups_;
    QHash<QString, QColor> backgrounds_;
    QHash<QString, Setter> setters_;
    std::function<RowColors(int row)> rowColors_;
    QSet<const RecordSet*> watched_;
};
