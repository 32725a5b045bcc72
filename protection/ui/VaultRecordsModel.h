#pragma once
#include <QAbstractTableModel>
#include <vector>

class VaultWorkspace;

// The vault records a folder shows (or all of them), ordered by title, one row each.
class VaultRecordsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Title, Login, Password, Remark, Custom1, Custom2, ColumnCount };

    explicit VaultRecordsModel(VaultWorkspace& workspace, QObject* parent = nullptr);

    // Shows the records of a folder, or every record when folder is negative.
    void showFolder(int folder);
    int folder() const { return folder_; }
    void reload() { showFolder(folder_); }
    // The workspace index of a row, -1 outside.
    int entryAt(int row) const;
    int rowOfEntry(int entry) const;
    void setCustomNames(const QString& first, const QString& second);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Records can be dragged onto a folder of the tree.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    VaultWorkspace& workspace_;
    std::vector<int> rows_;
    int folder_ = -1;
    QString custom1_ = QStringLiteral("WWW");
    QString custom2_ = QStringLiteral("E-mail");
};
