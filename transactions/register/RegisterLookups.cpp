/*
 * Builds the name lookups behind the register's numbered columns from the data module's datasets,
 * each keyed by TIID and named by TIDSC30, and routes a field name to the lookup that turns its
 * number into a name. The constructor creates five lookups, and four of them forward their changed
 * signal as namesChanged; the offered budget list is not connected. open() opens those same four,
 * while the offered budget list is read only through offerBudgetFor for one transaction type.
 * offeredTypeNames filters the type list by its class letter against the parameter flags.
 */
#include "transactions/register/RegisterLookups.h"

#include "shell/ParamList.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"

namespace {

const QString TIID = QStringLiteral("TIID");
const QString NAME = QStringLiteral("TIDSC30");

} // namespace

RegisterLookups::RegisterLookups(Tdm& module, QObject* parent) : QObject(parent), module_(module)
{
    types_ = std::make_unique<CategoryLookup>(module.qIncExp(), TIID, NAME);
    budget_ = std::make_unique<CategoryLookup>(module.qCat1Lookup(), TIID, NAME);
    budgetOffered_ = std::make_unique<CategoryLookup>(module.qCat1Dropdown(), TIID, NAME);
    places_ = std::make_unique<CategoryLookup>(module.qCat2Lookup(), TIID, NAME);
    purposes_ = std::make_unique<CategoryLookup>(module.qCat3Lookup(), TIID, NAME);
    // budgetOffered_ is left out here and in open(): its rows depend on the TYPEID parameter, so a
    // change there does not raise namesChanged.
    for (CategoryLookup* lookup : {types_.get(), budget_.get(), places_.get(), purposes_.get()})
        connect(lookup, &CategoryLookup::changed, this, &RegisterLookups::namesChanged);
}

void RegisterLookups::open()
{
    // The names the cells show; the lists offered for editing are read when an editor opens.
    for (CategoryLookup* lookup : {types_.get(), budget_.get(), places_.get(), purposes_.get()})
        lookup->ensureOpen();
}

bool RegisterLookups::isLookupField(const QString& field) const
{
    return field == QLatin1String("TRTYPEID") || field == QLatin1String("TRCAT1") || field == QLatin1String("TRCAT2") ||
           field == QLatin1String("TRCAT3");
}

QString RegisterLookups::displayName(const QString& field, const QVariant& value) const
{
    if (field == QLatin1String("TRTYPEID"))
        return types_->nameOf(value);
    if (field == QLatin1String("TRCAT1"))
        return budget_->nameOf(value);
    if (field == QLatin1String("TRCAT2"))
        return places_->nameOf(value);
    if (field == QLatin1String("TRCAT3"))
        return purposes_->nameOf(value);
    return QString();
}

QStringList RegisterLookups::offeredTypeNames() const
{
    const ParamList& params = ParamList::instance();
    // Letters absent from this table default to true at the lookup below, so only R, S and F
    // depend on a flag and A is never offered; e.g. "E" is always offered, and "R" is skipped
    // while reimbursements are disabled.
    const QHash<QString, bool> optional{{QStringLiteral("R"), params.flag(QLatin1String(ParamList::EnableReimbursements))},
                                        {QStringLiteral("S"), params.flag(QLatin1String(ParamList::EnableSpecialProjects))},
                                        {QStringLiteral("F"), params.flag(QLatin1String(ParamList::EnableFutureIncome))},
                                        {QStringLiteral("A"), false}};
    QStringList names;
    Dataset* list = module_.qIncExp();
    // With the type list missing or closed the result is empty instead of reading an inactive
    // dataset.
    if (!list || !list->isActive())
        return names;
    // TICID is read directly from the dataset; the CategoryLookup built on it exposes only TIID
    // and the name.
    const int letter = list->fieldIndex(QStringLiteral("TICID"));
    const int name = list->fieldIndex(NAME);
    for (int row = 0; row < list->rowCount(); ++row) {
        const QString code = list->valueAt(row, letter).toString();
        if (optional.value(code, true))
            names << list->valueAt(row, name).toString();
    }
    return names;
}

void RegisterLookups::offerBudgetFor(int transactionType)
{
    Dataset* dropdown = module_.qCat1Dropdown();
    // TYPEID is set before reading so the dropdown lists the categories of that type; an open
    // dataset is refreshed, a closed one opened.
    dropdown->setParam(QStringLiteral("TYPEID"), transactionType);
    if (dropdown->isActive())
        dropdown->refresh();
    else
        dropdown->open();
}
