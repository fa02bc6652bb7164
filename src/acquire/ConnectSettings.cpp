/*
 * Gives the control panel's built-in addresses, checks a login address the user enters, takes the
 * host and scheme from such an address, and reads request headers, cookie and link texts from the
 * settings. ReadSettings derives BaseHost from the LoginURL it has just read, so both come from
 * the same value.
 */
#include "acquire/ConnectSettings.h"

#include "records/IniFile.h"
#include "records/SjisString.h"

#include <algorithm>
#include <vector>

namespace lumo {

std::string ControlPanelHost()
{
    return "panel.example.com";
}

std::string ControlPanelLoginURL()
{
    return "http://" + ControlPanelHost() + "/login.php";
}

std::string BaseHostOf(const std::string& url)
{
    std::vector<std::string> pieces;
    if (SplitToList(pieces, url, "//") < 2)
        return {};
    // The rest is copied here because the second split refills pieces.
    const std::string rest = pieces[1];
    if (SplitToList(pieces, rest, "/") >= 1)
        return pieces[0];
    return rest;
}

std::string LoginURLProblem(const std::string& url)
{
    constexpr size_t kMaxLength = 2000;
    const std::string_view text(url);
    const bool http = text.size() > 7 && JSameText(text.substr(0, 7), "http://");
    const bool https = text.size() > 8 && JSameText(text.substr(0, 8), "https://");
    // Spaces, control bytes and DEL are refused anywhere in the address.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b <= 0x20 || b == 0x7F;
    });
    // Every failure gives the same message, and an empty result means the address is accepted.
    if (text.size() > kMaxLength || !(http || https) || !plain || BaseHostOf(url).empty())
        return "コントロールパネルのログインページのアドレスは、http:// または https:// で始まる"
               "アドレスで入力してください (例: http://panel.example.com/login.php)。";
    return {};
}

std::string SchemeOf(const std::string& url)
{
    return url.size() >= 8 && JSameText(std::string_view(url).substr(0, 8), "https://") ? "https" : "http";
}

void TConnectSettings::ReadSettings(const TIniFile& ini)
{
    Accept = ini.ReadString("GETPRM", "Accept",
                            "text/xml,application/xml,application/xhtml+xml,text/html;q=0.9,text/plain;q=0.8,"
                            "image/png,*/*;q=0.5");
    AcceptLanguage = ini.ReadString("GETPRM", "AcceptLanguage", "ja,en-us;q=0.7,en;q=0.3");
    AcceptEncoding = ini.ReadString("GETPRM", "AcceptEncoding", "gzip, deflate");
    AcceptCharSet = ini.ReadString("GETPRM", "AcceptCharSet", "Shift_JIS,utf-8;q=0.7,*;q=0.7");
    UserAgent = ini.ReadString("GETPRM", "UserAgent",
                               "Mozilla/5.0 (Windows; U; Windows NT 5.0; ja-JP; rv:1.7.8) Gecko/20050511 "
                               "Firefox/1.0.4");
    LoginReferer = ini.ReadString("GETPRM", "LoginReferer", ControlPanelLoginURL());
    LoginURL = ini.ReadString("GETPRM", "LoginURL", ControlPanelLoginURL());
    // This must follow the LoginURL read, and BaseHost is left empty when BaseHostOf finds no
    // host.
    BaseHost = BaseHostOf(LoginURL);
    // The panel's pages have always been asked for with these cookies; a setting of their
    // own lets them be changed or left out without a new build.
    FixedCookie = ini.ReadString("GETPRM", "Cookie",
                                 "131226520X=160618376; 486365235Z=9-2545300622-2550574501-9636038971-; "
                                 "848473469V=3-9310754901-4875621592-0137333964-");

    // Each search text falls back to its default when the TAGSEARCHKEY section lacks the key.
    AnalysisKey = ini.ReadString("TAGSEARCHKEY", "解析画面", "[解析画面]");
    YesterdayKey = ini.ReadString("TAGSEARCHKEY", "昨日", "昨日");
    WeekKey = ini.ReadString("TAGSEARCHKEY", "1週", "1週");
    MonthKey = ini.ReadString("TAGSEARCHKEY", "1ヶ月", "1ヶ月");
    DownloadKey = ini.ReadString("TAGSEARCHKEY", "ダウンロード", "ダウンロード");
    DownloadFileTAG = ini.ReadString("TAGSEARCHKEY", "DownloadFileTAG", "ここからZIPファイルをダウンロードして下さい");
}

} // namespace lumo
