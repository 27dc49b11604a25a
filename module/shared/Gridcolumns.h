#pragma once
// Columns of the screens' grids, added as their form descriptions list them.
#include <optional>

#include "dbctrls/DBGridEh.h"

// How a new column starts ({.Width = 90, .ReadOnly = true}); what is left out keeps the column's
// own default. Every member has an initialiser, so that a designated list may leave any of them out.
struct TColumnOptions {
  std::optional<int> Width = std::nullopt;  // pixels; without it, from the field's width and the title
  bool ReadOnly = false;
};

// Appends the column of `field` under `title` ("A|B" for a title of two levels).
TColumnEh* AddColumn(TDBGridEh* grid, const char* field, const char* title, const TColumnOptions& options = {});
