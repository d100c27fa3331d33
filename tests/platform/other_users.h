// Two users of this machine for tests of the real programs as a BBS runs
// them: the BBS's own unprivileged user, and another local user who plants
// files in a door directory they can write. Made with useradd when the tests
// run as root and the users are missing; left in place afterwards, since
// other test processes may be using them at the same moment.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

struct LocalUser {
    uid_t Uid = 0;
    gid_t Gid = 0;
};

struct OtherUsers {
    LocalUser Bbs;      // runs the programs
    LocalUser Planter;  // plants files
    std::string Missing;  // why the users cannot be had; empty when they can
};

inline bool FindLocalUser(const char* name, LocalUser& user)
{
    const passwd* entry = getpwnam(name);
    if (!entry)
        return false;
    user = {entry->pw_uid, entry->pw_gid};
    return true;
}

inline OtherUsers GetOtherUsers()
{
    OtherUsers users;
    if (geteuid() != 0) {
        users.Missing = "not running as root: no second user can be made";
        return users;
    }
    struct Wanted {
        const char* Name;
        LocalUser* User;
    } wanted[] = {{"dravbbs", &users.Bbs}, {"dravplanter", &users.Planter}};
    for (const Wanted& w : wanted) {
        // Test processes run side by side: useradd may find the user list
        // locked by another one making the same user.
        for (int attempt = 0; attempt < 50 && !FindLocalUser(w.Name, *w.User); ++attempt) {
            const std::string command =
                std::string("useradd --system --no-create-home --user-group --shell /usr/sbin/nologin ") +
                w.Name + " >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!FindLocalUser(w.Name, *w.User)) {
            users.Missing = std::string("useradd could not make the user ") + w.Name;
            return users;
        }
    }
    return users;
}

// A copy of a built program that another user can run. The build tree may
// lie in a directory only its owner can enter (a clone in root's home is
// 0700), so the program is copied once per test process into a fresh
// directory under /tmp that everyone may enter, removed when the process
// ends. The path is empty when no copy could be made. Call it before fork.
inline std::string ReachableProgram(const std::string& built)
{
    struct Copies {
        std::string Directory;
        std::map<std::string, std::string> Paths;
        pid_t Owner = getpid();
        ~Copies()
        {
            // A forked child that ends through exit() must not take the
            // parent's copies with it.
            std::error_code ec;
            if (!Directory.empty() && getpid() == Owner)
                std::filesystem::remove_all(Directory, ec);
        }
    };
    static Copies copies;
    if (auto found = copies.Paths.find(built); found != copies.Paths.end())
        return found->second;
    if (copies.Directory.empty()) {
        char tmpl[] = "/tmp/dravprog.XXXXXX";
        if (!mkdtemp(tmpl) || chmod(tmpl, 0755) != 0)
            return "";
        copies.Directory = tmpl;
    }
    const std::string copy =
        copies.Directory + "/" + std::filesystem::path(built).filename().string();
    std::error_code ec;
    if (!std::filesystem::copy_file(built, copy, ec) || chmod(copy.c_str(), 0755) != 0)
        return "";
    copies.Paths[built] = copy;
    return copy;
}

// In a child about to start a program: become the user alone.
inline bool BecomeUser(const LocalUser& user)
{
    return setgroups(0, nullptr) == 0 && setresgid(user.Gid, user.Gid, user.Gid) == 0 &&
           setresuid(user.Uid, user.Uid, user.Uid) == 0;
}

// For a scope, this (root) process takes the user's real and effective ids,
// keeping root as the saved id to come back to: what it forks meanwhile runs
// as the user alone, as a BBS started by that user starts its doors.
class AsUser {
public:
    explicit AsUser(const LocalUser& user)
    {
        int count = getgroups(0, nullptr);
        if (count > 0) {
            groups_.resize(static_cast<size_t>(count));
            getgroups(count, groups_.data());
        }
        ok_ = setgroups(0, nullptr) == 0 && setresgid(user.Gid, user.Gid, 0) == 0 &&
              setresuid(user.Uid, user.Uid, 0) == 0;
    }
    ~AsUser()
    {
        if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0 ||
            setgroups(groups_.size(), groups_.data()) != 0)
            std::abort();  // the rest of the tests must not run as someone else
    }
    AsUser(const AsUser&) = delete;
    AsUser& operator=(const AsUser&) = delete;
    bool Ok() const { return ok_; }

private:
    std::vector<gid_t> groups_;
    bool ok_ = false;
};
