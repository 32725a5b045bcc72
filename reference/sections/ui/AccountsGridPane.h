#pragma once
#include "reference/AccountKind.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class Dataset;
class LookupDelegate;
class QLabel;
class SectionGridModel;
class TallicorGrid;

// One list of accounts on screen: a caption over a grid of the accounts of one kind with their
// current balance, opening balance, currency, group memberships and switches, and a footer with
// the total of the current balances. A click on a non-zero current balance asks the register for
// that account's transactions; a click into an empty list begins a new account.
class AccountsGridPane : public QWidget
{
    Q_OBJECT
public:
    AccountsGridPane(AccountKind kind, const QString& gridName, const QString& caption, QWidget* parent = nullptr);

    AccountKind kind() const { return kind_; }
    TallicorGrid* grid() const { return grid_; }
    QLabel* caption() const { return caption_; }
    SectionGridModel* model() const { return model_; }
    // The data module's list of this kind, once bound.
    Dataset* list() const;
    // Shows the data module's list of this kind (again, when the data module changed).
    void bind();

    static const QStringList& columnFields();
    int columnOf(const QString& field) const;

    void setGroupTitles(const QStringList& titles);
    void setGroupColumnsVisible(bool visible);
    void setMobileColumnVisible(bool visible);
    void setColors(const QColor& background, const QColor& footer);
    // The amount formats of the current rounding setting.
    void applyFormats();

    // The footer's total of the current balances, read back from its text.
    double total() const;

    // What the pointer over a viewport position does: true (and the hand cursor) over the
    // current balance of an account whose balance is not 0.
    bool armAt(const QPoint& viewportPosition);
    // A click on a cell: with the balance cell armed, the register is asked for the account's
    // transactions. True when the request was sent.
    bool clickCell(const QModelIndex& index);

signals:
    void totalChanged();
    // A mouse release in a list that holds no account yet.
    void emptyListClicked(AccountsGridPane* pane);
    void gridPressed(AccountsGridPane* pane);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void configureModel();
    void applyColumns();
    void onMouseReleased();

    AccountKind kind_;
    QLabel* caption_ = nullptr;
    TallicorGrid* grid_ = nullptr;
    SectionGridModel* model_ = nullptr;
    LookupDelegate* currencyDelegate_ = nullptr;
    QPointer<Dataset> bound_;
    QStringList groupTitles_;
    bool groupColumnsVisible_ = true;
    bool mobileColumnVisible_ = false;
    bool sized_ = false;
    QColor footerColor_;
};
