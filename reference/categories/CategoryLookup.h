#pragma once
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "store/dataset/Dataset.h"

// Names by number over a lookup list (qCat1Lookup .. qCat3Lookup, the type list): what a category
// cell shows and how a typed name finds its number. The index follows the list: it is rebuilt
// whenever the list is (re-)read. A number the list does not hold (a deleted category) shows as
// an empty cell.
class CategoryLookup : public QObject
{
    Q_OBJECT
public:
    // keyField and nameField of the list's rows ("TIID", "TIDSC30").
    CategoryLookup(Dataset* list, QString keyField, QString nameField, QObject* parent = nullptr);

    Dataset* list() const { return list_; }
    // Opens the list when it is closed (the index is then built).
    void ensureOpen();

    QString nameOf(const QVariant& key) const;
    // The number of a name: the exact name first, then the same name in another case when
    // caseSensitive is false. -1 when none.
    int keyOf(const QString& name, bool caseSensitive = false) const;
    // The names in the list's order.
    QStringList names() const { return names_; }
    bool isEmpty() const { return names_.isEmpty(); }

signals:
    void changed();

private:
    void rebuild();

    QPointer<Dataset> list_;
    QString keyField_;
    QString nameField_;
    QHash<int, QString> nameByKey_;
    QHash<QString, int> keyByName_;      // exact
    QHash<QString, int> keyByFoldedName_; // case folded
    QStringList names_;
};
