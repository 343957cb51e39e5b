#include "ThreadRoom.h"

#include <QThread>
#include <QThreadPool>

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

void* EndAtOnce(void*)
{
    return nullptr;
}

// Whether one more thread starts, and ends again.
bool OneThreadStarts()
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, PTHREAD_STACK_MIN);
    pthread_t thread {};
    const bool started = pthread_create(&thread, &attributes, EndAtOnce, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (started)
        pthread_join(thread, nullptr);
    return started;
}

// The kernel refuses a new task once the user has as many as the soft limit allows, unless the
// user is root or may exceed it. So the limit lowered by all but one of the wanted threads lets
// one thread start exactly when all of them could: one thread tells, where starting them all
// took longer than anything else before the window system.
bool LimitLeavesRoom(long long wanted)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return OneThreadStarts();
    const rlim_t allowance = limit.rlim_cur;
    limit.rlim_cur = allowance > rlim_t(wanted - 1) ? allowance - rlim_t(wanted - 1) : 0;
    if (setrlimit(RLIMIT_NPROC, &limit) != 0)
        return OneThreadStarts();
    const bool room = OneThreadStarts();
    limit.rlim_cur = allowance;
    setrlimit(RLIMIT_NPROC, &limit);
    return room;
}

std::string FirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// Whether a control group's task limit, and those of the groups above it, leave room.
bool GroupLeavesRoom(const std::string& hierarchy, std::string group, long long wanted)
{
    if (group.find("..") != std::string::npos)
        return true;
    while (group.size() > 1) {
        const std::string folder = hierarchy + group;
        const std::string most = FirstLine(folder + "/pids.max");
        const std::string current = FirstLine(folder + "/pids.current");
        if (!most.empty() && most != "max" && !current.empty()) {
            try {
                if (std::stoll(most) - std::stoll(current) < wanted)
                    return false;
            } catch (...) {
            }
        }
        group.erase(std::max<std::size_t>(group.rfind('/'), 1));
    }
    return true;
}

// The task limits of this process's control groups, in either version of the hierarchy.
bool GroupsLeaveRoom(long long wanted)
{
    std::ifstream membership("/proc/self/cgroup");
    for (std::string line; std::getline(membership, line);) {
        if (line.starts_with("0::") && !GroupLeavesRoom("/sys/fs/cgroup", line.substr(3), wanted))
            return false;
        if (const std::size_t at = line.find(":pids:"); at != std::string::npos
            && !GroupLeavesRoom("/sys/fs/cgroup/pids", line.substr(at + 6), wanted))
            return false;
    }
    return true;
}

} // namespace

bool ThreadsCanStart()
{
    // The painting threads, one a processor, and Qt's own: the session bus, the display's events,
    // the accessibility bridge, with a few to spare; and the picture reader.
    const long long wanted = QThread::idealThreadCount() + 6;
    return GroupsLeaveRoom(wanted) && LimitLeavesRoom(wanted);
}

void KeepPaintingThreads()
{
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
}
