#pragma once
#include <QString>

// The statements of qCat, the editable list of one category type (:PTYPE is "C1", "C2" or "C3").
// Deleting only marks the row (TIDEL = 1), so transactions keep their keys. New rows are numbered
// past the type's high-water mark: a number handed out once is never handed out again, even
// after the clean-up removed its row.
namespace CategoryStatements {

QString select();
QString insert();
QString update();
QString markDeleted();
QString refresh();

} // namespace CategoryStatements
