#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lumo::test {

/** One request as the fake control panel received it. */
struct TPanelRequest
{
    std::string method;
    std::string path; ///< without the query
    std::string target; ///< path and query as sent
    std::string version; ///< "HTTP/1.0" or "HTTP/1.1"
    std::string body;
    int remotePort = 0; ///< the client's port: requests on one connection share it
    std::vector<std::pair<std::string, std::string>> headers; ///< in the order received

    /** The first value of the header (names compared without case), "" when absent. */
    std::string Header(const std::string& name) const;
    /** Every value of the header. */
    std::vector<std::string> HeaderValues(const std::string& name) const;
    /** The value of the cookie name in the Cookie headers, "" when absent. */
    std::string Cookie(const std::string& name) const;
};

/** The links of the panel's pages that a test can take away (their text stays, unlinked). */
enum class TPanelLink { Analysis, Yesterday, Week, Month, Download, DownloadFile };

/**
 * A control panel on the loopback interface, for the tests of the automatic download and
 * for trying it by hand. It serves EUC-JP pages the way the hosting service does:
 *
 * - GET /login.php: the login form; opens a session (cookie PANELSESSID).
 * - POST /login.php: with the session cookie and the right u/password (Shift-JIS) and
 *   action=login2, a menu whose link "[解析画面]" leads to the analysis page; otherwise a
 *   page without that link.
 * - GET /analysis.php: today's analysis, with the links "昨日", "1週", "1ヶ月" (to
 *   analysis.php?term=...) and "ダウンロード" (to download.php?term=...).
 * - GET /download.php?term=T&action=download2: the link
 *   "ここからZIPファイルをダウンロードして下さい" to /files/log_T.zip.
 * - GET /files/log_T.zip: the archive of that period.
 *
 * Every page after the login form answers a request without a logged-in session with a
 * redirect to /login.php. The markup varies as real pages do: tags over several lines,
 * upper-case names, unquoted and single-quoted values, extra attributes, images inside links.
 * Text pages are compressed when the client accepts it.
 */
class TFakePanel
{
public:
    /** An https panel when certFile and keyFile are given. */
    TFakePanel(std::string certFile = {}, std::string keyFile = {});
    ~TFakePanel();
    TFakePanel(const TFakePanel&) = delete;
    TFakePanel& operator=(const TFakePanel&) = delete;

    /** Listens on 127.0.0.1, on port (0: a free one); returns the port. Throws when it cannot. */
    int Start(int port = 0);
    void Stop();

    int Port() const { return m_port; }
    /** "127.0.0.1:PORT" */
    std::string Host() const;
    /** "http://127.0.0.1:PORT/login.php" (https for an https panel). */
    std::string LoginURL() const;

    /** The accepted credentials (Shift-JIS); "user" and "secret" by default. */
    void SetCredentials(const std::string& userName, const std::string& password);
    /** The archive of every period that has none of its own. */
    void SetArchive(const std::string& bytes);
    /** The archive of one period: 0 today, 1 yesterday, 2 week, 3 month. */
    void SetArchive(int period, const std::string& bytes);
    /** Serves the link's text without its anchor. */
    void OmitLink(TPanelLink link);

    /**
     * Answers requests for path with status and a short page. path may carry the query
     * ("/analysis.php?term=week") or begin with the method ("POST /login.php") to fail
     * only those requests.
     */
    void FailPath(const std::string& path, int status);
    /** Answers requests for path with a 302 to location. */
    void RedirectPath(const std::string& path, const std::string& location);
    /**
     * Makes requests for path stall: with sendFirst 0 nothing at all is sent for pause;
     * otherwise the headers and the first sendFirst bytes of the body go out, then nothing
     * for pause, then the rest. Stop ends every pause at once.
     */
    void StallPath(const std::string& path, std::chrono::milliseconds pause, std::size_t sendFirst = 0);

    /**
     * Makes the answer to path endless: its bytes go out, then bytes blanks after every
     * pause (none: as fast as the client reads), until the client leaves or Stop.
     */
    void FloodPath(const std::string& path, std::chrono::milliseconds every, std::size_t bytes);
    /** The download page links the archive at address ("http://host:port") instead of its own. */
    void SetFileAddress(const std::string& address);

    std::vector<TPanelRequest> Requests() const;
    void ClearRequests();
    /** The requests for path, in order. */
    std::vector<TPanelRequest> RequestsFor(const std::string& path) const;

    /** The session cookie's name. */
    static const char* SessionCookie() { return "PANELSESSID"; }

private:
    struct TImpl;
    std::unique_ptr<TImpl> m_impl;
    int m_port = 0;
    bool m_https = false;
};

/** A ZIP archive holding one log text file of generated access records for the period. */
std::string MakeDemoArchive(int period);

/** Text converted from Shift-JIS (the tests' own encoding) to EUC-JP. */
std::string SjisToEuc(const std::string& sjis);

} // namespace lumo::test
