#pragma once

#include "records/Errors.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

/** A transfer stopped because the progress callback asked for it; carries no message for the user. */
class EHttpCancelled : public EHttpError
{
public:
    EHttpCancelled();
};

/**
 * A transfer cut off by a limit: the stall rule, the overall deadline or the cap on the
 * bytes received. The message says which, for the caller to name its step.
 */
class EHttpCutOff : public EHttpError
{
public:
    enum class TReason : unsigned char { crStall, crDeadline, crCap };
    EHttpCutOff(const std::string& message, TReason reason)
        : EHttpError(message)
        , m_reason(reason)
    {
    }
    TReason Reason() const { return m_reason; }

private:
    TReason m_reason;
};

/** The bounds of one kind of request; 0 leaves one unbounded. */
struct THttpLimits
{
    /** The most body bytes received (after decoding). */
    std::uint64_t maxBytes = 0;
    /** The longest a request may take, from start to end. */
    std::chrono::milliseconds deadline {0};
};

/** Header values sent with every request; an empty value is not sent. */
struct THttpRequestSettings
{
    std::string Accept;
    std::string AcceptLanguage;
    std::string AcceptEncoding; ///< also the encodings whose bodies are decoded
    std::string AcceptCharSet;
    std::string UserAgent;
    std::string Referer;
    /**
     * Raw header lines sent as they are. "Cookie:" lines are merged with the kept cookies
     * into the one Cookie header a request may carry.
     */
    std::vector<std::string> ExtraLines;
    /**
     * When set, the "Cookie:" lines of ExtraLines go only to requests for this address's
     * host (without letter case, on any port); other hosts get the kept cookies alone.
     */
    std::string CookieSite;
};

/**
 * The HTTP client of the control panel, on libcurl. One client keeps its cookies for its
 * whole life, so a session opened in one run is still open in the next. GET uses HTTP/1.1
 * and keeps the connection; POST goes out on a new connection with HTTP/1.0. Redirects
 * are not followed. Every failure raises EHttpError: a status outside 2xx or a redirect
 * with the status line, a connection failure with libcurl's message, a connection that
 * cannot be made within the connect time-out with a message of its own, and EHttpCutOff
 * for a transfer that stalls (less than one byte a second for the stall time), that runs
 * past its deadline or that brings more than its cap. Only http and https are spoken,
 * certificates are verified, no proxy is used.
 */
class THttpClient
{
public:
    /** bytes received so far and the total when known (0 otherwise); false cancels. */
    using TProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;
    /** Receives the body piece by piece. */
    using TSink = std::function<void(std::string_view bytes)>;

    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    /** The header values in force for every later request. */
    THttpRequestSettings Request;

    /** Time-outs; 30 s to connect and 60 s of stall by default (tests set short ones). */
    void SetTimeouts(std::chrono::milliseconds connect, std::chrono::seconds stall);
    /** The limits of pages, Get(url) and Post: 4 MiB and 2 minutes by default. */
    void SetPageLimits(THttpLimits limits) { m_pageLimits = limits; }
    /** The limits of a file received into a sink, Get(url, sink): 1 hour, no cap by default. */
    void SetFileLimits(THttpLimits limits) { m_fileLimits = limits; }
    /** Called during every transfer; an empty function turns reporting off. */
    void SetProgress(TProgress progress) { m_progress = std::move(progress); }
    /** Certificate authorities to trust instead of the system's (tests with their own certificate). */
    void SetCaFile(const std::string& path) { m_caFile = path; }

    /** The body of a GET. */
    std::string Get(const std::string& url);
    /** A GET whose body goes to sink as it arrives; nothing reaches sink for an error status. */
    void Get(const std::string& url, const TSink& sink);
    /**
     * POSTs fields ("name=value", in order) as application/x-www-form-urlencoded: names as
     * they are, values encoded byte by byte. Returns the body.
     */
    std::string Post(const std::string& url, const std::vector<std::string>& fields);

    /** The Content-Type of the last answer, "" when it named none. */
    std::string ContentType() const;

    /** "name=value" with value encoded: letters and digits kept, space as "+", else %XX. */
    static std::string EncodeField(std::string_view field);

private:
    struct TTransfer;
    void Perform(const std::string& url, bool post, const std::string& body, const TSink& sink,
                 const THttpLimits& limits);

    struct TCurl;
    std::unique_ptr<TCurl> m_curl;
    std::chrono::milliseconds m_connectTimeout {30000};
    std::chrono::seconds m_stallTime {60};
    THttpLimits m_pageLimits {4 << 20, std::chrono::minutes(2)};
    THttpLimits m_fileLimits {0, std::chrono::hours(1)};
    TProgress m_progress;
    std::string m_caFile;
};

} // namespace lumo
