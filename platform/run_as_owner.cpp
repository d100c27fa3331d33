#include "platform/run_as_owner.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_names.h"

RunAsOwnerResult RunAsOwnerOf(std::string_view dosName)
{
    RunAsOwnerResult result;
    if (geteuid() != 0)
        return result;
    struct stat st{};
    // Through a link, the owner of the file it leads to: root's own link to
    // the BBS user's file is the BBS user's to open.
    if (stat(MapDosName(dosName).c_str(), &st) != 0) {
        if (stat(".", &st) != 0)
            return result;  // nothing to go by; the opens say what is wrong
        result.OwnsDirectory = true;
    }
    if (st.st_uid == 0)
        return result;
    const uid_t uid = st.st_uid;
    gid_t gid = st.st_gid;
    bool groups = false;
    if (const passwd* entry = getpwuid(uid)) {
        result.Owner = entry->pw_name;
        gid = entry->pw_gid;
        groups = initgroups(result.Owner.c_str(), gid) == 0;
    } else {
        // A user the system has no name for: their file's group alone.
        result.Owner = std::to_string(uid);
        groups = setgroups(1, &gid) == 0;
    }
    // Group before user, while root may still change it; then root must be
    // out of reach for good.
    result.Ok = groups && setgid(gid) == 0 && setuid(uid) == 0 && getuid() == uid &&
                geteuid() == uid && getgid() == gid && getegid() == gid && setuid(0) != 0;
    return result;
}
