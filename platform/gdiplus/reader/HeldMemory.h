#pragma once

#include <cstddef>

namespace gdiplus {

// An account of the memory that reading pictures holds at once in the picture reader: rows,
// decoded pictures and decoders' buffers. What tests and benchmarks watch of a paint's memory.
namespace held {

void Add(std::size_t bytes);
void Remove(std::size_t bytes);
long long Now();
// The most held at once since the last reset, which starts the count from what is held now.
long long Peak();
void ResetPeak();

// Holds bytes for as long as it lives.
class Hold {
public:
    explicit Hold(std::size_t bytes = 0)
        : m_bytes(bytes)
    {
        Add(bytes);
    }
    ~Hold() { Remove(m_bytes); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    void Resize(std::size_t bytes)
    {
        Add(bytes);
        Remove(m_bytes);
        m_bytes = bytes;
    }

private:
    std::size_t m_bytes;
};

} // namespace held

} // namespace gdiplus
