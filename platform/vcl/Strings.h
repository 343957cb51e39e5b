#pragma once

#include "rtl/Types.h"

#include <vector>

// A list of texts.
class TStrings {
public:
    virtual ~TStrings() = default;

    virtual int Count() const = 0;
    virtual String Get(int index) const = 0;
    virtual void Add(const String& text) = 0;
    virtual void Clear() = 0;

    // Replaces the list with the items of a text where commas and blanks separate the items and
    // double quotes enclose an item that holds either.
    void SetCommaText(const String& text);
};

class TStringList : public TStrings {
public:
    int Count() const override { return static_cast<int>(m_items.size()); }
    String Get(int index) const override { return m_items.at(static_cast<std::size_t>(index)); }
    void Add(const String& text) override { m_items.push_back(text); }
    void Clear() override { m_items.clear(); }

private:
    std::vector<String> m_items;
};
