/*
 * Implements the datasets' behaviour. Open and Close wrap each subclass's DoOpen and DoClose in
 * the optional handlers and keep the active flag. Stored procedures rebuild their call text from
 * the recorded parameter names on every run or open. A provider pages a query dataset's rows into
 * text packets, and a client dataset takes those rows whole when it opens.
 */
#include "dbthreads/datasets.h"

#include <algorithm>

#include "common/text.h"
#include "common/updater_error.h"

namespace torvik::dbthreads {

void TDataSet::Open()
{
    if (active_) {
        return;
    }
    if (BeforeOpen) {
        BeforeOpen(*this);
    }
    // If DoOpen throws, active_ stays false and AfterOpen does not run, so a later Open tries
    // again.
    DoOpen();
    active_ = true;
    if (AfterOpen) {
        AfterOpen(*this);
    }
}

void TDataSet::Close()
{
    if (!active_) {
        return;
    }
    if (BeforeClose) {
        BeforeClose(*this);
    }
    DoClose();
    active_ = false;
    if (AfterClose) {
        AfterClose(*this);
    }
}

void TDataSet::ExecSQL()
{
    throw UpdaterError(className_ + " has no statement to execute.");
}

void TDataSet::ExecProc()
{
    throw UpdaterError(className_ + " has no stored procedure to execute.");
}

void TStoredProcDataSet::SetParameter(const std::string& name, const std::string& value)
{
    // Each name is recorded once, matched with SameText, in the order it was first set; that order
    // fixes the argument order of the call.
    if (std::none_of(parameterNames_.begin(), parameterNames_.end(),
                     [&](const std::string& known) { return SameText(known, name); })) {
        parameterNames_.push_back(name);
    }
    query_.SetParameter(name, value);
}

void TStoredProcDataSet::SetParameter(const std::string& name, long value)
{
    if (std::none_of(parameterNames_.begin(), parameterNames_.end(),
                     [&](const std::string& known) { return SameText(known, name); })) {
        parameterNames_.push_back(name);
    }
    query_.SetParameter(name, value);
}

void TStoredProcDataSet::PrepareCall()
{
    // Example: procedure P with ID set first and then NOME gives "{CALL P(:ID, :NOME)}"; with no
    // parameters it gives "{CALL P()}".
    std::string call = "{CALL " + procedureName_ + "(";
    for (size_t i = 0; i < parameterNames_.size(); ++i) {
        call += (i == 0 ? ":" : ", :") + parameterNames_[i];
    }
    query_.SQL = {call + ")}"};
}

void TStoredProcDataSet::ExecProc()
{
    PrepareCall();
    query_.ExecSQL();
}

void TStoredProcDataSet::DoOpen()
{
    PrepareCall();
    query_.Open();
}

DataPacket TDataSetProvider::GetRecords(int count, int& recordsOut, int /*options*/, const std::string& commandText,
                                        std::vector<std::pair<std::string, std::string>>& params,
                                        std::string& /*ownerData*/)
{
    db::Query& rows = dataSet_.Rows();
    // A command text forces a reopen from the first row. Otherwise an open dataset continues where
    // the last call stopped, so three rows fetched two at a time come back as 1, 2 and then 3.
    if (!commandText.empty()) {
        dataSet_.Close();
        dataSet_.SQL() = {commandText};
    }
    if (!dataSet_.Active()) {
        // Parameters are applied only when the dataset is opened here, not on a continuing call.
        for (const auto& [name, value] : params) {
            rows.SetParameter(name, value);
        }
        dataSet_.Open();
        rows.First();
    }
    DataPacket packet;
    packet.columns = rows.FieldNames();
    recordsOut = 0;
    for (; !rows.Eof() && (count < 0 || recordsOut < count); rows.Next()) {
        std::vector<std::optional<std::string>> row;
        for (const std::string& column : packet.columns) {
            const db::Value value = rows.Field(column);
            row.push_back(value.IsNull() ? std::nullopt : std::optional<std::string>(value.AsString()));
        }
        packet.rows.push_back(std::move(row));
        ++recordsOut;
    }
    return packet;
}

void TClientDataSet::DoOpen()
{
    if (Provider == nullptr) {
        throw UpdaterError("TClientDataSet: no provider to take the rows from.");
    }
    int records = 0;
    std::vector<std::pair<std::string, std::string>> params;
    std::string ownerData;
    // With no command text, a provider dataset that is already open yields only the rows past its
    // cursor.
    data_ = Provider->GetRecords(-1, records, 0, "", params, ownerData);
}

}  // namespace torvik::dbthreads
