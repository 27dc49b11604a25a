#include "shared/Gridcolumns.h"

TColumnEh* AddColumn(TDBGridEh* grid, const char* field, const char* title, const TColumnOptions& options) {
  TColumnEh* column = grid->Columns()->Add();
  column->SetFieldName(field);
  column->Title()->SetCaption(title);
  if (options.Width) column->SetWidth(*options.Width);
  if (options.ReadOnly) column->SetReadOnly(true);
  return column;
}
