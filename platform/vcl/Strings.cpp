/*
 * Splits one text into items in a single pass from left to right. The list is reached only through
 * the virtual Clear and Add, so a derived class decides how the items are stored.
 */
#include "vcl/Strings.h"

#include "rtl/Characters.h"

void TStrings::SetCommaText(const String& text)
{
    Clear();
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    while (i < n) {
        String item;
        if (text[i] == '"') {
            // A quoted item; a doubled quote stands for one.
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            // May take nothing: in "a,,b" the second comma stops it at once, and the empty item is
            // added.
            while (i < n && !IsBlank(text[i]) && text[i] != ',')
                item += text[i++];
        }
        Add(item);
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i < n && text[i] == ',') {
            ++i;
            // A comma that ends the text still opens an item, which the outer loop would no longer
            // reach: "a," gives "a" and an empty one.
            if (i == n)
                Add({});
            while (i < n && IsBlank(text[i]))
                ++i;
        }
    }
}
