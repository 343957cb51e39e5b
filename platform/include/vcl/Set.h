#pragma once

#include <cstdint>
#include <initializer_list>

// A small set of enumeration values, written [a, b] in a stored layout.
template <class Enum>
class Set {
public:
    constexpr Set() = default;
    constexpr Set(std::initializer_list<Enum> values)
    {
        for (Enum value : values)
            m_bits |= Bit(value);
    }

    constexpr bool Contains(Enum value) const { return (m_bits & Bit(value)) != 0; }
    constexpr bool Empty() const { return m_bits == 0; }

    // Include, in the component library's notation.
    constexpr Set& operator<<(Enum value)
    {
        m_bits |= Bit(value);
        return *this;
    }

    friend constexpr bool operator==(const Set&, const Set&) = default;

private:
    static constexpr std::uint32_t Bit(Enum value) { return std::uint32_t { 1 } << static_cast<unsigned>(value); }

    std::uint32_t m_bits { 0 };
};
