#pragma once
#include <QString>
#include <QVariant>
#include <functional>

class Tdm;

// A name typed into a category cell of the schedule grid that is not in its list becomes a new
// item: a place ("C2") or purpose ("C3") of class "X", or, while new budget categories are
// allowed, a budget category ("C1") of the row's type class. The categories module installs
// its own routine in the hook; without one the item is stored here. Names longer than the
// column are cut, with a notice. Returns the new item's key (invalid when nothing was stored).
namespace ScheduleCategoryNames {

inline constexpr int NameLength = 30;

using Creator = std::function<QVariant(const QString& titleType, const QString& text, const QString& classCode)>;
Creator& hook();

QVariant create(Tdm& module, const QString& titleType, const QString& text, const QString& classCode);

} // namespace ScheduleCategoryNames
