#include "Expectation.h"

#include <QJsonArray>

namespace {

// Whether the session said a step failed ("notes: ...").
bool failed(const ProgramPlace::Run& run, const QString& step)
{
    for (const QJsonObject& line : run.report)
        if (line.value("kind").toString() == QLatin1String("error") && line.value("text").toString().startsWith(step))
            return true;
    return false;
}

} // namespace

void Expectation::afterRun(const ProgramPlace::Run& run)
{
    // The import is one database transaction: committed or not there at all.
    rows_[run.importDate] = run.passed("import.committed") ? 3 : 0;

    // A save whose commit point was passed is on disk; one cut off may or may not have reached
    // its rename, so either sheet (or record list) is right until a start shows which.
    const QString& note = run.note;
    if (run.passed("notes.saved") && !failed(run, QStringLiteral("notes:")))
        notes_ = {note};
    else if (!notes_.contains(note))
        notes_.append(note);

    const QString& title = run.vaultTitle;
    if (run.passed("vault.saved") && !failed(run, QStringLiteral("vault:")))
        vaultRequired_.insert(title);
    else
        vaultOptional_.insert(title);
}

QStringList Expectation::check(const QJsonObject& state)
{
    QStringList faults;
    const QJsonObject rows = state.value("rows").toObject();
    for (auto it = rows_.constBegin(); it != rows_.constEnd(); ++it) {
        const int found = rows.value(it.key()).toInt();
        if (found != it.value())
            faults << QStringLiteral("statement of %1: %2 rows stored where %3 were committed")
                          .arg(it.key())
                          .arg(found)
                          .arg(it.value());
    }
    const QString note = state.value("note").toString();
    if (!state.value("notesReadable").toBool())
        faults << QStringLiteral("the notes file cannot be read");
    else if (!notes_.contains(note))
        faults << QStringLiteral("the notes hold \"%1\" where \"%2\" was saved").arg(note, notes_.join(QStringLiteral("\" or \"")));
    else
        notes_ = {note};

    QSet<QString> titles;
    for (const QJsonValue& title : state.value("vault").toArray())
        titles.insert(title.toString());
    for (const QString& title : vaultRequired_)
        if (!titles.contains(title))
            faults << QStringLiteral("the vault lost the saved record %1").arg(title);
    for (const QString& title : titles)
        if (!vaultRequired_.contains(title) && !vaultOptional_.contains(title))
            faults << QStringLiteral("the vault holds %1, never saved").arg(title);
    vaultRequired_ = titles;
    vaultOptional_.clear();
    return faults;
}

int Expectation::committedImports() const
{
    int count = 0;
    for (int rows : rows_)
        count += rows > 0;
    return count;
}
