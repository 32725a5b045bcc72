#pragma once
#include "store/dataset/RecordSet.h"

// Values as a field holds them. Used by the record sets (setValue, locate) and the grid model.
namespace FieldValue {

bool isText(QMetaType::Type type);
bool isNumeric(QMetaType::Type type);
bool isNull(const QVariant& value);

// The value in the field's type: null stays null (an invalid QVariant), empty text becomes null for
// every field that is not text, numbers and dates given as text are read in the C locale and ISO
// form. Raises DbError naming the field when the value cannot be read as that type.
QVariant coerce(const FieldDef& field, const QVariant& value);

} // namespace FieldValue
