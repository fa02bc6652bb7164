#include "FakePanel.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <iconv.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace lumo::test {

namespace {

// Lowercases through unsigned char, since std::tolower on a negative char is undefined; used for
// header-name comparison.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Turns '+' into a space and %XX into its byte, so "a%41+b" gives "aA b". A '%' with fewer than
// two characters after it is kept as is; a pair std::stoi cannot read as hex makes it throw.
std::string UrlDecode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits a urlencoded body on '&'. Fields without '=' are dropped, a repeated name keeps its last
// value, and an empty body gives an empty map; the '<=' bound also visits a trailing empty field.
std::map<std::string, std::string> ParseForm(const std::string& body)
{
    std::map<std::string, std::string> form;
    size_t pos = 0;
    while (pos <= body.size()) {
        size_t end = body.find('&', pos);
        if (end == std::string::npos)
            end = body.size();
        const std::string field = body.substr(pos, end - pos);
        const size_t eq = field.find('=');
        if (eq != std::string::npos)
            form[field.substr(0, eq)] = UrlDecode(field.substr(eq + 1));
        pos = end + 1;
    }
    return form;
}

const char* const kTerms[] = {"today", "yesterday", "week", "month"};

// Any term not in kTerms counts as 0, today, so "term=foo" gets today's title and archive.
int PeriodOfTerm(const std::string& term)
{
    for (int i = 0; i < 4; ++i) {
        if (term == kTerms[i])
            return i;
    }
    return 0;
}

} // namespace

// Converts in one iconv call into a buffer twice the input size plus 16 bytes, then trims the
// unused tail. The descriptor is closed before the result is checked, and a failed call throws.
std::string SjisToEuc(const std::string& sjis)
{
    iconv_t cd = iconv_open("EUC-JP", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no CP932 to EUC-JP conversion");
    std::string out(sjis.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(sjis.data());
    size_t inLeft = sjis.size();
    char* o = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        throw std::runtime_error("text does not convert to EUC-JP");
    out.resize(out.size() - outLeft);
    return out;
}

std::string TPanelRequest::Header(const std::string& name) const
{
    const auto values = HeaderValues(name);
    return values.empty() ? std::string() : values.front();
}

// Compares lowercased copies of both names, so "cookie" finds "Cookie"; values keep the order they
// were received in.
std::vector<std::string> TPanelRequest::HeaderValues(const std::string& name) const
{
    std::vector<std::string> values;
    for (const auto& [key, value] : headers) {
        if (Lower(key) == Lower(name))
            values.push_back(value);
    }
    return values;
}

// Walks every Cookie header in order, splitting on ';' and dropping leading spaces. The name must
// match exactly, the first match wins, and pairs without '=' are skipped. "a=1; PANELSESSID=s1x42"
// gives "s1x42" for PANELSESSID.
std::string TPanelRequest::Cookie(const std::string& name) const
{
    for (const auto& line : HeaderValues("Cookie")) {
        size_t pos = 0;
        while (pos < line.size()) {
            size_t end = line.find(';', pos);
            if (end == std::string::npos)
                end = line.size();
            std::string pair = line.substr(pos, end - pos);
            pair.erase(0, pair.find_first_not_of(' '));
            const size_t eq = pair.find('=');
            if (eq != std::string::npos && pair.substr(0, eq) == name)
                return pair.substr(eq + 1);
            pos = end + 1;
        }
    }
    return {};
}

// Every field from mutex down is guarded by mutex; server and scheme are set only by the
// constructor, and thread only by Start.
struct TFakePanel::TImpl
{
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::string scheme = "http";

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;

    std::string userName = "user";
    std::string password = "secret";
    std::map<int, std::string> archives;
    std::string archive;
    bool hasArchive = false;
    std::set<TPanelLink> omitted;
    // Keyed by "METHOD path", by path with query, or by bare path; the value is the status sent.
    std::map<std::string, int> fails;
    std::map<std::string, std::string> redirects;
    struct TStall
    {
        std::chrono::milliseconds pause;
        // Body bytes sent before the pause; 0 withholds the whole answer for the pause.
        size_t first;
    };
    std::map<std::string, TStall> stalls;
    struct TFlood
    {
        std::chrono::milliseconds every;
        size_t bytes;
    };
    std::map<std::string, TFlood> floods;
    // Empty means the download page links back to this server through scheme and the request's
    // Host header.
    std::string fileAddress;
    // Each request in arrival order, recorded before any failure or redirect is applied.
    std::vector<TPanelRequest> requests;
    // An entry is created as false by the form's GET and set to true by a good POST.
    std::map<std::string, bool> sessions; // id -> logged in
    int nextSession = 1;

    bool Omitted(TPanelLink link) const { return omitted.count(link) != 0; }

    /** The link, or only its text when the test took the link away. */
    std::string Link(TPanelLink link, const std::string& anchor, const std::string& text) const
    {
        if (Omitted(link))
            return "<span class=\"off\">" + text + "</span>";
        return anchor + text + "</a>";
    }

    // Copies httplib's headers into a TPanelRequest to reuse its cookie parsing; without a session
    // cookie this gives "", which matches no session.
    std::string SessionOf(const httplib::Request& req) const
    {
        TPanelRequest r;
        for (const auto& h : req.headers)
            r.headers.emplace_back(h.first, h.second);
        return r.Cookie(SessionCookie());
    }

    // Reads sessions, so the caller must hold mutex; an unknown id and a session that has only
    // fetched the form both count as logged out.
    bool LoggedIn(const httplib::Request& req) const
    {
        const auto it = sessions.find(SessionOf(req));
        return it != sessions.end() && it->second;
    }

    // Locks mutex itself, so it must be called without it held; it returns early once Stop sets
    // stopping and notifies wake.
    void Wait(std::chrono::milliseconds pause)
    {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, pause, [this] { return stopping; });
    }

    /** Sends a page (Shift-JIS markup, served as EUC-JP) or bytes, stalling when asked. */
    void Respond(const httplib::Request& req, httplib::Response& res, const std::string& bytes, const char* type)
    {
        // Stall and flood settings are read under the lock, but the pauses happen after it is
        // released, so they hold up neither other handlers nor Stop. When a path has both, the
        // flood wins.
        TStall stall {};
        bool stalled = false;
        {
            std::lock_guard lock(mutex);
            const auto it = stalls.find(req.path);
            if (it != stalls.end()) {
                stall = it->second;
                stalled = true;
            }
            if (const auto flood = floods.find(req.path); flood != floods.end())
                return Flood(res, bytes, type, flood->second);
        }
        if (!stalled) {
            res.set_content(bytes, type);
            return;
        }
        // The handler thread sleeps before any content is set, so the client gets neither headers
        // nor body during the pause.
        if (stall.first == 0) {
            Wait(stall.pause);
            res.set_content(bytes, type);
            return;
        }
        // Held by shared_ptr so the provider, which httplib calls after Respond returns, still
        // owns the bytes.
        auto body = std::make_shared<std::string>(bytes);
        res.set_content_provider(body->size(), type,
                                 [this, body, stall](size_t offset, size_t, httplib::DataSink& sink) {
                                     // With a 10-byte body and first 4, this call writes 4 bytes,
                                     // then the next call (offset 4) waits and writes the other 6.
                                     // When first is at least the size, everything goes out here
                                     // and no pause follows.
                                     if (offset == 0) {
                                         const size_t n = std::min(stall.first, body->size());
                                         sink.write(body->data(), n);
                                         return true;
                                     }
                                     Wait(stall.pause);
                                     sink.write(body->data() + offset, body->size() - offset);
                                     return true;
                                 });
    }

    /** Sends bytes, then blanks without end; only Stop or the client ends the answer. */
    void Flood(httplib::Response& res, const std::string& bytes, const char* type, TFlood flood)
    {
        auto first = std::make_shared<std::string>(bytes);
        res.set_chunked_content_provider(type, [this, first, flood](size_t, httplib::DataSink& sink) {
            // The first call sends the whole payload and empties first, so every later call sends
            // blanks.
            if (!first->empty()) {
                const std::string piece = std::move(*first);
                first->clear();
                return sink.write(piece.data(), piece.size());
            }
            if (flood.every.count() > 0)
                Wait(flood.every);
            {
                std::lock_guard lock(mutex);
                // Returning false ends the chunked answer; a failed write, once the client has
                // gone, ends it the same way.
                if (stopping)
                    return false;
            }
            const std::string blanks(flood.bytes, ' ');
            return sink.write(blanks.data(), blanks.size());
        });
    }

    void Page(const httplib::Request& req, httplib::Response& res, const std::string& sjis)
    {
        Respond(req, res, SjisToEuc(sjis), "text/html; charset=EUC-JP");
    }

    void ToLogin(httplib::Response& res)
    {
        res.status = 302;
        res.set_header("Location", "/login.php");
        res.set_content(SjisToEuc("<html><body>ログインしてください。</body></html>"), "text/html; charset=EUC-JP");
    }

    void Routes();
};

void TFakePanel::TImpl::Routes()
{
    httplib::Server& s = *server;

    // Runs before every route. A fail key is tried as "METHOD path", then as the full target, then
    // as the path, and the first hit wins; failures beat redirects. So FailPath("POST /login.php",
    // 500) fails only the form's submission.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        TPanelRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        r.version = req.version;
        r.body = req.body;
        r.remotePort = req.remote_port;
        for (const auto& h : req.headers)
            r.headers.emplace_back(h.first, h.second);
        std::lock_guard lock(mutex);
        requests.push_back(std::move(r));
        auto it = fails.find(req.method + " " + req.path);
        if (it == fails.end())
            it = fails.find(req.target);
        if (it == fails.end())
            it = fails.find(req.path);
        if (it != fails.end()) {
            res.status = it->second;
            res.set_content("<html><body>error</body></html>", "text/html");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (const auto to = redirects.find(req.path); to != redirects.end()) {
            res.status = 302;
            res.set_header("Location", to->second);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    s.Get("/login.php", [this](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex);
            if (sessions.count(SessionOf(req)) == 0) {
                // A session is opened only when the request carries no known id, so fetching the
                // form again after login keeps the session logged in. The counter keeps ids
                // distinct, as in "s1x4217".
                const std::string id = "s" + std::to_string(nextSession++) + "x" + std::to_string(std::rand() % 100000);
                sessions[id] = false;
                res.set_header("Set-Cookie", std::string(SessionCookie()) + "=" + id + "; path=/");
            }
        }
        Page(req, res,
             "<html>\n<head><title>コントロールパネル ログイン</title></head>\n"
             "<BODY bgcolor=\"#ffffff\">\n"
             "<form method=\"post\"\n      action=\"login.php\">\n"
             "ユーザー名 <input type=\"text\" name=\"u\"><br>\n"
             "パスワード <input type=\"password\" name=\"password\"><br>\n"
             "<input type=hidden name=action value=login2>\n"
             "<input type=\"submit\" name=\"Submit\" value=\"ログイン\">\n"
             "</form>\n</BODY>\n</html>\n");
    });

    s.Post("/login.php", [this](const httplib::Request& req, httplib::Response& res) {
        const auto form = ParseForm(req.body);
        const auto field = [&form](const char* name) {
            const auto it = form.find(name);
            return it == form.end() ? std::string() : it->second;
        };
        bool ok;
        {
            std::lock_guard lock(mutex);
            // The body is read after the request was recorded.
            for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
                if (it->method == "POST") {
                    it->body = req.body;
                    break;
                }
            }
            const auto it = sessions.find(SessionOf(req));
            // All four conditions must hold. The credentials are compared as raw bytes after URL
            // decoding, so a Shift-JIS name matches only when its bytes arrive in that encoding.
            ok = it != sessions.end() && field("u") == userName && field("password") == password
                && field("action") == "login2";
            if (ok)
                it->second = true;
        }
        // The failure page has no analysis link, and the session stays logged out.
        if (!ok) {
            Page(req, res,
                 "<html><body>\n<font color=red>ユーザー名またはパスワードが違います。</font><br>\n"
                 "<a href=\"login.php\">ログイン画面へ戻る</a>\n</body></html>\n");
            return;
        }
        Page(req, res,
             "<html><head><title>メニュー</title></head>\n<body>\n"
             "<p>ようこそ。</p>\n<h2>[解析画面]</h2>\n"
             "<table border=0 cellpadding=2>\n<tr><td class=\"menu\">\n"
             "  "
                 + Link(TPanelLink::Analysis,
                        "<a class=\"menu\"\n     href=\"analysis.php?from=menu\"\n     target=\"_self\">", "[解析画面]")
                 + "\n</td></tr>\n<tr><td><a href='logout.php'>[ログアウト]</a></td></tr>\n</table>\n</body></html>\n");
    });

    s.Get("/analysis.php", [this](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex);
            if (!LoggedIn(req))
                return ToLogin(res);
        }
        // The term goes into the download link exactly as received, while the title uses
        // PeriodOfTerm's mapping.
        const std::string term = req.has_param("term") ? req.get_param_value("term") : "today";
        const char* const titles[] = {"今日", "昨日", "一週間", "一ヶ月"};
        const int period = PeriodOfTerm(term);
        std::string page = "<HTML>\n<HEAD><TITLE>アクセス解析 (" + std::string(titles[period])
            + ")</TITLE></HEAD>\n<BODY>\n<TABLE>\n<TR>\n";
        page += "<TD>" + Link(TPanelLink::Yesterday, "<A HREF=analysis.php?term=yesterday>", "昨日") + "</TD>\n";
        page += "<TD>" + Link(TPanelLink::Week, "<a href=\"analysis.php?term=week\" title=\"一週間\">", "1週")
            + "</TD>\n";
        page += "<TD>" + Link(TPanelLink::Month, "<a\n  href='/analysis.php?term=month'>", "1ヶ月") + "</TD>\n";
        page += "</TR>\n</TABLE>\n<p>アクセス数: 12件</p>\n<div align=right>";
        page += Link(TPanelLink::Download,
                     "<A class=dl HREF=\"download.php?term=" + term
                         + "\" onclick=\"return true;\"><IMG src=\"dl.gif\" border=0>",
                     "ダウンロード");
        page += "</div>\n</BODY></HTML>\n";
        Page(req, res, page);
    });

    s.Get("/download.php", [this](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex);
            if (!LoggedIn(req))
                return ToLogin(res);
        }
        // Without action=download2 the answer is a waiting page with no file link.
        if (!req.has_param("action") || req.get_param_value("action") != "download2") {
            Page(req, res, "<html><body>ダウンロードの準備をしています...</body></html>\n");
            return;
        }
        const std::string term = req.has_param("term") ? req.get_param_value("term") : "today";
        const std::string host = req.get_header_value("Host");
        std::string address;
        {
            std::lock_guard lock(mutex);
            address = fileAddress.empty() ? scheme + "://" + host : fileAddress;
        }
        Page(req, res,
             "<html>\n<body>\n<p>ログファイルの準備ができました。</p>\n<p>\n"
                 + Link(TPanelLink::DownloadFile, "<a href=\"" + address + "/files/log_" + term + ".zip\">",
                        "ここからZIPファイルをダウンロードして下さい")
                 + "\n</p>\n</body>\n</html>\n");
    });

    // The regex captures the term. The login check comes first; then the archive is the per-period
    // one, else the common one, else a generated demo.
    s.Get(R"(/files/log_(\w+)\.zip)", [this](const httplib::Request& req, httplib::Response& res) {
        std::string bytes;
        const int period = PeriodOfTerm(req.matches[1]);
        {
            std::lock_guard lock(mutex);
            if (!LoggedIn(req))
                return ToLogin(res);
            if (const auto it = archives.find(period); it != archives.end())
                bytes = it->second;
            else if (hasArchive)
                bytes = archive;
        }
        if (bytes.empty())
            bytes = MakeDemoArchive(period);
        Respond(req, res, bytes, "application/zip");
    });
}

// Only certFile decides the scheme; routes are registered here so they exist before Start.
TFakePanel::TFakePanel(std::string certFile, std::string keyFile)
    : m_impl(std::make_unique<TImpl>())
{
    if (!certFile.empty()) {
        m_impl->server = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
        m_impl->scheme = "https";
        m_https = true;
    } else {
        m_impl->server = std::make_unique<httplib::Server>();
    }
    m_impl->server->set_keep_alive_timeout(2);
    m_impl->Routes();
}

TFakePanel::~TFakePanel()
{
    Stop();
}

int TFakePanel::Start(int port)
{
    httplib::Server& s = *m_impl->server;
    if (port == 0) {
        // bind_to_any_port gives the chosen port, or -1 when binding fails.
        m_port = s.bind_to_any_port("127.0.0.1");
    } else {
        m_port = s.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (m_port <= 0)
        throw std::runtime_error("the fake panel cannot listen on 127.0.0.1");
    // Captures s by reference; the server lives in TImpl, and the destructor's Stop joins this
    // thread before TImpl is destroyed.
    m_impl->thread = std::thread([&s] { s.listen_after_bind(); });
    // Waits until the server is running, so a request made right after Start returns is served.
    while (!s.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_port;
}

void TFakePanel::Stop()
{
    // Does nothing when the panel was never started or is already stopped, so the destructor's
    // call after an explicit Stop has no effect.
    if (!m_impl->thread.joinable())
        return;
    {
        std::lock_guard lock(m_impl->mutex);
        // Set before the server is stopped, so each pending Wait returns at once and flood
        // providers end instead of sending more.
        m_impl->stopping = true;
    }
    m_impl->wake.notify_all();
    m_impl->server->stop();
    m_impl->thread.join();
}

std::string TFakePanel::Host() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string TFakePanel::LoginURL() const
{
    return m_impl->scheme + "://" + Host() + "/login.php";
}

void TFakePanel::SetCredentials(const std::string& userName, const std::string& password)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->userName = userName;
    m_impl->password = password;
}

void TFakePanel::SetArchive(const std::string& bytes)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->archive = bytes;
    m_impl->hasArchive = true;
}

void TFakePanel::SetArchive(int period, const std::string& bytes)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->archives[period] = bytes;
}

void TFakePanel::OmitLink(TPanelLink link)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->omitted.insert(link);
}

void TFakePanel::FailPath(const std::string& path, int status)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->fails[path] = status;
}

void TFakePanel::RedirectPath(const std::string& path, const std::string& location)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->redirects[path] = location;
}

void TFakePanel::StallPath(const std::string& path, std::chrono::milliseconds pause, std::size_t sendFirst)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->stalls[path] = {pause, sendFirst};
}

void TFakePanel::FloodPath(const std::string& path, std::chrono::milliseconds every, std::size_t bytes)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->floods[path] = {every, bytes};
}

void TFakePanel::SetFileAddress(const std::string& address)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->fileAddress = address;
}

// Returns a copy taken under the lock, so the caller can inspect it while the server records more.
std::vector<TPanelRequest> TFakePanel::Requests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

void TFakePanel::ClearRequests()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->requests.clear();
}

// Compares the path without its query, so requests for every term of analysis.php are included; it
// filters a snapshot taken by Requests.
std::vector<TPanelRequest> TFakePanel::RequestsFor(const std::string& path) const
{
    std::vector<TPanelRequest> out;
    for (auto& r : Requests()) {
        if (r.path == path)
            out.push_back(std::move(r));
    }
    return out;
}

} // namespace lumo::test
