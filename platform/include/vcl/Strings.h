#pragma once

#include "rtl/Types.h"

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
