#pragma once
#include <QString>

// The names of the two custom lists, as the user chose them in the options: custom column 1
// names the places ("Place" when empty), custom column 2 the purposes ("Category" when empty),
// custom column 3 the comment ("Comment"). Grid columns, menu entries and the categories dialog's
// tabs all use these.
namespace CategoryCaptions {

QString places();
QString purposes();
QString comment();
// The caption of a category type: "C2" places, "C3" purposes, "C1" "Budget".
QString ofType(const QString& titleType);

} // namespace CategoryCaptions
