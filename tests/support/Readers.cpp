#include "Readers.h"

#include <QDir>
#include <QFile>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace readers {

QList<pid_t> Children()
{
    return ChildrenOf(::getpid());
}

QList<pid_t> ChildrenOf(pid_t process)
{
    QList<pid_t> children;
    const QString tasks = QString("/proc/%1/task").arg(process);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(QString("%1/%2/children").arg(tasks, task));
        if (list.open(QIODevice::ReadOnly))
            for (const QByteArray& pid : list.readAll().split(' '))
                if (!pid.trimmed().isEmpty())
                    children << static_cast<pid_t>(pid.trimmed().toInt());
    }
    return children;
}

void EndAll()
{
    for (const pid_t reader : Children()) {
        const int watch = static_cast<int>(::syscall(SYS_pidfd_open, reader, 0));
        ::kill(reader, SIGKILL);
        if (watch < 0)
            continue;
        // Readable once the process has ended.
        pollfd ended { watch, POLLIN, 0 };
        while (::poll(&ended, 1, -1) < 0) { }
        ::close(watch);
    }
}

} // namespace readers
