#pragma once

#include <string>

namespace lumo {

class TIniFile;

/** The host of the control panel that the defaults point at (a placeholder until set). */
std::string ControlPanelHost();

/** The default login address: "http://" + ControlPanelHost() + "/login.php". */
std::string ControlPanelLoginURL();

/** The name of the connection settings file in the application directory. */
inline constexpr const char* kConnectFileName = "ConnectIndo.txt";

/**
 * The host part of a login address, port included: the piece after the first "//" up to
 * the next "/". "" when the address holds no "//".
 */
std::string BaseHostOf(const std::string& url);

/**
 * Why url cannot be the control panel's login address (Shift-JIS), or "" when it can: it
 * must be a whole http:// or https:// address with a host, without blanks or control
 * characters, at most 2,000 bytes.
 */
std::string LoginURLProblem(const std::string& url);

/** "https" when url begins with https:// in any letter case, else "http". */
std::string SchemeOf(const std::string& url);

/**
 * What the control panel is talked to with: request header values, the login address and
 * the link texts that lead from page to page (Shift-JIS). Read from ConnectIndo.txt, each
 * missing key taking its default. The credentials are kept by TAutoLogin.
 */
struct TConnectSettings
{
    std::string Accept;
    std::string AcceptLanguage;
    std::string AcceptEncoding;
    std::string AcceptCharSet;
    std::string UserAgent;
    std::string LoginReferer;
    std::string LoginURL;
    std::string BaseHost; ///< derived from LoginURL
    /** The cookies sent with every request besides those the panel sets (key Cookie; empty: none). */
    std::string FixedCookie;
    std::string AnalysisKey;
    std::string YesterdayKey;
    std::string WeekKey;
    std::string MonthKey;
    std::string DownloadKey;
    std::string DownloadFileTAG;

    /** Reads sections GETPRM and TAGSEARCHKEY of ini; never creates the file. */
    void ReadSettings(const TIniFile& ini);
};

} // namespace lumo
