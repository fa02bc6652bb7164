/*
 * Runs each GET and POST through one libcurl easy handle that the client owns for its whole life,
 * so cookies and kept connections carry over from one request to the next. Get and Post build
 * their arguments and hand them to Perform. Perform sets the headers and options from Request and
 * the chosen limits, then points libcurl's header, body and progress callbacks at a TTransfer held
 * on its own stack. After running the transfer it clears the request's data from the handle. It
 * then turns what TTransfer and libcurl recorded into the exceptions declared in the header.
 */
#include "acquire/THttpClient.h"

#include "acquire/ConnectSettings.h"
#include "records/SjisString.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <string.h>

namespace lumo {

namespace {

// Runs curl_global_init a single time per process, before the first curl_easy_init of any client,
// however many clients are made.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The colon is part of the seven compared characters, so "Cookie2: x" is not taken for a cookie
// line.
bool IsCookieLine(const std::string& line)
{
    return line.size() >= 7 && JSameText(std::string_view(line).substr(0, 7), "Cookie:");
}

std::string TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

// explicit_bzero zeroes the bytes in a way the compiler may not drop as a dead store, before the
// string is cleared.
void Wipe(std::string& s)
{
    if (!s.empty())
        explicit_bzero(s.data(), s.size());
    s.clear();
}

/** The host of url in lower case; false when it cannot be parsed. */
bool HostOf(const std::string& url, std::string& host)
{
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return false;
    char* hostPart = nullptr;
    const bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_HOST, &hostPart, 0) == CURLUE_OK;
    if (ok)
        host = JLowerAscii(hostPart);
    // Both cleanups run on every path; hostPart is still null when parsing failed.
    curl_free(hostPart);
    curl_url_cleanup(parsed);
    return ok;
}

/** True when both addresses name the same host; cookies do not tell ports apart either. */
bool SameHost(const std::string& a, const std::string& b)
{
    std::string hostA, hostB;
    // An address that cannot be parsed makes the answer false, so such a URL never gets the fixed
    // cookies.
    return HostOf(a, hostA) && HostOf(b, hostB) && hostA == hostB;
}

/** A byte count as people read it: "4 MiB", "512 KiB", "1000 バイト". */
std::string SizeText(std::uint64_t bytes)
{
    // Picks the largest unit that divides the count exactly: 4194304 gives "4 MiB", 2048 gives "2
    // KiB", and 1536 gives "1536 バイト".
    if (bytes >= (1U << 20) && bytes % (1U << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1U << 10) && bytes % (1U << 10) == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " バイト";
}

/** A curl_slist that frees itself. */
class THeaderList
{
public:
    THeaderList() = default;
    ~THeaderList() { curl_slist_free_all(m_list); }
    THeaderList(const THeaderList&) = delete;
    THeaderList& operator=(const THeaderList&) = delete;
    // libcurl copies each line into the list, so a temporary string may be passed.
    void Add(const std::string& line) { m_list = curl_slist_append(m_list, line.c_str()); }
    curl_slist* Get() const { return m_list; }

private:
    curl_slist* m_list = nullptr;
};

} // namespace

// Carries an empty message, so callers recognise a cancel by its type alone.
EHttpCancelled::EHttpCancelled()
    : EHttpError("")
{
}

struct THttpClient::TCurl
{
    CURL* handle = nullptr;
    TCurl()
    {
        GlobalInit();
        handle = curl_easy_init();
        if (handle == nullptr)
            throw EHttpError("libcurl could not be initialised");
        curl_easy_setopt(handle, CURLOPT_COOKIEFILE, ""); // cookies kept in memory for the client's life
    }
    ~TCurl() { curl_easy_cleanup(handle); }
};

/** The state of one request, reached from libcurl's callbacks. */
struct THttpClient::TTransfer
{
    CURL* handle = nullptr;
    const TSink* sink = nullptr;
    const TProgress* progress = nullptr;
    // 0 means no cap, as it does for CURLOPT_MAXFILESIZE_LARGE.
    std::uint64_t maxBytes = 0;
    std::uint64_t received = 0;
    bool overCap = false;
    std::string statusLine;
    // Set by a Location header of the current response, so a redirect answer is refused even when
    // its code is 2xx.
    bool hasLocation = false;
    bool cancelled = false;
    // An exception thrown by the sink or the progress function cannot pass through libcurl's C
    // frames, so it is kept here and rethrown by Perform.
    std::exception_ptr failure;

    // Reads the code libcurl has parsed for the response now being received, so each body chunk is
    // judged against the final answer rather than an interim one.
    bool Accepted() const
    {
        long code = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
        return code >= 200 && code < 300 && !hasLocation;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self)
    {
        auto* t = static_cast<TTransfer*>(self);
        const std::string_view line(data, size * count);
        // A new status line starts a new response, for example after 100 Continue, so the Location
        // flag of the earlier response is cleared.
        if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
            t->statusLine = TrimBlanks(line); // the last status line wins (100 Continue)
            t->hasLocation = false;
        } else if (line.size() >= 9 && JSameText(line.substr(0, 9), "Location:")) {
            t->hasLocation = true;
        }
        // Returning fewer bytes than were given would abort the transfer, so every header line is
        // consumed.
        return size * count;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self)
    {
        auto* t = static_cast<TTransfer*>(self);
        if (!t->Accepted())
            return size * count; // the body of an error answer is not wanted
        // Only bytes of an accepted answer count. With maxBytes 4194304, the chunk that brings the
        // total to 4194305 is refused; returning 0 makes libcurl stop with a write error, which
        // Perform reports as the cap.
        t->received += size * count;
        if (t->maxBytes != 0 && t->received > t->maxBytes) {
            t->overCap = true;
            return 0;
        }
        try {
            (*t->sink)(std::string_view(data, size * count));
        } catch (...) {
            t->failure = std::current_exception();
            return 0;
        }
        return size * count;
    }

    static int OnProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
    {
        auto* t = static_cast<TTransfer*>(self);
        // progress points at the client's m_progress, which may be an empty function; in that case
        // reporting is simply skipped.
        if (t->progress == nullptr || !*t->progress)
            return 0;
        try {
            // A false answer or a throw returns nonzero, which makes libcurl abort the transfer;
            // Perform reads the reason from the flags rather than from the result code.
            if (!(*t->progress)(static_cast<std::uint64_t>(dlnow), static_cast<std::uint64_t>(dltotal))) {
                t->cancelled = true;
                return 1;
            }
        } catch (...) {
            t->failure = std::current_exception();
            return 1;
        }
        return 0;
    }
};

// Throws EHttpError when libcurl cannot create a handle.
THttpClient::THttpClient()
    : m_curl(std::make_unique<TCurl>())
{
}

THttpClient::~THttpClient() = default;

void THttpClient::SetTimeouts(std::chrono::milliseconds connect, std::chrono::seconds stall)
{
    m_connectTimeout = connect;
    m_stallTime = stall;
}

// Describes the last transfer performed on the handle. The text belongs to the handle, so it is
// returned as a string of its own.
std::string THttpClient::ContentType() const
{
    const char* type = nullptr;
    if (curl_easy_getinfo(m_curl->handle, CURLINFO_CONTENT_TYPE, &type) != CURLE_OK || type == nullptr)
        return {};
    return type;
}

// Only the part after the first '=' is encoded: "user=a b&c" gives "user=a+b%26c". A field without
// '=' passes unchanged, and each byte of a multibyte character becomes its own %XX.
std::string THttpClient::EncodeField(std::string_view field)
{
    static const char kHex[] = "0123456789ABCDEF";
    const size_t eq = field.find('=');
    if (eq == std::string_view::npos)
        return std::string(field);
    std::string out(field.substr(0, eq + 1));
    for (const char ch : field.substr(eq + 1)) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string THttpClient::Get(const std::string& url)
{
    std::string body;
    Perform(
        url, false, {}, [&body](std::string_view bytes) { body.append(bytes); }, m_pageLimits);
    return body;
}

void THttpClient::Get(const std::string& url, const TSink& sink)
{
    // Uses the file limits; the sink receives only the bytes of a 2xx answer without Location.
    Perform(url, false, {}, sink, m_fileLimits);
}

std::string THttpClient::Post(const std::string& url, const std::vector<std::string>& fields)
{
    std::string form;
    for (const auto& field : fields) {
        if (!form.empty())
            form += '&';
        std::string encoded = EncodeField(field);
        form += encoded;
        // Each encoded piece is zeroed once appended, so the encoded password lives only in form.
        Wipe(encoded);
    }
    std::string body;
    // form is zeroed whether Perform returns or throws.
    try {
        Perform(
            url, true, form, [&body](std::string_view bytes) { body.append(bytes); }, m_pageLimits);
    } catch (...) {
        Wipe(form);
        throw;
    }
    Wipe(form);
    return body;
}

void THttpClient::Perform(const std::string& url, bool post, const std::string& body, const TSink& sink,
                          const THttpLimits& limits)
{
    CURL* h = m_curl->handle;
    // An empty setting becomes a null pointer, which tells libcurl to send no such header for the
    // string options below.
    const auto text = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };

    THeaderList headers;
    // libcurl sends "Accept: */*" by itself; an empty value removes the header instead.
    headers.Add(Request.Accept.empty() ? "Accept:" : "Accept: " + Request.Accept);
    if (!Request.AcceptLanguage.empty())
        headers.Add("Accept-Language: " + Request.AcceptLanguage);
    if (!Request.AcceptCharSet.empty())
        headers.Add("Accept-Charset: " + Request.AcceptCharSet);
    // The fixed cookies are the panel's: another host named by a link never sees them.
    const bool fixedCookies = Request.CookieSite.empty() || SameHost(url, Request.CookieSite);
    // Fixed cookie values are joined with "; " into one CURLOPT_COOKIE string: the lines "Cookie:
    // a=1" and "cookie:b=2" give "a=1; b=2".
    std::string cookies;
    for (const auto& line : Request.ExtraLines) {
        if (IsCookieLine(line)) {
            const std::string value = TrimBlanks(std::string_view(line).substr(7));
            if (!value.empty() && fixedCookies)
                cookies += (cookies.empty() ? "" : "; ") + value;
        } else {
            headers.Add(line);
        }
    }
    // An empty Expect header keeps libcurl from sending "Expect: 100-continue" before the POST
    // body.
    if (post)
        headers.Add("Expect:");

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Only http and https, no redirects, and no proxy: an empty CURLOPT_PROXY also ignores proxies
    // named in environment variables.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for its time-outs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeout.count()));
    // A transfer slower than 1 byte a second for m_stallTime seconds fails as a time-out with
    // "Operation too slow" in the error buffer, which the checks below look for.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_stallTime.count()));
    // A deadline of 0 also means no limit to libcurl.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.deadline.count()));
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, text(Request.AcceptEncoding));
    curl_easy_setopt(h, CURLOPT_USERAGENT, text(Request.UserAgent));
    curl_easy_setopt(h, CURLOPT_REFERER, text(Request.Referer));
    curl_easy_setopt(h, CURLOPT_COOKIE, text(cookies));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.Get());
    if (!m_caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, m_caFile.c_str()); // otherwise the system's authorities
    // Both branches set every option that differs between GET and POST, because the shared handle
    // keeps the values of the previous request.
    if (post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 0L);
    }

    TTransfer transfer;
    transfer.handle = h;
    transfer.sink = &sink;
    transfer.progress = &m_progress;
    transfer.maxBytes = limits.maxBytes;
    // error lives on this stack frame, which is why CURLOPT_ERRORBUFFER is cleared again after the
    // transfer.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &TTransfer::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TTransfer::OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TTransfer::OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    const auto start = std::chrono::steady_clock::now();
    const CURLcode res = curl_easy_perform(h);
    // Measured here so that a deadline time-out can still be recognised when libcurl's message
    // does not say so.
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // Nothing of this request may stay behind in the handle (the form holds the password).
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    if (post) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, 0L);
    }

    // Order matters: a callback exception, then a cancel, then the byte cap take precedence over
    // libcurl's result, which in those cases only reflects the abort the callback caused.
    if (transfer.failure)
        std::rethrow_exception(transfer.failure);
    if (transfer.cancelled)
        throw EHttpCancelled();
    // CURLE_FILESIZE_EXCEEDED covers an answer whose announced length is already over the cap,
    // before any body byte arrives.
    if (transfer.overCap || res == CURLE_FILESIZE_EXCEEDED)
        throw EHttpCutOff("受信が上限の " + SizeText(limits.maxBytes) + " を超えたため、通信を中止しました。("
                              + BaseHostOf(url) + ")",
                          EHttpCutOff::TReason::crCap);
    if (res == CURLE_OPERATION_TIMEDOUT) {
        const std::string host = BaseHostOf(url);
        if (std::strncmp(error, "Operation too slow", 18) == 0)
            throw EHttpCutOff("受信が " + std::to_string(m_stallTime.count())
                                  + " 秒間止まったため、通信を中止しました。(" + host + ")",
                              EHttpCutOff::TReason::crStall);
        // libcurl's clock may end the transfer a moment before ours has counted the
        // deadline: its own words tell a transfer that ran out of time from a connection
        // that could not be made.
        if (limits.deadline.count() > 0
            && (std::strncmp(error, "Operation timed out", 19) == 0 || elapsed >= limits.deadline))
            throw EHttpCutOff("応答が " + std::to_string((limits.deadline.count() + 999) / 1000)
                                  + " 秒以内に終わらなかったため、通信を中止しました。(" + host + ")",
                              EHttpCutOff::TReason::crDeadline);
        // Any other time-out is taken as a failed connection; a connect time-out of 1500 ms is
        // shown as "2 秒".
        throw EHttpError(host + " に接続できませんでした。" + std::to_string((m_connectTimeout.count() + 999) / 1000)
                         + " 秒待っても応答がありません。");
    }
    if (res != CURLE_OK)
        throw EHttpError(error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(res)));
    if (!transfer.Accepted())
        throw EHttpError(transfer.statusLine.empty() ? "HTTP error" : transfer.statusLine);
}

} // namespace lumo
