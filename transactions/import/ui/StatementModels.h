#pragma once
#include <QAbstractTableModel>
#include <QColor>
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

    // The statement column (1-based, 0 = none) painted sky blue while the mapping grid's
    // current row names it.
    void setHighlightedColumn(int statementColumn);
    int highlightedColumn() const { return highlighted_; }
    static QColor highlightColor();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    StatementImport* run_ = nullptr;
    int highlighted_ = 0;
};

// The target grid: the account's stored rows near the statement (read-only, in the register's
// colours), then one proposed transaction per statement line, with why a line is not proposed.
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
    // A place or purpose name typed into a proposal that is not in the list: the frame creates
    // it ("C2" or "C3") and returns its number, or 0 when it could not.
    std::function<int(const QString& titleType, const QString& name)> onNewName;
    // A change the grid refuses, with the text the user is shown.
    std::function<void(const QString& text)> onRefused;

    const QHash<int, QString>& names(Column column) const;

    // Rows before the first proposal: the stored rows.
    int storedCount() const;
    // The target row of a statement line's proposal (by its source row), and back (-1 for a
    // stored row).
    int rowOfSourceRow(int sourceRow) const { return storedCount() + sourceRow; }
    int sourceRowOf(int row) const { return row >= storedCount() ? row - storedCount() : -1; }
    // The date as the cell editor shows and reads it: the user's short format with four-digit
    // years (a two-digit year would be read as the 1900s).
    static QString dateEditFormat();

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
