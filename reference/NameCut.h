#pragma once
#include <QString>

class RecordSet;
struct ModuleHooks;

// Names longer than their column are cut, with a notice, rather than refused by the engine in the
// middle of a post.
namespace NameCut {

// "Names can be at most N characters long. "typed" was stored as "cut"."
QString notice(int maxLength, const QString& typed, const QString& cut);
// Cuts the field of the row being edited to maxLength characters; true when it did.
bool apply(RecordSet& records, const QString& field, int maxLength, const ModuleHooks& hooks);

} // namespace NameCut
