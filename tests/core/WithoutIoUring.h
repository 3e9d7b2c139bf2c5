#pragma once

// Runs work where io_uring cannot be set up, as in a container whose seccomp profile denies
// it, so the tests take the path of such machines on the same real tree.

#include <cerrno>
#include <cstddef>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>

// Runs work on a thread of its own whose io_uring_setup calls fail with ENOSYS, as do those
// of the threads it starts; the caller's thread is left as it is. False, with work not run,
// where no filter can be put in place.
inline bool RunWithoutIoUring(const std::function<void()> &work)
{
    // io_uring_setup has the same number on every architecture, so the arch is not asked.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter = {sizeof program / sizeof program[0], program};
    bool filtered = false;
    std::thread([&] {
        filtered = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                   ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
        if (filtered)
            work();
    }).join();
    return filtered;
}
