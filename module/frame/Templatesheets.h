#pragma once
// The sheets of a print template, for the screens where a template and its sheet are chosen: the
// workbook is opened through the screen's host and closed again at once.
#include <vector>

#include "frame/Userforms.h"

// The sheet names of `file` in the host's template folder, in the workbook's order; none when the
// file cannot be used.
std::vector<AnsiString> TemplateSheetNames(TUserForm* screen, const AnsiString& file);
