/* The reference for the echo benchmark: every byte read is written back. */
#include <unistd.h>

int main(void)
{
    char buf[256];
    ssize_t n;
    while ((n = read(0, buf, sizeof buf)) > 0)
        if (write(1, buf, (size_t)n) != n)
            return 1;
    return 0;
}
