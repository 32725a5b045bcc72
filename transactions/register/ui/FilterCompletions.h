#pragma once
#include <QObject>

#include <functional>

class Dataset;
class QLineEdit;
class TallicorGrid;

// The completions of the register's header filter boxes. Each filter list scans the register's
// whole date window, so a list is read when its box first takes the focus after a rebuild of the
// register, not with every rebuild: opening the register and changing a filter cost only the
// register's own query.
class FilterCompletions : public QObject
{
    Q_OBJECT
public:
    // listFor gives the filter list of a field (TRTYPEID, TRCAT1..3, TRRMK), or null.
    FilterCompletions(TallicorGrid* grid, std::function<Dataset*(const QString& field)> listFor);

    // After a rebuild: watches the filter boxes and refills the one that has the focus now.
    void arm();

    static const QStringList& fields();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* editorOf(const QString& field) const;
    void fill(const QString& field);

    TallicorGrid* grid_;
    std::function<Dataset*(const QString&)> listFor_;
};
