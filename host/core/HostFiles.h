#pragma once
// The files the module asks the host for by name: print templates in the templates folder, and
// libraries beside the host (the spreadsheet control, sibling modules of the suite). A name from
// the module (it may come from the database) never leaves its folder: names with a path part are
// refused.
#include <string>
#include <utility>
#include <vector>

#include "rtl/AnsiString.h"

namespace zelhost {

// A file-name mask with '*' and '?', letters compared without regard to case. As the original
// file search did, a mask whose extension has three letters also matches longer extensions that
// begin with them, so "*.XLS" finds "凭证.xlsx".
bool MatchesMask(const AnsiString& name, const AnsiString& mask);

// True for a plain file name: not empty, no '/' or '\', not "." or "..", no control characters.
bool IsPlainFileName(const AnsiString& name);

// The names of the regular files in `folder` that match `mask`, in byte order. A missing folder
// has no files.
std::vector<AnsiString> ListMatchingFiles(const std::string& folder, const AnsiString& mask);

// The template's full path when it is a plain name of a regular file in `folder`; empty otherwise.
std::string TemplatePath(const std::string& folder, const AnsiString& file);

// The file a library name stands for on this system: "OleExcelControl.dll" → "libOleExcelControl.so";
// a name already ending in ".so" stays as it is.
AnsiString SharedLibraryName(const AnsiString& name);

// The library's path in `folder`, else in its "Invokes" subfolder; empty when neither has it or the
// name is not plain.
std::string FindLibrary(const std::string& folder, const AnsiString& name);

// The module files (lib*.so) in `folder` that export `function`, as (name, file) pairs: the name is
// the file's stem ("libSTKModule.so" → "STKModule").
std::vector<std::pair<AnsiString, AnsiString>> ModulesExporting(const std::string& folder, const AnsiString& function);

}  // namespace zelhost
