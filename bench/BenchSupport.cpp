/*
 * Creates a per-process temporary folder holding copies of three application files, makes it the
 * application directory while the object lives, and deletes it afterwards.
 */
#include "BenchSupport.h"

#include <filesystem>
#include <unistd.h>

namespace lumo::bench {

TBenchFolder::TBenchFolder(const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("lumo-bench-" + name + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* file : {"tablehtml.ini", "newpage.html", "crawlers.txt"})
        fs::copy_file(fs::path(LUMO_APP_DIR) / file, dir / file, fs::copy_options::overwrite_existing);
    m_dir = dir.string();
    m_appDir = std::make_unique<TAppDirOverride>(m_dir);
}

TBenchFolder::~TBenchFolder()
{
    // The override is released first, undoing the constructor's steps in reverse order.
    m_appDir.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

} // namespace lumo::bench
