#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lumo {

/**
 * Base of every error the core raises. what() is the message in Shift-JIS, ready for
 * the error box or the terminal (after conversion). Only the shell's error box and the
 * CLI's top level catch these.
 */
class ELumoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** A text that is no integer, or numbers that form no date and time. */
class EConvertError : public ELumoError
{
public:
    using ELumoError::ELumoError;
};

/** An index outside a list. */
class EListError : public ELumoError
{
public:
    using ELumoError::ELumoError;
};

/** A directory that cannot be created or another input/output failure. */
class EInOutError : public ELumoError
{
public:
    using ELumoError::ELumoError;
};

/** A file that cannot be opened or read. */
class EFOpenError : public ELumoError
{
public:
    using ELumoError::ELumoError;
};

/** A file that cannot be created or written. */
class EFCreateError : public ELumoError
{
public:
    using ELumoError::ELumoError;
};

/** A settings file that cannot be written. */
class EIniFileException : public ELumoError
{
public:
    using ELumoError::ELumoError;
};

/** A failed HTTP request: connection error, error status, redirect, stall. */
class EHttpError : public ELumoError
{
public:
    using ELumoError::ELumoError;
};

/** An archive that cannot be read or extracted. */
class EArchiveError : public ELumoError
{
public:
    using ELumoError::ELumoError;
};

/** The tray icon cannot be registered. */
class ENotifyIconError : public ELumoError
{
public:
    using ELumoError::ELumoError;
};

/** Replaces the first "%s" (or "%d") of pattern by arg. */
std::string FormatMessage(std::string_view pattern, std::string_view arg);

/** "'%s' は整数ではありません" */
[[noreturn]] void RaiseNotInteger(std::string_view text);
/** "''%s'' は日付時刻ではありません" */
[[noreturn]] void RaiseNotDateTime(std::string_view text);
/** "リストのインデックスが範囲を超えています (%d)" */
[[noreturn]] void RaiseListIndex(long long index);
/** File-open error naming the file; err is the errno of the failure (0 for none). */
[[noreturn]] void RaiseFileOpen(const std::string& path, int err);
/** File-create error naming the file. */
[[noreturn]] void RaiseFileCreate(const std::string& path, int err);
/** Input/output error (a directory that cannot be created). */
[[noreturn]] void RaiseInOut(const std::string& path, int err);
/** "%s に書き込めません" */
[[noreturn]] void RaiseIniWrite(const std::string& path);
/** A file-create error for a file made read-only: "%s に書き込めません。読み取り専用のファイルです。" */
[[noreturn]] void RaiseReadOnly(const std::string& path);

} // namespace lumo
