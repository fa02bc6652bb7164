#pragma once

#include "records/Ports.h"

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace lumo::test {

/** A fixture file under tests/data. */
std::string DataPath(const std::string& name);

/** A fresh temporary folder, removed with everything in it when the object dies. */
class TTempDir
{
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return m_path; }
    /** Path() + "/" + name. */
    std::string operator/(const std::string& name) const;

private:
    std::string m_path;
};

/** Sets an environment variable (or unsets it, for a null value) while the guard lives. */
class TEnvOverride
{
public:
    TEnvOverride(const char* name, const char* value);
    ~TEnvOverride();
    TEnvOverride(const TEnvOverride&) = delete;
    TEnvOverride& operator=(const TEnvOverride&) = delete;

private:
    std::string m_name;
    std::string m_previous;
    bool m_hadPrevious;
};

/**
 * While it lives, files this process writes cannot grow past maxBytes: a write beyond
 * fails as on a full disk (EFBIG), also for root.
 */
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(unsigned long long maxBytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    unsigned long long m_soft;
    void (*m_oldHandler)(int);
};

/** Writes bytes to a file, creating folders as needed. */
void WriteFile(const std::string& path, const std::string& bytes);
/** The bytes of a file; fails the test when it cannot be read. */
std::string ReadFile(const std::string& path);

/** Records the information boxes instead of showing them. */
class TRecordingMessenger : public TMessenger
{
public:
    void ShowInfo(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

/** Records what would be opened instead of starting a browser. */
class TRecordingShell : public TDesktopOpener
{
public:
    long ExecuteFile(const std::string& fileName) override
    {
        opened.push_back(fileName);
        return 1;
    }
    std::vector<std::string> opened;
};

/** Answers the file dialog with a path set beforehand, or a cancel. */
class TScriptedFileDialog : public TFileDialog
{
public:
    bool Execute(const std::string& initialDir, std::string& chosen) override
    {
        shownWith.push_back(initialDir);
        if (nextAnswer.empty())
            return false;
        chosen = nextAnswer;
        return true;
    }
    std::string nextAnswer;
    std::vector<std::string> shownWith;
};

/** Unix seconds of a Japan Standard Time wall-clock moment (the log's time base). */
inline long long JstSeconds(int y, unsigned m, unsigned d, int hh = 12, int mm = 0, int ss = 0)
{
    using namespace std::chrono;
    const auto date = sys_days(year(y) / month(m) / day(d));
    return (date + hours(hh) + minutes(mm) + seconds(ss) - hours(9)).time_since_epoch().count();
}

/** Unix seconds of a wall-clock moment on this machine's time zone. */
std::time_t LocalSeconds(int y, int m, int d, int hh, int mm, int ss);

/** Sets the last-write time of a file; fails the test when it cannot. */
void SetWriteTime(const std::string& path, long long seconds, long nanoseconds = 0);

/** Builds one log line from its twelve fields. */
std::string LogLine(const std::vector<std::string>& fields);

} // namespace lumo::test
