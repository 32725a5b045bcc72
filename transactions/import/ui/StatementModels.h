#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <functional>

class StatementImport;

// The source grid: "Import" (the tick) and the statement's fields, one row per line. Flagged
// lines are tinted and cannot be ticked.
class StatementSourceModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit StatementSourceModel(QObject* parent = nullptr);
    void setImport(StatementImport* run);
    void refresh();
    // The tick was changed: the frame re-reads the target and the footer.
    std::function<void(int lineId, bool ticked)> onTick;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    StatementImport* run_ = nullptr;
};

// The target grid: one proposed transaction per line, with why a line is not proposed.
class StatementTargetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { UserMapping, Date, Type, Budget, Place, Purpose, Comment, Increase, Decrease, Note, ColumnCount };

    explicit StatementTargetModel(QObject* parent = nullptr);
    void setImport(StatementImport* run);
    void setNames(QHash<int, QString> types, QHash<int, QString> budget, QHash<int, QString> places,
                  QHash<int, QString> purposes);
    void setAccountName(const QString& name) { accountName_ = name; }
    void refresh();
    // A proposal's type, category or comment was changed by the user (the frame learns the rule).
    std::function<void(int lineId, int type, int c1, int c2, int c3, const QString& comment)> onCorrect;

    const QHash<int, QString>& names(Column column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    StatementImport* run_ = nullptr;
    QHash<int, QString> types_, budget_, places_, purposes_;
    QString accountName_;
};

// The mapping grid: "Source Column" and "Target Column" (the role), one row per column.
class StatementMappingModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit StatementMappingModel(QObject* parent = nullptr);
    void setRows(const QStringList& sourceNames, const std::vector<int>& codes);
    std::function<void(int column, int code)> onChange;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    QStringList names_;
    std::vector<int> codes_;
};
