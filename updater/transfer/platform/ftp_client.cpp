#include "transfer/platform/ftp_client.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace torvik::transfer {
namespace {

// Time-outs of our own choice: long enough for a slow link, short enough that a server
// gone silent does not hold the updater for ever.
constexpr long kConnectSeconds = 30;
constexpr long kResponseSeconds = 60;
constexpr long kStalledSeconds = 60;  // less than 1 byte/s for this long ends a download

void InitialiseCurlOnce()
{
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
}

struct DownloadState {
    const FtpClient::Sink* sink = nullptr;
    const FtpClient::Progress* progress = nullptr;
    std::exception_ptr failure;  // what the sink or the progress threw
};

size_t Receive(char* bytes, size_t size, size_t count, void* data)
{
    auto& state = *static_cast<DownloadState*>(data);
    try {
        (*state.sink)(bytes, size * count);
        return size * count;
    } catch (...) {
        state.failure = std::current_exception();
        return 0;  // curl ends the transfer with a write error
    }
}

int Report(void* data, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto& state = *static_cast<DownloadState*>(data);
    if (*state.progress && received > 0) {
        try {
            (*state.progress)(static_cast<uint64_t>(received), static_cast<uint64_t>(total > 0 ? total : 0));
        } catch (...) {
            state.failure = std::current_exception();
            return 1;
        }
    }
    return 0;
}

size_t Send(char* buffer, size_t size, size_t count, void* data)
{
    return std::fread(buffer, size, count, static_cast<std::FILE*>(data));
}

}  // namespace

struct FtpClient::Handle {
    CURL* curl = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~Handle()
    {
        if (curl != nullptr) {
            curl_easy_cleanup(curl);
        }
    }
};

FtpClient::FtpClient(Settings settings) : settings_(std::move(settings)), handle_(std::make_unique<Handle>())
{
    InitialiseCurlOnce();
    handle_->curl = curl_easy_init();
    if (handle_->curl == nullptr) {
        throw FtpError("Cannot start an FTP session.");
    }
    CURL* curl = handle_->curl;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, handle_->error);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.password.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Active mode: the server connects back to the address of the control connection.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, settings_.passive ? nullptr : "-");
}

FtpClient::~FtpClient() = default;

std::string FtpClient::Url(const std::string& remotePath) const
{
    // A host of the form "name:port" or "[v6]:port" keeps its own port.
    const std::string& host = settings_.host;
    const size_t colon = host.rfind(':');
    const bool hasPort =
        colon != std::string::npos && (host.front() == '[' ? host[colon - 1] == ']' : host.find(':') == colon);
    std::string url = "ftp://" + host + (hasPort ? "" : ":" + std::to_string(settings_.port)) + "/";
    size_t start = 0;
    while (start <= remotePath.size()) {
        const size_t slash = std::min(remotePath.find('/', start), remotePath.size());
        const std::string segment = remotePath.substr(start, slash - start);
        char* escaped = curl_easy_escape(handle_->curl, segment.c_str(), static_cast<int>(segment.size()));
        url += escaped != nullptr ? escaped : "";
        curl_free(escaped);
        if (slash < remotePath.size()) {
            url += '/';
        }
        start = slash + 1;
    }
    return url;
}

void FtpClient::Connect()
{
    CURL* curl = handle_->curl;
    handle_->error[0] = '\0';
    // Logging in to the login folder and transferring nothing leaves the connection
    // open, and the downloads reuse it.
    const std::string url = Url("");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    if (result != CURLE_OK) {
        throw FtpError("FTP " + settings_.host + ": " +
                       (handle_->error[0] != '\0' ? std::string(handle_->error) : curl_easy_strerror(result)));
    }
}

void FtpClient::Download(const std::string& remotePath, const Sink& sink, const Progress& progress)
{
    CURL* curl = handle_->curl;
    handle_->error[0] = '\0';
    DownloadState state{&sink, &progress, nullptr};
    const std::string url = Url(remotePath);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Report);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    if (state.failure) {
        try {
            std::rethrow_exception(state.failure);
        } catch (const std::exception& error) {
            throw FtpError("FTP " + remotePath + ": " + error.what());
        }
    }
    if (result != CURLE_OK) {
        throw FtpError("FTP " + remotePath + ": " +
                       (handle_->error[0] != '\0' ? std::string(handle_->error) : curl_easy_strerror(result)));
    }
}

void FtpClient::Upload(const std::string& localFile, const std::string& remotePath)
{
    if (remotePath.find_first_of("\r\n") != std::string::npos) {
        throw FtpError("FTP " + remotePath + ": a name with a line break cannot be sent");
    }
    std::FILE* file = std::fopen(localFile.c_str(), "rb");
    if (file == nullptr) {
        throw FtpError("Cannot read \"" + localFile + "\": " + std::strerror(errno));
    }
    const std::string name = remotePath.substr(remotePath.rfind('/') + 1);
    const std::string partial = name + ".part";
    // Sent into the file's folder (curl changes into it), then renamed there.
    curl_slist* rename = curl_slist_append(nullptr, ("RNFR " + partial).c_str());
    rename = curl_slist_append(rename, ("RNTO " + name).c_str());
    CURL* curl = handle_->curl;
    handle_->error[0] = '\0';
    const std::string url = Url(remotePath + ".part");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, Send);
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, rename);
    const CURLcode result = curl_easy_perform(curl);
    const bool readFailed = std::ferror(file) != 0;
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    curl_slist_free_all(rename);
    std::fclose(file);
    if (readFailed) {
        throw FtpError("Cannot read \"" + localFile + "\".");
    }
    if (result != CURLE_OK) {
        throw FtpError("FTP " + remotePath + ": " +
                       (handle_->error[0] != '\0' ? std::string(handle_->error) : curl_easy_strerror(result)));
    }
}

}  // namespace torvik::transfer
