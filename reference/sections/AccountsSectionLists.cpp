/*
 * Carries out the accounts section steps that need no window, always against the data module from
 * dm(). These are opening and leaving its account lists, moving an account and reading footer
 * totals. It also keeps two pieces of process-wide state: the armed balance flag and a cache of
 * group column titles. open and leave form a pair: open records which shared lists it opened
 * itself, and leave closes only those, then clears both flags. module() throws DbError when no
 * module is open, so those steps fail rather than act on nothing.
 */
#include "reference/sections/AccountsSectionLists.h"

#include "reference/AccountGroups.h"
#include "reference/AccountRecords.h"
#include "shell/NumberFormats.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbError.h"

namespace {

Tdm& module()
{
    Tdm* current = dm();
    if (!current)
        throw DbError(QStringLiteral("The database is not open."));
    return *current;
}

// The cached titles are tied to the module they were read from. generation counts every re-read so
// that a caller can compare it with the number it last saw.
struct GroupTitles
{
    QStringList titles;
    int generation = 0;
    const Tdm* module = nullptr;
};

GroupTitles& groupTitles()
{
    static GroupTitles cache;
    return cache;
}

} // namespace

AccountsSectionLists::AccountsSectionLists(QList<AccountKind> kinds) : kinds_(std::move(kinds)) {}

Dataset* AccountsSectionLists::list(AccountKind kind)
{
    Tdm* current = dm();
    return current && current->isOpen() ? current->accounts().list(kind) : nullptr;
}

void AccountsSectionLists::open()
{
    Tdm& m = module();
    Dataset* currencies = m.qCurrencyLookup();
    // leave closes the currency list only when this call opened it, so a list kept open elsewhere
    // stays open.
    openedCurrencies_ = !currencies->isActive();
    if (openedCurrencies_)
        currencies->open();
    for (AccountKind kind : kinds_) {
        Dataset* accounts = list(kind);
        // The list is closed and reopened even when it is active, so it is read again with all
        // lines restored.
        if (accounts->isActive())
            accounts->close();
        accounts->restoreAllLines();
        accounts->open();
    }
    Dataset* defaultCurrency = m.qParamsDefCurr();
    openedDefaultCurrency_ = !defaultCurrency->isActive();
    if (openedDefaultCurrency_)
        defaultCurrency->open();
}

void AccountsSectionLists::leave()
{
    Tdm& m = module();
    // Untouched new rows are dropped first, so the posting loop below never stores an empty
    // account.
    for (AccountKind kind : kinds_)
        m.accounts().discardUntouchedInsert(kind);
    for (AccountKind kind : kinds_) {
        Dataset* accounts = list(kind);
        if (!accounts->isEditing())
            continue;
        try {
            m.post(*accounts);
        } catch (const SilentAbort&) {
            // the central handler has shown why the row cannot be stored
        } catch (const DbError& error) {
            m.hooks().error(error.text());
        }
        // A row still in edit after a refused post is cancelled, so the list can be closed below.
        if (accounts->isEditing())
            accounts->cancel();
    }
    for (AccountKind kind : kinds_)
        list(kind)->close();
    if (openedDefaultCurrency_)
        m.qParamsDefCurr()->close();
    if (openedCurrencies_)
        m.qCurrencyLookup()->close();
    openedDefaultCurrency_ = openedCurrencies_ = false;
    // This runs after the lists are closed, so the pending edits above have already been posted or
    // dropped.
    syncAccountsToTitles();
}

int AccountsSectionLists::move(AccountKind kind, bool up)
{
    return module().accounts().moveAccount(kind, up);
}

double AccountsSectionLists::totalFromFooter(const QString& text)
{
    const QString trimmed = text.trimmed();
    // ".00" is the footer of an empty sum. Text that does not parse also gives 0, through
    // value_or.
    if (trimmed.isEmpty() || trimmed == QLatin1String(".00"))
        return 0;
    return NumberFormats::parseAmount(trimmed).value_or(0.0);
}

bool& AccountsSectionLists::balanceArmed()
{
    static bool armed = false;
    return armed;
}

QStringList AccountsSectionLists::groupColumnTitles(int* generation)
{
    GroupTitles& cache = groupTitles();
    Tdm& m = module();
    AccountGroups& groups = m.accountGroups();
    // The cache is re-read when the names were edited, when another module is open than the one it
    // was read from, or when it holds nothing. On the first call generation goes from 0 to 1.
    const bool stale = groups.titlesStale() || cache.module != &m || cache.titles.isEmpty();
    if (stale) {
        // The group list is refreshed only when the names changed and it is open and not being
        // edited. Otherwise the titles are read from it as it stands.
        if (groups.titlesStale() && m.qAccountGroups()->isActive() && !m.qAccountGroups()->isEditing())
            m.qAccountGroups()->refresh();
        cache.titles = groups.columnTitles();
        groups.clearTitlesStale();
        cache.module = &m;
        ++cache.generation;
    }
    if (generation)
        *generation = cache.generation;
    return cache.titles;
}

std::function<void()>& AccountsSectionLists::syncAccountsToTitlesHook()
{
    static std::function<void()> hook;
    return hook;
}

void AccountsSectionLists::syncAccountsToTitles()
{
    // An installed hook replaces the direct call completely.
    if (syncAccountsToTitlesHook()) {
        syncAccountsToTitlesHook()();
        return;
    }
    Tdm& m = module();
    // The procedure is looked up in RDB$PROCEDURES first, so a database without it is skipped
    // instead of failing on the call.
    const QVariantMap found =
        m.selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :name"),
                    {{QStringLiteral("name"), QStringLiteral("SYNC_ACCOUNTS_TO_TITLES")}});
    if (found.value(QStringLiteral("N")).toInt() > 0)
        m.executeProcedure(QStringLiteral("SYNC_ACCOUNTS_TO_TITLES"));
}
