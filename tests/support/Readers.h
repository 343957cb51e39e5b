#pragma once

#include <QList>

#include <sys/types.h>

namespace readers {

// The processes this one started: its picture reader, once it runs.
QList<pid_t> Children();
// The processes that another process started.
QList<pid_t> ChildrenOf(pid_t process);

// Ends every reader of this process and waits until each has ended: the next paint starts another,
// under whatever limits hold then.
void EndAll();

} // namespace readers
