// The archive check and the extraction of the log: any bytes as an archive whose type the
// content decides. Runs in a private folder, emptied after every input.

#include "FuzzInput.h"
#include "archive/LogArchive.h"
#include "archive/TArchiveFile.h"
#include "records/AppFolder.h"
#include "records/Errors.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace lumo;
using namespace lumo::fuzz;

namespace {

const std::string& WorkDir()
{
    static const std::string dir = [] {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/lumo-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string& dir = WorkDir();
    const TAppDirOverride appDir(dir);
    const std::string archive = dir + "/in.exe"; // ".exe": the content decides the type
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        TArchiveFile file;
        file.SetFileName(archive);
        file.CheckArchive();
        file.List();
    } catch (const ELumoError&) {
    }
    try {
        TLogArchive arc;
        arc.SetArchiveName(archive);
        const std::string log = arc.ExtractLog();
        // What is extracted stays inside Logs.
        if (!log.empty())
            Require(log.rfind(dir + "/Logs/", 0) == 0 && log.find("/../") == std::string::npos);
    } catch (const ELumoError&) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir + "/Logs", ignored);
    return 0;
}
