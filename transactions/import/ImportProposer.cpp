/*
 * Builds the import proposals from parsed statement lines. Stored rows are grouped by signed
 * amount and sorted by date, then id. Each line then gets its order and a type from its side and
 * any learned rule. It takes categories from the rule and the named columns. Last, it gets at most
 * one reason, tried as duplicate, then date filter, then threshold.
 */
#include "ImportProposer.h"

#include <algorithm>
#include <unordered_map>

QString RegisterSnapshot::categoryKey(const QString& titleType, const QString& name)
{
    // Trimming and lower-casing make " Food " and "food" the same key, while the title type keeps
    // C1, C2 and C3 names apart.
    return titleType + QLatin1Char('\n') + name.trimmed().toLower();
}

void RegisterSnapshot::addCategory(const QString& titleType, const QString& name, int id, const QString& classCode)
{
    categories[categoryKey(titleType, name)].push_back(Category{id, classCode});
}

int RegisterSnapshot::findCategory(const QString& titleType, const QString& name, const QString& classCode) const
{
    const auto found = categories.constFind(categoryKey(titleType, name));
    if (found == categories.constEnd())
        return 0;
    for (const Category& category : *found)
        if (titleType != QLatin1String("C1") || category.classCode == classCode)
            return category.id;
    return 0;
}

int ImportProposer::requiredCategory(int type, int category1)
{
    auto oneOf = [category1](std::initializer_list<int> ids) {
        return std::find(ids.begin(), ids.end(), category1) != ids.end();
    };
    // Types 4, 8, 7 and 9 allow only listed budget ids, and any other id becomes the first one
    // listed. So type 8 keeps 996 but turns 12 into 995. Other types keep category1 as given.
    if (type == 4 && category1 != 990)
        return 990;
    if (type == 8 && !oneOf({995, 996, 997}))
        return 995;
    if (type == 7 && !oneOf({980, 981, 982, 990}))
        return 980;
    if (type == 9 && category1 != 1001)
        return 1001;
    return category1;
}

qint64 ImportProposer::balanceWith(qint64 balanceCents, const std::vector<ImportProposal>& proposals)
{
    for (const ImportProposal& proposal : proposals)
        if (proposal.importable())
            balanceCents += proposal.cents;
    return balanceCents;
}

namespace {

// The stored rows of one amount, by date, each usable once.
struct Candidates
{
    std::vector<const RegisterSnapshot::Row*> rows;
    std::vector<bool> used;
};

} // namespace

std::vector<ImportProposal> ImportProposer::propose(const std::vector<ParsedLine>& lines, const RegisterSnapshot& snapshot,
                                                    const QHash<QString, SmartRule>& rules, const Options& options)
{
    std::unordered_map<qint64, Candidates> byAmount;
    for (const RegisterSnapshot::Row& row : snapshot.rows)
        byAmount[row.cents].rows.push_back(&row);
    for (auto& [cents, candidates] : byAmount) {
        std::sort(candidates.rows.begin(), candidates.rows.end(),
                  [](const auto* a, const auto* b) { return std::tie(a->date, a->id) < std::tie(b->date, b->id); });
        candidates.used.assign(candidates.rows.size(), false);
    }

    std::map<QDate, int> perDate; // statement lines seen per date, for the order
    std::vector<ImportProposal> result;
    result.reserve(lines.size());
    for (const ParsedLine& line : lines) {
        ImportProposal p;
        p.lineId = line.id;
        p.fileLine = line.fileLine;
        p.problems = line.problems;
        p.comment = line.comment;
        p.smartSource = line.smartSource;
        if (line.date)
            p.date = *line.date;
        p.cents = line.cents.value_or(0);

        if (!line.readable()) {
            p.reason = ImportProposal::Reason::Flagged;
            p.ticked = false;
        }
        if (p.date.isValid()) {
            const auto stored = snapshot.maxOrder.find(p.date);
            // The order continues after the highest stored order of the date. If the stored
            // maximum on a day is 4, that day's first statement line gets 5 and its second gets 6.
            p.order = (stored == snapshot.maxOrder.end() ? 0 : stored->second) + ++perDate[p.date];
        }

        // Type: by side, then the learned rule, then the statement's own columns.
        p.type = line.increase() ? 1 : 2;
        // A zero field in the rule leaves the default in place, so a rule that sets only category2
        // keeps the type taken from the side.
        if (!p.smartSource.isEmpty()) {
            const auto rule = rules.constFind(p.smartSource);
            if (rule != rules.constEnd()) {
                p.ruleApplied = true;
                if (rule->type != 0)
                    p.type = rule->type;
                if (rule->category1 != 0)
                    p.category1 = rule->category1;
                if (rule->category2 != 0)
                    p.category2 = rule->category2;
                if (rule->category3 != 0)
                    p.category3 = rule->category3;
            }
        }
        // Budget names are looked up within the class of the type chosen above, so the rule's type
        // decides which budget category a name finds.
        const QString typeClass = QString::number(p.type);
        auto named = [&](const QString& titleType, const QString& name, int& category, QString& newName) {
            if (name.isEmpty())
                return;
            const int id = snapshot.findCategory(titleType, name, typeClass);
            if (id != 0)
                category = id;
            else
                newName = name;
        };
        named(QStringLiteral("C1"), line.budget, p.category1, p.newCategory1);
        named(QStringLiteral("C2"), line.place, p.category2, p.newCategory2);
        named(QStringLiteral("C3"), line.purpose, p.category3, p.newCategory3);
        // The required budget category is enforced only when no new budget name is waiting to be
        // created.
        if (p.newCategory1.isEmpty())
            p.category1 = requiredCategory(p.type, p.category1);

        if (p.reason == ImportProposal::Reason::None) {
            // Already stored: the nearest unused row of the same amount within the window.
            const auto candidates = byAmount.find(p.cents);
            if (candidates != byAmount.end()) {
                Candidates& c = candidates->second;
                int best = -1;
                qint64 bestDistance = 0;
                for (size_t i = 0; i < c.rows.size(); ++i) {
                    if (c.used[i])
                        continue;
                    const qint64 distance = std::abs(c.rows[i]->date.daysTo(p.date));
                    // Matching is greedy in statement order: a row taken by an earlier line is
                    // gone, even for a closer later line. Ties keep the earlier row by date and
                    // id. A line on March 3 with unused rows on March 1 and March 5 takes March 1.
                    if (distance <= options.matchDays && (best < 0 || distance < bestDistance)) {
                        best = static_cast<int>(i);
                        bestDistance = distance;
                    }
                }
                if (best >= 0) {
                    c.used[best] = true;
                    p.matchedTransaction = c.rows[best]->id;
                    p.reason = ImportProposal::Reason::Duplicate;
                    p.ticked = false;
                }
            }
        }
        // Each filter applies only while the reason is still None, so a line carries one reason
        // and a duplicate is never also reported as older or smaller.
        if (p.reason == ImportProposal::Reason::None && options.olderThan.isValid() && p.date < options.olderThan) {
            p.reason = ImportProposal::Reason::OlderThan;
            p.ticked = false;
        }
        // The threshold compares absolute cents. With a threshold of 250, an amount of -249 is
        // hidden and -250 is not.
        if (p.reason == ImportProposal::Reason::None && std::abs(p.cents) < options.thresholdCents) {
            p.reason = ImportProposal::Reason::BelowThreshold;
            p.ticked = false;
        }
        result.push_back(std::move(p));
    }
    return result;
}
