#pragma once
#include <QIcon>

// The register's filter commands drawn as what they do: a funnel ("Toggle Filter"), a funnel with
// a red cross ("Clear Filter") and a funnel over a highlighted cell of a small table ("Filter by
// Cell Value"). Drawn here so that every desktop theme shows the same pictures.
namespace FilterIcons {
QIcon toggleFilter();
QIcon clearFilter();
QIcon filterByCellValue();
} // namespace FilterIcons
