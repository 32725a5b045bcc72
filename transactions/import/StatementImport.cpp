/*
 * Drives one statement import for one account against the store. load reads the file, records its
 * size and modification time and prepares the column mapping, then calls repropose. repropose maps
 * the lines and builds proposals from a register snapshot. The edit methods change proposals in
 * place, and import hands them to the store. Balance and recent rows are fetched lazily and
 * cached; load clears the balance and repropose clears the recent rows.
 */
#include "StatementImport.h"

#include "StatementDate.h"
#include "StatementReader.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

StatementImport::StatementImport(StatementImportStore& store, ImportAccount account)
    : store_(store), account_(std::move(account))
{
}

bool StatementImport::load(const QString& path, const ImportSettings& settings, const Options& options)
{
    path_ = path;
    // Earlier state is cleared first, so a failed read leaves no lines or proposals behind.
    balanceCents_.reset();
    lines_.clear();
    proposals_.clear();
    roles_ = ColumnRoles{};
    const QFileInfo info(path);
    // Size and time are taken at load so that import can tell whether the file was replaced before
    // deleting it.
    loadedModified_ = info.lastModified();
    loadedSize_ = info.size();
    StatementReader::Options reading;
    reading.delimiter = settings.tab ? QLatin1Char('\t') : QLatin1Char(',');
    reading.headers = settings.headers;
    reading.flip = settings.flip;
    statement_ = StatementReader::readFile(path, reading);
    if (!statement_.ok())
        return false;
    const ColumnRoles recognised = settings.headers ? ColumnRoles::recognise(statement_.columnNames) : ColumnRoles{};
    const int columns = statement_.columnCount();
    // Compared with the column count stored from the previous statement, before that count is
    // overwritten below.
    sameShapeAsLast_ = !account_.statementCount.isNull() && account_.statementCount.toInt() == columns;
    // The mapping must exist before repropose, which reads it back from the store.
    store_.populateMapping(account_.id, columns, recognised);
    store_.setLastStatement(account_.id, columns, path);
    account_.statementCount = columns;
    account_.statementPath = path;
    repropose(settings, options);
    return true;
}

void StatementImport::repropose(const ImportSettings& settings, const Options& options)
{
    roles_ = ColumnRoles::fromMapping(store_.readMapping(account_.id), statement_.columnCount());
    StatementMapper::Options mapping;
    mapping.dateFormatKey = store_.dateFormatKey(settings.dateFormatName);
    mapping.reverseAmount = settings.reverseAmount;
    mapping.decimalSeparator = options.decimalSeparator;
    mapping.reference = options.today;
    lines_ = StatementMapper::map(statement_, roles_, mapping);

    QDate first, last;
    for (const ParsedLine& line : lines_) {
        if (!line.date)
            continue;
        if (!first.isValid() || *line.date < first)
            first = *line.date;
        if (!last.isValid() || *line.date > last)
            last = *line.date;
    }
    // The range is widened by matchDays on both sides so rows just outside the statement's dates
    // can still match. A first date of March 1 with matchDays 3 asks from February 26. With no
    // readable date, the snapshot is requested with invalid dates.
    const RegisterSnapshot snapshot = first.isValid()
                                          ? store_.snapshot(account_, first.addDays(-options.matchDays), last.addDays(options.matchDays))
                                          : store_.snapshot(account_, QDate(), QDate());
    ImportProposer::Options proposing;
    proposing.thresholdCents = options.thresholdCents;
    proposing.olderThan = settings.lastDate;
    proposing.matchDays = options.matchDays;
    proposals_ = ImportProposer::propose(lines_, snapshot, store_.rules(), proposing);
    // Recent rows start recentDaysBefore days ahead of the first statement date, or
    // recentDaysWithoutDates days before today when no line has a date.
    recentFrom_ = first.isValid() ? first.addDays(-options.recentDaysBefore)
                                  : options.today.addDays(-options.recentDaysWithoutDates);
    recent_.reset();
}

qint64 StatementImport::balanceCents() const
{
    if (!balanceCents_) {
        balanceCents_ = 0;
        balanceCents_ = store_.balanceCents(account_);
    }
    return *balanceCents_;
}

const std::vector<StoredTransaction>& StatementImport::recent() const
{
    // Fetched once after each repropose; later calls return the cached rows.
    if (!recent_) {
        recent_.emplace();
        *recent_ = store_.recentRows(account_, recentFrom_);
    }
    return *recent_;
}

int StatementImport::proposedCount() const
{
    return static_cast<int>(std::count_if(proposals_.begin(), proposals_.end(),
                                          [](const ImportProposal& p) { return p.importable(); }));
}

ImportProposal* StatementImport::proposalOf(int lineId)
{
    // A linear search by line id. The returned pointer points into proposals_ and becomes invalid
    // when repropose replaces them.
    for (ImportProposal& p : proposals_)
        if (p.lineId == lineId)
            return &p;
    return nullptr;
}

bool StatementImport::setTicked(int lineId, bool ticked)
{
    ImportProposal* p = proposalOf(lineId);
    // Flagged lines cannot be ticked. Ticking a duplicate or hidden line keeps its reason but
    // makes it importable; only None and Unticked switch into each other.
    if (!p || (ticked && p->reason == ImportProposal::Reason::Flagged))
        return false;
    p->ticked = ticked;
    if (!ticked && p->reason == ImportProposal::Reason::None)
        p->reason = ImportProposal::Reason::Unticked;
    if (ticked && p->reason == ImportProposal::Reason::Unticked)
        p->reason = ImportProposal::Reason::None;
    return true;
}

bool StatementImport::setDate(int lineId, const QDate& date)
{
    ImportProposal* p = proposalOf(lineId);
    if (!p || !date.isValid() || p->reason == ImportProposal::Reason::Flagged)
        return false;
    if (p->date != date) {
        p->date = date;
        p->order = 0; // placed after the rows stored on the new date
    }
    return true;
}

int StatementImport::correct(int lineId, int type, int category1, int category2, int category3, const QString& comment)
{
    ImportProposal* p = proposalOf(lineId);
    if (!p)
        return 0;
    // Compared before the assignments below, so an unchanged correction learns nothing.
    const bool changed = p->type != type || p->category1 != category1 || p->category2 != category2
                         || p->category3 != category3 || p->comment != comment;
    p->type = type;
    // category1 goes through requiredCategory, so type 4 with any other budget id stores 990.
    p->category1 = ImportProposer::requiredCategory(type, category1);
    p->category2 = category2;
    p->category3 = category3;
    p->comment = comment;
    p->newCategory1.clear();
    // New names for place and purpose survive only when the caller passes 0 for that category; a
    // new budget name is always dropped.
    if (category2 != 0)
        p->newCategory2.clear();
    if (category3 != 0)
        p->newCategory3.clear();
    if (!changed || !p->useSmart || p->smartSource.isEmpty())
        return 0;
    const QString source = p->smartSource;
    const SmartRule rule{p->type, p->category1, p->category2, p->category3, comment};
    // The flags tell the store which of the budget, place, purpose and comment columns are mapped.
    store_.learnRule(source, rule, roles_.budget != 0, roles_.place != 0, roles_.purpose != 0, roles_.comment != 0);
    int spread = 0;
    // Every other proposal with the same rule text and useSmart gets the rule's type and
    // categories, hidden and duplicate lines included. The count returned covers these lines, not
    // the corrected one.
    for (ImportProposal& other : proposals_) {
        if (other.lineId == lineId || !other.useSmart || other.smartSource != source)
            continue;
        other.type = rule.type;
        other.category1 = rule.category1;
        other.category2 = rule.category2;
        other.category3 = rule.category3;
        other.newCategory1.clear();
        other.newCategory2.clear();
        other.newCategory3.clear();
        other.ruleApplied = true;
        ++spread;
    }
    p->ruleApplied = true;
    return spread;
}

int StatementImport::forgetRule(int lineId)
{
    const ImportProposal* p = proposalOf(lineId);
    if (!p || p->smartSource.isEmpty())
        return 0;
    const QString source = p->smartSource;
    store_.deleteRule(source);
    int cleared = 0;
    for (ImportProposal& other : proposals_) {
        if (!other.useSmart || other.smartSource != source)
            continue;
        // The count includes the line itself when it takes part in learning. Its type falls back
        // to 1 for a positive amount and 2 otherwise.
        other.type = other.cents > 0 ? 1 : 2;
        other.category1 = 0;
        other.category2 = 0;
        other.category3 = 0;
        other.ruleApplied = false;
        ++cleared;
    }
    return cleared;
}

ImportOutcome StatementImport::import(bool allowNewCategories, bool deleteFile, QString* deleteNote)
{
    ImportOutcome outcome = store_.import(account_, proposals_, allowNewCategories);
    if (deleteFile) {
        // Only the file that was loaded, unchanged since: never a file put in its place.
        const QFileInfo info(path_);
        // Deletes only a regular file, not a link, whose size and modification time still equal
        // those taken at load.
        const bool same = info.exists() && info.isFile() && !info.isSymLink() && info.size() == loadedSize_
                          && info.lastModified() == loadedModified_;
        const bool removed = same && QFile::remove(path_);
        // The note is written only when deletion was asked for and did not happen.
        if (deleteNote && !removed)
            *deleteNote = same ? QStringLiteral("The statement file could not be deleted.")
                               : QStringLiteral("The statement file changed after it was loaded; it was kept.");
    }
    return outcome;
}
