#include "ReaderWalls.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include <sys/mman.h>

namespace gdiplus::reader {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif

bool failingFilter = false;

// What the reader calls, and the C library and Qt under it: its channel, files read and watched,
// memory, its own threads (Qt converts large pictures on several), clocks and the end; the calls
// that narrow what it may read. Names the architecture lacks are left out.
constexpr const char* kAllowed[] = {
    "recvfrom", "recvmsg", "sendto", "sendmsg",
    "close", "fstat", "newfstatat", "fstatat64", "fstat64", "statx", "stat", "lstat", "stat64", "lstat64",
    "lseek", "_llseek", "pread64", "read", "write", "writev", "getdents64", "readlinkat", "readlink",
    "faccessat", "faccessat2", "access",
    "munmap", "mremap", "madvise", "brk",
    "memfd_create", "ftruncate", "ftruncate64",
    "inotify_init1", "inotify_add_watch", "inotify_rm_watch",
    "clock_gettime", "clock_gettime64", "clock_getres", "gettimeofday", "nanosleep", "clock_nanosleep",
    "clock_nanosleep_time64",
    "futex", "futex_time64", "set_robust_list", "rseq", "sched_getaffinity", "sched_yield",
    "getpid", "gettid", "getuid", "geteuid", "getgid", "getegid", "getuid32", "geteuid32", "getgid32",
    "getegid32", "getrandom", "uname", "sysinfo", "getrlimit", "ugetrlimit", "eventfd2",
    "poll", "ppoll", "ppoll_time64",
    "rt_sigaction", "rt_sigprocmask", "rt_sigreturn", "sigreturn", "sigaltstack", "restart_syscall",
    "exit", "exit_group", "arch_prctl", "set_tls", "cacheflush",
    "landlock_create_ruleset", "landlock_add_rule", "landlock_restrict_self",
};

// Flags of an opening that could change a file.
constexpr scmp_datum_t kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;

// Allows call where its argument at index, masked, equals value; false when the rule cannot be
// added where the architecture has the call.
bool AllowWhere(scmp_filter_ctx filter, const char* call, unsigned index, scmp_datum_t mask, scmp_datum_t value)
{
    const int number = seccomp_syscall_resolve_name(call);
    if (number == __NR_SCMP_ERROR)
        return true;
    return seccomp_rule_add(filter, SCMP_ACT_ALLOW, number, 1, SCMP_CMP64(index, SCMP_CMP_MASKED_EQ, mask, value)) == 0;
}

// Allows call where each of its arguments compared is as the comparisons say.
bool AllowWhen(scmp_filter_ctx filter, const char* call, std::initializer_list<scmp_arg_cmp> comparisons)
{
    const int number = seccomp_syscall_resolve_name(call);
    if (number == __NR_SCMP_ERROR)
        return true;
    return seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, number, static_cast<unsigned>(comparisons.size()), comparisons.begin()) == 0;
}

// Each call of the list allowed only with its argument at index equal to one of the values.
bool AllowWithAny(scmp_filter_ctx filter, std::initializer_list<const char*> calls, unsigned index,
    std::initializer_list<scmp_datum_t> values)
{
    for (const char* call : calls)
        for (const scmp_datum_t value : values)
            if (!AllowWhen(filter, call, { SCMP_CMP64(index, SCMP_CMP_EQ, value) }))
                return false;
    return true;
}

bool Refuse(scmp_filter_ctx filter, const char* call, int error)
{
    const int number = seccomp_syscall_resolve_name(call);
    return number == __NR_SCMP_ERROR || seccomp_rule_add(filter, SCMP_ACT_ERRNO(static_cast<unsigned>(error)), number, 0) == 0;
}

bool Build(scmp_filter_ctx filter)
{
    for (const char* call : kAllowed) {
        const int number = seccomp_syscall_resolve_name(call);
        if (number != __NR_SCMP_ERROR && seccomp_rule_add(filter, SCMP_ACT_ALLOW, number, 0) != 0)
            return false;
    }
    const auto self = static_cast<scmp_datum_t>(getpid());
    const scmp_datum_t none = 0;
    return AllowWhere(filter, "openat", 2, kWriting, 0)
        && AllowWhere(filter, "open", 1, kWriting, 0)
        // No memory made executable: every library the reader runs is loaded before the walls.
        && AllowWhere(filter, "mmap", 2, PROT_EXEC, 0)
        && AllowWhere(filter, "mmap2", 2, PROT_EXEC, 0)
        && AllowWhere(filter, "mprotect", 2, PROT_EXEC, 0)
        // Descriptors' own flags and seals; never a signal or a lease on a file's events.
        && AllowWithAny(filter, { "fcntl", "fcntl64" }, 1, { F_GETFD, F_SETFD, F_GETFL, F_DUPFD_CLOEXEC, F_GET_SEALS, F_ADD_SEALS })
        && AllowWhen(filter, "fcntl", { SCMP_CMP64(1, SCMP_CMP_EQ, F_SETFL), SCMP_CMP64(2, SCMP_CMP_MASKED_EQ, O_ASYNC, 0) })
        && AllowWhen(filter, "fcntl64", { SCMP_CMP64(1, SCMP_CMP_EQ, F_SETFL), SCMP_CMP64(2, SCMP_CMP_MASKED_EQ, O_ASYNC, 0) })
        // Its own limits read, none set; its threads named; nothing else of the process changed.
        && AllowWhen(filter, "prlimit64", { SCMP_CMP64(0, SCMP_CMP_EQ, none), SCMP_CMP64(2, SCMP_CMP_EQ, none) })
        && AllowWhen(filter, "prlimit64", { SCMP_CMP64(0, SCMP_CMP_EQ, self), SCMP_CMP64(2, SCMP_CMP_EQ, none) })
        && AllowWithAny(filter, { "prctl" }, 0, { PR_SET_NAME, PR_GET_NAME, PR_SET_VMA })
        // The C library starts threads with clone3 when it can, with clone when told it cannot:
        // clone's flags can be looked at, and only a thread of this process may be started.
        && Refuse(filter, "clone3", ENOSYS)
        && AllowWhere(filter, "clone", 0, CLONE_THREAD, CLONE_THREAD)
        // A signal only to itself, as abort() sends one.
        && AllowWhere(filter, "tgkill", 0, ~scmp_datum_t { 0 }, self);
}

} // namespace

Walls WallOffReader()
{
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return Walls::Down;
    // The sanitizer's own calls are not known here.
    if (kSanitizerBuild)
        return Walls::NotInThisBuild;
    if (failingFilter)
        return Walls::Down;
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter)
        return Walls::Down;
    const bool walled = Build(filter) && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return walled ? Walls::Up : Walls::Down;
}

void FailFilterForTests() { failingFilter = true; }

} // namespace gdiplus::reader
