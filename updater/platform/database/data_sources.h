// The ODBC data sources the driver manager knows (the user's and the system's odbc.ini).
#pragma once

#include <string>

namespace torvik::db {

// Whether a data source of this name exists, without letter case. The list is read
// afresh on every call, so a data source added while the program runs is found.
bool IsOdbcDataSource(const std::string& name);

// One attribute of a data source as odbc.ini gives it ("Driver", "TDS_Version", …); ""
// when the data source or the attribute is not there.
std::string DataSourceAttribute(const std::string& dataSource, const std::string& attribute);

// The library of a driver named as in odbcinst.ini ("SQLite3", "FreeTDS"), or the
// name itself when it is already a path; "" when the driver is unknown.
std::string DriverLibrary(const std::string& driver);

}  // namespace torvik::db
