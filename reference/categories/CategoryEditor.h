#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include "store/dataset/Dataset.h"
class RecordSet;
class Tdm;

// qCat (tag 110): the categories of one type, editable, with the rules of its rows. New rows take
// the next free number of their type (getCatID); a new row nothing was typed into is dropped
// silently when posted; deleting only marks the row. After every post and delete the category
// lookups of the transaction grids are re-read.
//
// One editor per data module (of()); its dataset lives on the module and is made again after the
// module reconnected.
class CategoryEditor : public QObject
{
    Q_OBJECT
public:
    static constexpr int Tag = 110;
    static constexpr int NameLength = 30;
    // The class of places and purposes typed into a grid.
    static constexpr char GridClass[] = "X";
    static const QString NameCutNotice;

    static CategoryEditor& of(Tdm& module);

    Dataset* qCat();
    QString type() const { return type_; }
    // Closes qCat (a pending insert that was never typed into is dropped, other changes are
    // posted) and reopens it on the type: "C1", "C2" or "C3".
    void openType(const QString& titleType);
    void close();

    // The name as it can be stored: cut to the column's 30 characters (the user is told once per
    // cut name through the module's information box).
    QString storableName(const QString& text);

    // A name typed into a grid that is not in its list: a new row of the type with the class
    // ("X" for places and purposes typed into a transaction grid, the row's transaction type for
    // budget categories), order 1 for places and purposes. Returns the new row's number. The
    // editing marks of the row being typed into are left as they were: the caller assigns the
    // number to its row afterwards, which marks that row changed.
    int addCategoryFromGrid(const QString& titleType, const QString& text, const QString& classCode);

    // The current row's deletion mark; false when qCat has no rows.
    bool deleteCurrent();

private:
    explicit CategoryEditor(Tdm& module);
    void bindRules(Dataset& records);
    void rereadLookups();

    Tdm& module_;
    QPointer<Dataset> qCat_;
    QString type_ = QStringLiteral("C2");
};
