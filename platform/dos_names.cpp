/*
 * Turns DOS file names into POSIX paths. A name first has its backslashes and root translated,
 * then its last part is matched against the directory, exactly before ignoring case. Directory
 * parts must already have the right case. When no match is found, the translated path comes back
 * unchanged, so a new file can be created under it.
 */
#include "platform/dos_names.h"

#include <climits>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text.h"

namespace {

std::string RootDirectory = "/";

bool SameIgnoringCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}

// The DOS name with backslashes turned into slashes and a leading backslash
// replaced by the root directory, before any case lookup.
std::string TranslateDosName(std::string_view dosName)
{
    std::string path;
    std::string_view rest = dosName;
    if (!rest.empty() && rest.front() == '\\') {
        path = RootDirectory;
        // Trailing slashes go and one is added back, so root "/srv/" with "\A\B" gives "/srv/A/B",
        // while a root of "/" is not doubled.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (path != "/")
            path += '/';
        while (!rest.empty() && rest.front() == '\\')
            rest.remove_prefix(1);
    }
    for (char c : rest)
        path += (c == '\\') ? '/' : c;
    return path;
}

}  // namespace

void SetRootDirectory(std::string directory)
{
    RootDirectory = directory.empty() ? "/" : std::move(directory);
}

std::string CurrentDirectoryPath()
{
    char path[PATH_MAX];
    return getcwd(path, sizeof path) ? std::string(path) : std::string("(unknown)");
}

std::string MapDosName(std::string_view dosName)
{
    std::string path = TranslateDosName(dosName);
    if (path.empty())
        return path;
    size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.empty() || last == "." || last == "..")
        return path;
    struct stat st{};
    // lstat does not follow a link, so a dangling link still counts as an exact match.
    if (lstat(path.c_str(), &st) == 0)
        return path;
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    DIR* d = opendir(dir.c_str());
    if (!d)
        return path;
    // Of several names that differ only in case, the same one every time.
    std::string found;
    // readdir promises no order, so the bytewise smallest match is kept: "DRAV.DAT" wins over
    // "drav.dat".
    while (dirent* e = readdir(d)) {
        if (SameIgnoringCase(last, e->d_name) && (found.empty() || found > e->d_name))
            found = e->d_name;
    }
    closedir(d);
    if (found.empty())
        return path;
    return path.substr(0, slash == std::string::npos ? 0 : slash + 1) + found;
}
