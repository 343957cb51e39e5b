#pragma once

#include <QFile>
#include <QString>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>

// A process's address space in use, in bytes: "self", or a process number.
inline std::uint64_t AddressSpaceOf(const QString& process)
{
    QFile statm(QString("/proc/%1/statm").arg(process));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(0).toULongLong() * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// This process's address space limited to so many bytes for the life of the scope; the processes
// it starts meanwhile inherit the limit.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::uint64_t bytes)
    {
        getrlimit(RLIMIT_AS, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_applied = setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_saved); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool Applied() const { return m_applied; }

private:
    rlimit m_saved {};
    bool m_applied { false };
};
