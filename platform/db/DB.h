#pragma once
// The data-access layer in one include: field definitions, fields, data sets and data sources.
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
