/*
 * Cuts a name field that is longer than its column and tells the user what was stored.
 */
#include "reference/NameCut.h"

#include "store/DataModule.h"
#include "store/dataset/RecordSet.h"

namespace NameCut {

QString notice(int maxLength, const QString& typed, const QString& cut)
{
    return QStringLiteral("Names can be at most %1 characters long. \"%2\" was stored as \"%3\".")
        .arg(maxLength)
        .arg(typed, cut);
}

bool apply(RecordSet& records, const QString& field, int maxLength, const ModuleHooks& hooks)
{
    const QString typed = records.value(field).toString();
    // Exactly maxLength characters are kept. For example, a 65-character name with maxLength 60
    // keeps its first 60 characters, and the notice shows both texts.
    if (typed.size() <= maxLength)
        return false;
    const QString cut = typed.left(maxLength);
    records.setValue(field, cut);
    hooks.information(notice(maxLength, typed, cut));
    return true;
}

} // namespace NameCut
