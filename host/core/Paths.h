#pragma once
// Where the host keeps its files: the user's data folder (the embedded database and the print
// templates) and the connection string of the embedded database.
#include <string>

#include "rtl/AnsiString.h"

namespace zelhost {

// $XDG_DATA_HOME/zel, else $HOME/.local/share/zel. Throws Exception when neither is set.
std::string DataFolder();
// DataFolder()/zel.db
std::string DefaultDatabaseFile();
// DataFolder()/templates
std::string DefaultTemplatesFolder();
// Creates the folder and its missing parents; new folders are private to the user (0700).
// Throws Exception when a part cannot be made.
void MakeFolder(const std::string& path);
// MakeFolder, and the folder made its owner's only (0700) also when it existed already.
void MakePrivateFolder(const std::string& path);
// The connection string of an SQLite file; the path is quoted, so ';' and quotes in it are safe.
AnsiString SqliteConnectionString(const std::string& file);

}  // namespace zelhost
