/*
 * Turns an OLE DB connection string into an ODBC one in two steps. ParseOleDbConnectionString
 * walks the text element by element into an OleDbSettings, keeping the first value of each of five
 * keys. TranslateConnectionString then builds the ODBC attributes from those settings and passes
 * each value through OdbcValue. A caller-supplied callback decides whether Data Source names an
 * ODBC data source; if it does not, the driver is named in braces and a "host,port" server may be
 * split in two. WithTdsProtocolVersion and WithSqliteNoCreate append driver-specific keys to the
 * finished string, and every failure is a DatabaseError whose message names keys, never values.
 */
#include "platform/database/connection_string.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"
#include "platform/database/database.h"

namespace torvik::db {
namespace {

// The blanks that OLE DB drops around keys and values.
constexpr std::string_view kBlanks = " \t\r\n";

bool IsBlank(char c)
{
    return kBlanks.find(c) != std::string_view::npos;
}

std::string_view TrimOleDbBlanks(std::string_view text)
{
    return TrimCharacters(text, kBlanks);
}

DatabaseError InvalidConnectionString(const std::string& why)
{
    // `why` is always a fixed phrase from this file, so the message never carries any part of the
    // connection string itself.
    return DatabaseError("The connection string is not valid: " + why + ".");
}

// A quoted OLE DB value starting at text[at] (the quote); moves `at` past the closing
// quote. The quote character doubled stands for itself.
std::string QuotedValue(std::string_view text, size_t& at)
{
    // text[at] must be ' or " (the caller checks this first). Example: for `'a''b';` starting at
    // 0, the value is a'b and at ends at 6, on the ';'.
    const char quote = text[at++];
    std::string value;
    while (true) {
        // Running off the end without a closing quote is an error; the rest of the text is not
        // taken as the value.
        if (at >= text.size()) {
            throw InvalidConnectionString("a quoted value has no closing quote");
        }
        const char c = text[at++];
        // Only the opening quote character ends or escapes the value; the other kind of quote is
        // kept as ordinary text.
        if (c != quote) {
            value += c;
        } else if (at < text.size() && text[at] == quote) {
            value += quote;
            ++at;
        } else {
            return value;
        }
    }
}

// Fills only an empty slot, so any later value for the same key is discarded here.
void Assign(std::optional<std::string>& slot, std::string value)
{
    if (!slot.has_value()) {
        slot = std::move(value);
    }
}

// Substring test that ignores letter case byte by byte; each byte goes through unsigned char so
// that bytes above 127 reach tolower as valid values.
bool ContainsWithoutCase(std::string_view text, std::string_view part)
{
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// "host,port" as SQL Server writes a server on another port. FreeTDS and most other
// drivers want the port as its own key; Microsoft's SQL Server drivers read "host,port"
// themselves and know no PORT key.
struct ServerAddress {
    std::string host;
    std::string port;
};

ServerAddress SplitServer(const std::string& dataSource, const std::string& driver)
{
    // rfind takes the last comma, so "a,b,1433" gives host "a,b" and port "1433".
    const size_t comma = dataSource.rfind(',');
    // Any driver name containing "SQL Server", in any letter case, keeps the whole value as
    // SERVER.
    if (comma == std::string::npos || ContainsWithoutCase(driver, "SQL Server")) {
        return {dataSource, ""};
    }
    const std::string_view host = TrimOleDbBlanks(std::string_view(dataSource).substr(0, comma));
    const std::string_view port = TrimOleDbBlanks(std::string_view(dataSource).substr(comma + 1));
    // The port must be one to five decimal digits; this keeps the std::stol calls below within
    // range.
    const bool digits = !port.empty() && port.size() <= 5 &&
                        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Anything that is not a usable host and port leaves the value whole, with no PORT: "db,abc",
    // "db,70000" and ",1433" all do. By contrast, "db.local , 1433" gives host "db.local" and port
    // "1433".
    if (host.empty() || !digits || std::stol(std::string(port)) < 1 || std::stol(std::string(port)) > 65535) {
        return {dataSource, ""};
    }
    return {std::string(host), std::string(port)};
}

void CheckPassable(std::string_view key, std::string_view value)
{
    if (value.find(';') != std::string_view::npos) {
        throw DatabaseError("The connection string's " + std::string(key) +
                            " holds \";\", which ODBC drivers do not all read as part of a value.");
    }
    if (value.find('\0') != std::string_view::npos) {
        throw DatabaseError("The connection string's " + std::string(key) + " holds a NUL character.");
    }
}

// Doubles each "}" so the driver does not end the value early: a}b becomes {a}}b}. A "{" inside
// the value is copied unchanged.
std::string Braced(std::string_view value)
{
    std::string out = "{";
    for (const char c : value) {
        out += c;
        if (c == '}') {
            out += '}';
        }
    }
    return out + "}";
}

}  // namespace

OleDbSettings ParseOleDbConnectionString(std::string_view text)
{
    OleDbSettings settings;
    size_t at = 0;
    while (at < text.size()) {
        // End of the current element: the next ';', or the end of the text.
        const size_t elementEnd = std::min(text.find(';', at), text.size());
        const size_t equals = text.find('=', at);
        // An '=' beyond this element's ';' belongs to a later element, so this element has none.
        // Such an element is accepted only when it is blank, as in ";;" or a trailing ";".
        if (equals == std::string_view::npos || equals > elementEnd) {
            if (!TrimOleDbBlanks(text.substr(at, elementEnd - at)).empty()) {
                throw InvalidConnectionString("an element has no \"=\"");
            }
            // At the end of the text this makes at one more than the size, which still ends the
            // loop.
            at = elementEnd + 1;
            continue;
        }
        // The key runs to the first '=', so a key cannot hold '=' but a value can: "Password=a=b"
        // gives the value "a=b".
        const std::string_view key = TrimOleDbBlanks(text.substr(at, equals - at));
        at = equals + 1;
        // Blanks before the value are skipped, so a quote that follows them still opens a quoted
        // value.
        while (at < text.size() && IsBlank(text[at])) {
            ++at;
        }
        std::string value;
        // A quote matters only at the value's start; a quote later in an unquoted value is kept as
        // text.
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            value = QuotedValue(text, at);
            while (at < text.size() && IsBlank(text[at])) {
                ++at;
            }
            // After the closing quote, only blanks may come before the ';' or the end of the text.
            if (at < text.size() && text[at] != ';') {
                throw InvalidConnectionString("text follows a quoted value");
            }
        } else {
            // An unquoted value ends at the first ';', so quoting is the only way for a value to
            // hold one.
            const size_t end = std::min(text.find(';', at), text.size());
            value = std::string(TrimOleDbBlanks(text.substr(at, end - at)));
            at = end;
        }
        // When at already equals the text's size, this moves it past the end and the loop stops.
        ++at;  // the ';'

        // Any other key, such as Provider, is still checked for syntax above, then dropped.
        if (SameText(key, "Data Source")) {
            Assign(settings.dataSource, std::move(value));
        } else if (SameText(key, "Initial Catalog")) {
            Assign(settings.initialCatalog, std::move(value));
        } else if (SameText(key, "User ID")) {
            Assign(settings.userId, std::move(value));
        } else if (SameText(key, "Password")) {
            Assign(settings.password, std::move(value));
        } else if (SameText(key, "Application Name")) {
            Assign(settings.applicationName, std::move(value));
        }
    }
    return settings;
}

std::string OdbcValue(std::string_view key, std::string_view value)
{
    CheckPassable(key, value);
    // A value with a brace, or with a blank at either end, is braced: " pw" becomes "{ pw}". An
    // empty value stays empty.
    const bool needsBraces = value.find_first_of("{}") != std::string_view::npos ||
                             (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back())));
    return needsBraces ? Braced(value) : std::string(value);
}

std::string TranslateConnectionString(const OleDbSettings& settings,
                                      const std::function<bool(const std::string&)>& isDataSource,
                                      const std::string& driver)
{
    // A Data Source made only of blanks counts as none.
    if (!settings.dataSource.has_value() || TrimOleDbBlanks(*settings.dataSource).empty()) {
        throw DatabaseError("The connection string names no server (Data Source).");
    }
    const std::string& dataSource = *settings.dataSource;
    std::string odbc;
    // The callback sees the value untrimmed, exactly as it was given.
    if (isDataSource(dataSource)) {
        odbc = "DSN=" + OdbcValue("Data Source", dataSource) + ";";
    } else {
        // The driver name goes inside braces as well, so it gets the same ';' and NUL check as the
        // values.
        CheckPassable("driver", driver);
        const ServerAddress server = SplitServer(dataSource, driver);
        // The driver is always braced, while the host is braced only when OdbcValue needs it, e.g.
        // "DRIVER={FreeTDS};SERVER=db;PORT=1433;".
        odbc = "DRIVER=" + Braced(driver) + ";SERVER=" + OdbcValue("Data Source", server.host) + ";";
        if (!server.port.empty()) {
            odbc += "PORT=" + server.port + ";";
        }
    }
    // An empty value is left out, so that the data source's own setting applies.
    const struct {
        // Each entry holds a reference to a field of settings, which outlives this array; oleDbKey
        // is the name that error messages use.
        const char* odbcKey;
        const char* oleDbKey;
        const std::optional<std::string>& value;
    } keys[] = {
        {"DATABASE", "Initial Catalog", settings.initialCatalog},
        {"UID", "User ID", settings.userId},
        {"PWD", "Password", settings.password},
        {"APP", "Application Name", settings.applicationName},
    };
    // Keys are appended in the array's order: DATABASE, UID, PWD, APP.
    for (const auto& key : keys) {
        if (key.value.has_value() && !key.value->empty()) {
            odbc += std::string(key.odbcKey) + "=" + OdbcValue(key.oleDbKey, *key.value) + ";";
        }
    }
    return odbc;
}

bool IsFreeTdsDriver(std::string_view driver)
{
    return ContainsWithoutCase(driver, "FreeTDS") || ContainsWithoutCase(driver, "libtdsodbc");
}

std::string WithTdsProtocolVersion(std::string odbc, std::string_view driver, std::string_view namedVersion)
{
    // "auto" names no version: it is the negotiation that ignores the time-out.
    const std::string_view named = TrimOleDbBlanks(namedVersion);
    // Only FreeTDS gets the key; an explicit version such as 7.3 is left for the data source to
    // apply.
    if (IsFreeTdsDriver(driver) && (named.empty() || SameText(named, "auto"))) {
        odbc += "TDS_Version=" + std::string(kTdsProtocolVersion) + ";";
    }
    return odbc;
}

bool IsSqliteDriver(std::string_view driver)
{
    return ContainsWithoutCase(driver, "sqlite");
}

std::string WithSqliteNoCreate(std::string odbc, std::string_view driver, std::string_view namedNoCreate)
{
    // A NoCreate value, whatever it says, stops the key from being added.
    if (IsSqliteDriver(driver) && TrimOleDbBlanks(namedNoCreate).empty()) {
        odbc += "NoCreat=1;";
    }
    return odbc;
}

}  // namespace torvik::db
