/*
 * Wraps the loan terms dataset so the terms grid shows codes by their names, a computed payment
 * without tax, two check box columns and silver cells for fields a line's type does not use. data,
 * flags and setData all ask terms_.applies for the row and field. A cell that does not apply is
 * therefore painted grey, locked and refuses writes. Check box values are stored as 1 or 0 and
 * reach the view only through the check state role. A row change in the dataset repaints the whole
 * row, because one field decides which of the others apply.
 */
#include "loans/ui/LoanTermsModel.h"

#include "loans/LoanTerms.h"
#include "shell/NumberFormats.h"
#include "shell/Settings.h"
#include "store/dataset/Dataset.h"

#include <QColor>

namespace {

const QString MTLNTYPE = QStringLiteral("MTLNTYPE");
const QString MTPF = QStringLiteral("MTPF");
const QString MTCOMPOUNDED = QStringLiteral("MTCOMPOUNDED");
const QString MTTOTALPAYNOTAX = QStringLiteral("MTTOTALPAYNOTAX");
const QString MTRATE = QStringLiteral("MTRATE");

} // namespace

LoanTermsModel::LoanTermsModel(LoanTerms& terms, QObject* parent) : DatasetModel(terms.dataset(), parent), terms_(terms)
{
    // A line's type decides which of its cells apply: repaint the row when it changes.
    connect(terms.dataset(), &RecordSet::rowChanged, this, [this](int row) {
        // Rows outside the model's range are ignored, so a change reported for a row that is
        // already gone emits nothing.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

// The lists are built fresh on each call. Their codes start at 1 and match what the cells store.
QList<LoanTermsModel::Choice> LoanTermsModel::choices(const QString& field)
{
    if (field == MTLNTYPE)
        return {{1, "First Term"}, {2, "Extra Payment"}, {3, "Renewal"}};
    if (field == MTPF)
        return {{1, "Monthly"}, {2, "Bi-Weekly"}, {3, "Weekly"}, {4, "Semi-Monthly"}};
    if (field == MTCOMPOUNDED)
        return {{1, "Monthly"}, {2, "Bi-weekly"}, {3, "Annually"}};
    return {};
}

QString LoanTermsModel::choiceText(const QString& field, const QVariant& code)
{
    // Null or invalid values give an empty text rather than the text of code 0.
    if (!code.isValid() || code.isNull())
        return {};
    for (const Choice& c : choices(field))
        if (c.code == code.toInt())
            return QString::fromUtf8(c.text);
    // An unknown code falls back to its own text. For example, a stored 7 in MTPF shows as "7".
    return code.toString();
}

bool LoanTermsModel::isCheckBox(const QString& field)
{
    // These two fields are drawn as check boxes only; the value column never shows their 1 or 0 as
    // text.
    return field == QLatin1String("MTTAXINCL") || field == QLatin1String("MTACTIVE");
}

QVariant LoanTermsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QString field = fieldAt(index.column());
    // The background is decided first, so an inapplicable cell is grey whatever else the field
    // would show.
    if (role == Qt::BackgroundRole && !terms_.applies(index.row(), field))
        return QColor(Qt::lightGray); // silver
    // MTTOTALPAYNOTAX is computed from the line each time it is asked for. When terms_ cannot
    // compute it, the cell is blank.
    if (field == MTTOTALPAYNOTAX && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const std::optional<double> value = terms_.paymentWithoutTax(index.row());
        if (!value)
            return QVariant();
        // The edit role returns the raw number and the display role returns it rounded by the
        // mortgage rounding setting.
        return role == Qt::EditRole ? QVariant(*value)
                                    : QVariant(NumberFormats::format(
                                          *value, NumberFormats::amountDisplay(Settings::instance().roundAmountsMortgage)));
    }
    if (field == MTTOTALPAYNOTAX && role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (isCheckBox(field)) {
        if (role == Qt::CheckStateRole)
            return DatasetModel::data(index, Qt::EditRole).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        // Text is suppressed so only the box is drawn.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QVariant();
    }
    // Only the display role is translated. The edit role falls through to the stored code, which
    // the lookup delegate edits.
    if (!choices(field).isEmpty() && role == Qt::DisplayRole)
        return choiceText(field, DatasetModel::data(index, Qt::EditRole));
    if (field == MTRATE && role == Qt::DisplayRole) {
        const QVariant rate = DatasetModel::data(index, Qt::EditRole);
        // A blank rate stays blank instead of being formatted as zero.
        if (rate.isNull() || !rate.isValid())
            return QString();
        return NumberFormats::format(rate.toDouble(), NumberFormats::rateDisplay(Settings::instance().roundAmountsMortgage));
    }
    return DatasetModel::data(index, role);
}

Qt::ItemFlags LoanTermsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = DatasetModel::flags(index);
    const QString field = fieldAt(index.column());
    const bool applies = terms_.applies(index.row(), field);
    // A field a line's type does not use is read-only whatever the dataset allows.
    if (!applies)
        f &= ~Qt::ItemIsEditable;
    // Check boxes are toggled, never typed in, and they become checkable only where the field
    // applies.
    if (isCheckBox(field)) {
        f &= ~Qt::ItemIsEditable;
        if (applies)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

bool LoanTermsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QString field = fieldAt(index.column());
    if (!terms_.applies(index.row(), field))
        return false;
    // Qt::Checked is stored as 1 and any other state as 0.
    if (isCheckBox(field) && role == Qt::CheckStateRole)
        return DatasetModel::setData(index, value.toInt() == Qt::Checked ? 1 : 0, Qt::EditRole);
    return DatasetModel::setData(index, value, role);
}

QVariant LoanTermsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        const QString field = fieldAt(section);
        if (field == QLatin1String("MTACTIVE"))
            return tr("Checked: the line counts in both schedules. Unchecked: only in the alternative schedule, where "
                      "an unchecked first term takes the place of the checked one.");
        if (field == MTCOMPOUNDED)
            return tr("How often interest is compounded; it matters for bi-weekly payments only.");
        if (field == QLatin1String("MTBALANCEEND"))
            return tr("Paid with the last payment; interest is charged on it throughout.");
    }
    return DatasetModel::headerData(section, orientation, role);
}
