/* The reference for the whole-door look-up: DRAV.DAT read to its end in
   128 KiB reads, as cat does, then one line on standard output, where the
   door would send its prompt. */
#include <fcntl.h>
#include <unistd.h>

int main(void)
{
    static char buf[128 * 1024];
    int fd = open("DRAV.DAT", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 1;
    while (read(fd, buf, sizeof buf) > 0) {
    }
    close(fd);
    return write(1, "read\n", 5) == 5 ? 0 : 1;
}
