/*
 * Drives THttpClient against a local fake panel, a raw listening socket and a small httplib
 * server, and checks what goes out on the wire and how failures come back. HttpClientTest's SetUp
 * starts the panel and fills every header setting, so any test that keeps Request sees all of them
 * in the requests that Requests() reads back from the panel. Tests that fetch the archive first
 * send the same GET and POST to /login.php. Limits, timeouts and progress callbacks are set on the
 * client before the request they govern. Failures are expected as EHttpError, EHttpCutOff or
 * EHttpCancelled.
 */
#include "acquire/THttpClient.h"
#include "FakePanel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace lumo::test {
namespace {

using namespace std::chrono_literals;

// The name before the first = is copied unchanged, and each value byte is mapped on its own:
// letters and digits stay, a space becomes +, and any other byte becomes % with two upper-case hex
// digits. So "a-b" turns into "a%2Db", and an existing "%A5" is encoded again as "%25A5".
TEST(EncodeField, EncodesTheValueByteByByte)
{
    const struct
    {
        const char* why;
        std::string field;
        std::string encoded;
    } cases[] = {
        {"letters and digits stay", "u=abcXYZ019", "u=abcXYZ019"},
        {"a space becomes +", "u=a b", "u=a+b"},
        {"every other byte is %XX in upper case", "p=a-b_c.d~*", "p=a%2Db%5Fc%2Ed%7E%2A"},
        {"% sequences are encoded again", "Submit=%A5%ED", "Submit=%25A5%25ED"},
        {"Shift-JIS bytes", "u=\x82\xA0", "u=%82%A0"},
        {"the name is sent unchanged", "a b=c", "a b=c"},
        {"an empty value stays empty", "password=", "password="},
        {"only the first = separates", "p=a=b", "p=a%3Db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(THttpClient::EncodeField(c.field), c.encoded) << c.why;
}

class HttpClientTest : public ::testing::Test
{
protected:
    // Every header setting gets a distinct non-empty value so each can be recognised in the
    // recorded request. The Cookie line in ExtraLines is the fixed cookie that later tests expect
    // to be merged with the panel's session cookie.
    void SetUp() override
    {
        m_panel.Start();
        THttpRequestSettings& r = m_http.Request;
        r.Accept = "text/html";
        r.AcceptLanguage = "ja";
        r.AcceptEncoding = "gzip, deflate";
        r.AcceptCharSet = "Shift_JIS";
        r.UserAgent = "Agent/1.0";
        r.Referer = "http://ref.example/";
        r.ExtraLines = {"Keep-Alive: 300", "Cookie: fixed=1; other=2", "Connection: keep-alive"};
    }
    // Addresses go to the panel's Host(), so they reach the instance started in SetUp.
    std::string Url(const std::string& path) const { return "http://" + m_panel.Host() + path; }

    TFakePanel m_panel;
    THttpClient m_http;
};

// Each setting must arrive under its HTTP header name, and the Cookie line from ExtraLines must
// arrive unchanged as exactly one value.
TEST_F(HttpClientTest, SendsTheHeaderValuesAndTheExtraLines)
{
    m_http.Get(Url("/login.php"));
    const auto r = m_panel.Requests().at(0);
    EXPECT_EQ(r.version, "HTTP/1.1");
    EXPECT_EQ(r.Header("Accept"), "text/html");
    EXPECT_EQ(r.Header("Accept-Language"), "ja");
    EXPECT_EQ(r.Header("Accept-Encoding"), "gzip, deflate");
    EXPECT_EQ(r.Header("Accept-Charset"), "Shift_JIS");
    EXPECT_EQ(r.Header("User-Agent"), "Agent/1.0");
    EXPECT_EQ(r.Header("Referer"), "http://ref.example/");
    EXPECT_EQ(r.Header("Keep-Alive"), "300");
    EXPECT_EQ(r.Header("Connection"), "keep-alive");
    EXPECT_EQ(r.HeaderValues("Cookie"), std::vector<std::string> {"fixed=1; other=2"});
}

TEST_F(HttpClientTest, EmptyValuesAreNotSent)
{
    // Assigning an empty settings object clears every value and ExtraLines too, so none of the
    // listed headers, Cookie included, may be sent.
    m_http.Request = {};
    m_http.Get(Url("/login.php"));
    const auto r = m_panel.Requests().at(0);
    for (const char* name :
         {"Accept", "Accept-Language", "Accept-Encoding", "Accept-Charset", "User-Agent", "Referer", "Cookie"})
        EXPECT_TRUE(r.HeaderValues(name).empty()) << name;
}

TEST_F(HttpClientTest, KeepsCookiesAndSendsThemInOneHeaderWithTheFixedOnes)
{
    m_http.Get(Url("/login.php"));
    // The first GET lets the panel set its session cookie. The second GET must carry that cookie
    // together with fixed=1 and other=2 from ExtraLines in a single Cookie header, not in a second
    // one.
    m_http.Get(Url("/login.php"));
    const auto second = m_panel.Requests().at(1);
    ASSERT_EQ(second.HeaderValues("Cookie").size(), 1u) << "a request carries one Cookie header";
    EXPECT_FALSE(second.Cookie(TFakePanel::SessionCookie()).empty());
    EXPECT_EQ(second.Cookie("fixed"), "1");
    EXPECT_EQ(second.Cookie("other"), "2");
}

// The two GETs must reuse one connection, seen as the same client port, and the POST must use
// HTTP/1.0 on a new port. The fields are encoded with EncodeField and joined by &, so
// "password=sec ret" goes out as "password=sec+ret". That password differs from the "secret" used
// elsewhere, so the answer is the wrong-password page, compared after SjisToEuc.
TEST_F(HttpClientTest, PostGoesOutEncodedOnANewHttp10Connection)
{
    m_http.Get(Url("/login.php"));
    m_http.Get(Url("/login.php"));
    const std::string body = m_http.Post(Url("/login.php"), {"u=user", "password=sec ret", "action=login2"});
    const auto requests = m_panel.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].remotePort, requests[1].remotePort) << "GET keeps the connection";
    const auto& post = requests[2];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.version, "HTTP/1.0");
    EXPECT_NE(post.remotePort, requests[1].remotePort) << "POST opens a new connection";
    EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.body, "u=user&password=sec+ret&action=login2");
    EXPECT_NE(body.find(SjisToEuc("パスワードが違います")), std::string::npos);
}

// For a 500, a 302 and a 404, what() must equal the bare status line. The sink flag shows that the
// body of such an answer never reaches the caller. The empty request list for /elsewhere shows
// that the 302 is not followed.
TEST_F(HttpClientTest, ErrorStatusesAndRedirectsRaiseWithTheStatusLine)
{
    m_panel.FailPath("/a", 500);
    m_panel.RedirectPath("/b", "/elsewhere");
    const struct
    {
        const char* path;
        const char* message;
    } cases[] = {
        {"/a", "HTTP/1.1 500 Internal Server Error"},
        {"/b", "HTTP/1.1 302 Found"},
        {"/nowhere", "HTTP/1.1 404 Not Found"},
    };
    for (const auto& c : cases) {
        bool sinkCalled = false;
        try {
            m_http.Get(Url(c.path), [&sinkCalled](std::string_view) { sinkCalled = true; });
            ADD_FAILURE() << c.path << " raised nothing";
        } catch (const EHttpError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_FALSE(sinkCalled) << "the body of an error answer is not kept";
    }
    EXPECT_TRUE(m_panel.RequestsFor("/elsewhere").empty()) << "redirects are not followed";
}

TEST_F(HttpClientTest, ConnectionFailuresCarryLibcurlsMessage)
{
    // The address is built before Stop, so the connect goes to where the panel was listening and
    // fails. The check looks for "onnect", which matches whether the message says Connect or
    // connect.
    const std::string url = "http://127.0.0.1:" + std::to_string(m_panel.Port()) + "/login.php";
    m_panel.Stop();
    try {
        m_http.Get(url);
        ADD_FAILURE() << "no error";
    } catch (const EHttpError& e) {
        EXPECT_NE(std::string(e.what()).find("onnect"), std::string::npos) << e.what();
    }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreSpoken)
{
    // A file: address is neither http nor https and must raise EHttpError.
    EXPECT_THROW(m_http.Get("file:///etc/passwd"), EHttpError);
}

TEST_F(HttpClientTest, AStalledAnswerEndsWithAnError)
{
    // The panel holds the answer for 20 s while the second SetTimeouts value is 1 s, and the
    // message must name that 1 s. Ending in under 8 s shows the client gave up instead of waiting
    // out the stall.
    m_panel.StallPath("/login.php", 20s);
    m_http.SetTimeouts(2000ms, 1s);
    const auto start = std::chrono::steady_clock::now();
    try {
        m_http.Get(Url("/login.php"));
        ADD_FAILURE() << "no error";
    } catch (const EHttpError& e) {
        EXPECT_NE(std::string(e.what()).find("受信が 1 秒間止まった"), std::string::npos);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
}

TEST_F(HttpClientTest, AStallInTheMiddleOfABodyToo)
{
    // The 100000-byte archive stalls after its first 1000 bytes, as the third StallPath argument
    // sets. The stall rule must therefore fire even after the body has begun.
    m_panel.SetArchive(std::string(100000, 'z'));
    m_panel.StallPath("/files/log_today.zip", 20s, 1000);
    m_http.SetTimeouts(2000ms, 1s);
    m_http.Get(Url("/login.php"));
    m_http.Post(Url("/login.php"), {"u=user", "password=secret", "action=login2"});
    EXPECT_THROW(m_http.Get(Url("/files/log_today.zip")), EHttpError);
}

// Answers that never end: one that floods, one that trickles a byte at a time (never slow
// enough for the stall rule). Each request is cut off by its cap or its deadline.
TEST_F(HttpClientTest, EndlessAnswersAreCutOffByTheirLimits)
{
    // The 5 s stall limit is far above the 100 ms trickle interval, so only the size caps and the
    // 300 ms deadlines can end these requests.
    m_http.SetTimeouts(2000ms, 5s);
    // A page may bring 64 << 10 = 65536 bytes and a file 1 << 20 = 1048576 bytes, each within 300
    // ms.
    m_http.SetPageLimits({64 << 10, 300ms});
    m_http.SetFileLimits({1 << 20, 300ms});
    m_http.Get(Url("/login.php"));
    m_http.Post(Url("/login.php"), {"u=user", "password=secret", "action=login2"});
    m_panel.SetArchive("PK");
    struct TCase
    {
        const char* why;
        const char* path;
        std::chrono::milliseconds every;
        bool file;
        const char* message;
    };
    const TCase cases[] = {
        {"a page that floods", "/analysis.php", 0ms, false, "受信が上限の 64 KiB を超えた"},
        {"an archive that floods", "/files/log_today.zip", 0ms, true, "受信が上限の 1 MiB を超えた"},
        {"an archive that trickles", "/files/log_today.zip", 100ms, true, "応答が 1 秒以内に終わらなかった"},
        {"a page that trickles", "/analysis.php", 100ms, false, "応答が 1 秒以内に終わらなかった"},
    };
    for (const auto& c : cases) {
        // An interval of 0 floods in 4096-byte chunks. Otherwise one byte is sent every 100 ms, so
        // 300 ms brings far too little to reach a cap and only the deadline can stop the request.
        m_panel.FloodPath(c.path, c.every, c.every.count() == 0 ? 4096 : 1);
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t received = 0;
        try {
            // A file counts its bytes through the sink as they arrive. For a page the assignment
            // never runs when Get throws, so received stays 0 there.
            if (c.file)
                m_http.Get(Url(c.path), [&received](std::string_view bytes) { received += bytes.size(); });
            else
                received = m_http.Get(Url(c.path)).size();
            ADD_FAILURE() << c.why << ": no error";
        } catch (const EHttpCutOff& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.why << ": " << e.what();
        }
        // Nothing beyond the cap may be delivered, and each case must end well within 2 s.
        EXPECT_LE(received, (c.file ? 1u << 20 : 64u << 10)) << c.why;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << c.why;
    }
}

TEST_F(HttpClientTest, FixedCookiesGoToTheirSiteOnly)
{
    m_http.Request.CookieSite = "http://127.0.0.1:" + std::to_string(m_panel.Port()) + "/login.php";
    m_http.Get(Url("/login.php"));
    m_http.Get("http://localhost:" + std::to_string(m_panel.Port()) + "/login.php"); // another host name
    m_http.Get("http://LOCALHOST:" + std::to_string(m_panel.Port()) + "/login.php");
    m_http.Request.CookieSite = "http://localhost:" + std::to_string(m_panel.Port()) + "/";
    m_http.Get("http://LocalHost:" + std::to_string(m_panel.Port()) + "/login.php");
    const auto requests = m_panel.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].Cookie("fixed"), "1");
    EXPECT_EQ(requests[1].Cookie("fixed"), "");
    EXPECT_EQ(requests[2].Cookie("fixed"), "");
    EXPECT_EQ(requests[3].Cookie("fixed"), "1") << "the host without letter case";
}

TEST(HttpClientConnect, AConnectionThatIsNeverAcceptedTimesOut)
{
    // A listening socket with a full backlog leaves further connection attempts hanging.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 lets the system pick a free port, which getsockname then reads back into
    // addr.
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ASSERT_EQ(::listen(fd, 0), 0);
    std::vector<int> fillers;
    // Four non-blocking connects fill the backlog of 0, and the 100 ms pause lets them settle
    // before the client tries. The client's 500 ms connect limit must then end its hanging attempt
    // with the connect time-out message, which the if tells apart from other connection errors.
    for (int i = 0; i < 4; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(c);
    }
    std::this_thread::sleep_for(100ms);
    THttpClient http;
    http.SetTimeouts(500ms, 1s);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    try {
        http.Get(url);
        ADD_FAILURE() << "no error";
    } catch (const EHttpError& e) {
        const std::string message = e.what();
        if (message.find("接続できませんでした") == std::string::npos)
            ADD_FAILURE() << "not the connect time-out: " << message;
    }
    // The fillers are closed only after the client has given up, so the backlog stays full for the
    // whole attempt.
    for (const int c : fillers)
        ::close(c);
    ::close(fd);
}

TEST_F(HttpClientTest, ProgressIsReportedAndCanCancel)
{
    const std::string archive(300000, 'a');
    m_panel.SetArchive(archive);
    m_http.Get(Url("/login.php"));
    m_http.Post(Url("/login.php"), {"u=user", "password=secret", "action=login2"});

    std::uint64_t lastDone = 0;
    std::uint64_t lastTotal = 0;
    // The callback returns true to go on. After the full 300000-byte download, its last call must
    // report done and total both equal to the archive size.
    m_http.SetProgress([&](std::uint64_t done, std::uint64_t total) {
        lastDone = done;
        lastTotal = total;
        return true;
    });
    std::string received;
    m_http.Get(Url("/files/log_today.zip"), [&received](std::string_view b) { received.append(b); });
    EXPECT_EQ(received, archive);
    EXPECT_EQ(lastDone, archive.size());
    EXPECT_EQ(lastTotal, archive.size());

    // The archive now stalls after 1000 bytes, and the callback returns false as soon as any byte
    // is done. The download must therefore end with EHttpCancelled long before the 20 s stall
    // would end it.
    m_panel.StallPath("/files/log_today.zip", 20s, 1000);
    m_http.SetProgress([](std::uint64_t done, std::uint64_t) { return done == 0; });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(m_http.Get(Url("/files/log_today.zip"), [](std::string_view) {}), EHttpCancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
}

// Produces a gzip stream with zlib, where 15 + 16 window bits select the gzip wrapper. One
// Z_FINISH call suffices only while the output fits in a buffer of input size plus 64 bytes, which
// holds for the repetitive page used here. The string is then cut to total_out.
std::string Gzip(const std::string& text)
{
    z_stream z {};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(text.size() + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(HttpClientEncoding, CompressedBodiesAreDecoded)
{
    const std::string page = "<html>" + std::string(2000, 'x') + "</html>";
    // A plain httplib server sends the gzipped page with Content-Encoding: gzip, and Get must
    // return the original page of 6 + 2000 + 7 = 2013 characters.
    httplib::Server server;
    server.Get("/gz", [&page](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(Gzip(page), "application/octet-stream");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&server] { server.listen_after_bind(); });
    // Wait until the server thread is listening, or the request could arrive before it is.
    while (!server.is_running())
        std::this_thread::sleep_for(1ms);
    {
        // The client lives in its own block, so it is gone before the server stops and the thread
        // is joined.
        THttpClient http;
        http.Request.AcceptEncoding = "gzip, deflate";
        EXPECT_EQ(http.Get("http://127.0.0.1:" + std::to_string(port) + "/gz"), page);
    }
    server.stop();
    thread.join();
}

TEST(HttpClientTls, HttpsWorksWithVerifiedCertificatesOnly)
{
    const std::string data = LUMO_ACQUIRE_DATA;
    // The panel serves HTTPS with the certificate in panel-cert.pem. A client without that file as
    // CA must refuse the connection, and one given it through SetCaFile must load the login page.
    TFakePanel panel(data + "/panel-cert.pem", data + "/panel-key.pem");
    panel.Start();
    {
        THttpClient untrusting;
        EXPECT_THROW(untrusting.Get(panel.LoginURL()), EHttpError) << "a certificate nobody vouches for is refused";
    }
    THttpClient http;
    http.SetCaFile(data + "/panel-cert.pem");
    EXPECT_NE(http.Get(panel.LoginURL()).find("form"), std::string::npos);
}

} // namespace
} // namespace lumo::test
