#pragma once

#include "records/AppFolder.h"
#include "records/Ports.h"

#include <chrono>
#include <memory>
#include <string>

namespace lumo::bench {

/**
 * A temporary application folder holding the templates, used as the application directory
 * while it lives and removed afterwards.
 */
class TBenchFolder
{
public:
    explicit TBenchFolder(const std::string& name);
    ~TBenchFolder();
    TBenchFolder(const TBenchFolder&) = delete;
    TBenchFolder& operator=(const TBenchFolder&) = delete;

    /** The folder + "/" + name. */
    std::string operator/(const std::string& name) const { return m_dir + "/" + name; }

private:
    std::string m_dir;
    std::unique_ptr<TAppDirOverride> m_appDir;
};

/** Opens nothing and shows nothing: the benchmarks measure the work alone. */
class TQuiet : public TDesktopOpener, public TMessenger
{
public:
    long ExecuteFile(const std::string&) override { return 0; }
    void ShowInfo(const std::string&) override { }
};

inline double SecondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace lumo::bench
