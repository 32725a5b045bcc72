/*
 * Builds the exception either from engine codes or from plain text of this layer, which leaves the
 * codes zero and empty; hasCode searches all codes.
 */
#include "store/db/DbError.h"

#include <algorithm>

DbError::DbError(long gdsCode, int sqlCode, std::vector<long> codes, const QString& text)
    : std::runtime_error(text.toStdString()), gdsCode_(gdsCode), sqlCode_(sqlCode), codes_(std::move(codes)),
      text_(text)
{
}

DbError::DbError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}

bool DbError::hasCode(long code) const
{
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}
