#pragma once
#include "reference/categories/CategoryLookup.h"

#include <QObject>
#include <memory>

class Tdm;

// The name lists behind the register's numbered columns: the transaction types (all, and those
// offered for editing), the budget categories (all, and those offered for the row's type), the
// places and the purposes.
class RegisterLookups : public QObject
{
    Q_OBJECT
public:
    explicit RegisterLookups(Tdm& module, QObject* parent = nullptr);

    Tdm& module() const { return module_; }
    // Opens the name lists the cells show (the offered lists open with their editors).
    void open();
    // The name a numbered cell shows; empty for other fields and unknown numbers.
    QString displayName(const QString& field, const QVariant& value) const;
    bool isLookupField(const QString& field) const;

    CategoryLookup& types() { return *types_; }
    // The types offered for editing, in list order: every type whose class letter is not "R",
    // "S", "F" or "A", and those of "R", "S", "F" while reimbursements, special projects or future
    // income are enabled.
    QStringList offeredTypeNames() const;
    int typeOf(const QString& name) const { return types_->keyOf(name, true); }
    CategoryLookup& budget() { return *budget_; }
    // qCat1Dropdown: re-read for a transaction type before it is offered.
    CategoryLookup& budgetOffered() { return *budgetOffered_; }
    CategoryLookup& places() { return *places_; }
    CategoryLookup& purposes() { return *purposes_; }
    void offerBudgetFor(int transactionType);

signals:
    void namesChanged();

private:
    Tdm& module_;
    std::unique_ptr<CategoryLookup> types_, budget_, budgetOffered_, places_, purposes_;
};
