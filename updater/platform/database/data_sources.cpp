/*
 * Answers three questions about the ODBC configuration: whether a name is a data source, what one
 * attribute of a data source is, and which library a driver uses. IsOdbcDataSource walks the
 * driver manager's list with SQLDataSourcesW on a new environment handle. The other two functions
 * read odbc.ini and odbcinst.ini through SQLGetPrivateProfileString into a 1024-byte buffer.
 */
#include "platform/database/data_sources.h"

#include <odbcinst.h>

#include "common/text.h"
#include "platform/database/odbc_call.h"
#include "platform/database/utf16.h"

namespace torvik::db {

bool IsOdbcDataSource(const std::string& name)
{
    const OdbcHandle environment = OdbcHandle::Environment();
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (true) {
        SQLWCHAR found[SQL_MAX_DSN_LENGTH * 4 + 1] = {};
        SQLWCHAR description[512] = {};
        SQLSMALLINT foundLength = 0;
        SQLSMALLINT descriptionLength = 0;
        const SQLRETURN result = SQLDataSourcesW(environment.get(), direction, found,
                                                 static_cast<SQLSMALLINT>(std::size(found)), &foundLength, description,
                                                 static_cast<SQLSMALLINT>(std::size(description)), &descriptionLength);
        // Both SQL_NO_DATA after the last entry and any error end the search with false.
        if (!Succeeded(result)) {
            return false;
        }
        // A negative length is taken as 0, and a truncated name's length is capped at the buffer,
        // so Utf8FromUtf16 never reads past it.
        const size_t units = std::min(static_cast<size_t>(std::max<SQLSMALLINT>(foundLength, 0)), std::size(found) - 1);
        if (SameText(Utf8FromUtf16(found, units), name)) {
            return true;
        }
        direction = SQL_FETCH_NEXT;
    }
}

std::string DataSourceAttribute(const std::string& dataSource, const std::string& attribute)
{
    char value[1024] = {};
    const int length = SQLGetPrivateProfileString(dataSource.c_str(), attribute.c_str(), "", value,
                                                  static_cast<int>(sizeof value), "odbc.ini");
    // At most 1023 bytes are taken: the buffer less its final 0.
    return length > 0 ? std::string(value, std::min(static_cast<size_t>(length), sizeof value - 1)) : std::string();
}

std::string DriverLibrary(const std::string& driver)
{
    // A name containing '/' is taken as a library path and returned without a lookup.
    if (driver.find('/') != std::string::npos) {
        return driver;
    }
    char value[1024] = {};
    const int length =
        SQLGetPrivateProfileString(driver.c_str(), "Driver", "", value, static_cast<int>(sizeof value), "odbcinst.ini");
    return length > 0 ? std::string(value, std::min(static_cast<size_t>(length), sizeof value - 1)) : std::string();
}

}  // namespace torvik::db
