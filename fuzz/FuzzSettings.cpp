// The settings reader: any bytes as a settings file, read key by key and as a list.

#include "FuzzInput.h"
#include "records/Errors.h"
#include "records/IniFile.h"
#include "records/IniStore.h"

using namespace lumo;
using namespace lumo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const TMemoryFile file(data, size);
    for (const char* section : {"List", "LOG", "GETPRM", "UserInfo", "Limits"}) {
        const auto entries = IniStore::ReadSection(file.Path(), section);
        for (const auto& [key, value] : entries) {
            Require(value.size() <= IniStore::kMaxValue);
            // The one-pass section read agrees with the single-key read.
            Require(IniStore::Read(file.Path(), section, key, "") == value);
        }
    }
    for (const TIniFence fence :
         {TIniFence::fnNone, TIniFence::fnDoubleQuote, TIniFence::fnParenthesis, TIniFence::fnVer11Mode}) {
        TIniFile ini;
        ini.SetFileName(file.Path());
        ini.SetFence(fence);
        std::vector<std::string> list = {"U;a", " b "};
        ini.ReadStrings("List", "ANAL", list);
        // Never more items than the file holds keys ("ANAL.0=" at least) and the defaults.
        Require(list.size() <= size / 7 + 2);
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string def = i == 0 ? "U;a" : i == 1 ? " b " : "";
            Require(ini.ReadString("List", "ANAL." + std::to_string(i), def) == list[i]);
        }
        (void)ini.ReadInteger("Limits", "LineMaxKiB", 7);
        (void)ini.ReadString("UserInfo", "Password", "");
    }
    return 0;
}
