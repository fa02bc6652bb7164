/*
 * Builds each error message by putting one argument into a fixed Shift-JIS pattern and throws the
 * matching exception type; file messages convert the path through PathText and append the system's
 * errno text when err is nonzero.
 */
#include "records/Errors.h"

#include "records/Charset.h"

#include <cstring>

namespace lumo {

std::string FormatMessage(std::string_view pattern, std::string_view arg)
{
    std::string out(pattern);
    // Only the first marker found is replaced, "%s" tried before "%d"; "(%d)" with "5" gives
    // "(5)", and a pattern with neither comes back unchanged.
    for (const char* marker : {"%s", "%d"}) {
        const auto at = out.find(marker);
        if (at != std::string::npos) {
            out.replace(at, 2, arg);
            break;
        }
    }
    return out;
}

namespace {

std::string WithReason(std::string message, int err)
{
    // An err of 0 adds no reason in parentheses.
    if (err != 0) {
        message += " (";
        message += std::strerror(err);
        message += ")";
    }
    return message;
}

} // namespace

void RaiseNotInteger(std::string_view text)
{
    throw EConvertError(FormatMessage("'%s' は整数ではありません", text));
}

void RaiseNotDateTime(std::string_view text)
{
    throw EConvertError(FormatMessage("''%s'' は日付時刻ではありません", text));
}

void RaiseListIndex(long long index)
{
    // The index is turned into text first, since FormatMessage only substitutes strings.
    throw EListError(FormatMessage("リストのインデックスが範囲を超えています (%d)", std::to_string(index)));
}

void RaiseFileOpen(const std::string& path, int err)
{
    throw EFOpenError(WithReason(FormatMessage("ファイル %s を開けません。", PathText(path)), err));
}

void RaiseFileCreate(const std::string& path, int err)
{
    throw EFCreateError(WithReason(FormatMessage("ファイル %s を作成できません。", PathText(path)), err));
}

void RaiseInOut(const std::string& path, int err)
{
    throw EInOutError(WithReason(FormatMessage("%s を作成できません。入出力エラーです。", PathText(path)), err));
}

void RaiseIniWrite(const std::string& path)
{
    throw EIniFileException(FormatMessage("%s に書き込めません", PathText(path)));
}

void RaiseReadOnly(const std::string& path)
{
    throw EFCreateError(FormatMessage("%s に書き込めません。読み取り専用のファイルです。", PathText(path)));
}

} // namespace lumo
