#pragma once
#include "store/dataset/DatasetModel.h"

#include <QList>
#include <QString>

class LoanTerms;

// A loan's lines in the term grid: codes shown by name, the two check boxes, "Payment without
// Property Tax" computed as the line is typed, and the cells that do not apply drawn silver
// and locked.
class LoanTermsModel : public DatasetModel
{
    Q_OBJECT
public:
    LoanTermsModel(LoanTerms& terms, QObject* parent = nullptr);

    struct Choice
    {
        int code;
        const char* text;
    };
    // The names of the code columns (line type, payment frequency, compounding); empty for
    // any other field.
    static QList<Choice> choices(const QString& field);
    static QString choiceText(const QString& field, const QVariant& code);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static bool isCheckBox(const QString& field);
    LoanTerms& terms_;
};
