#pragma once

#include "rtl/Types.h"

// How numbers are written: the part of a locale that text-to-number conversion needs.
struct TFormatSettings {
    char DecimalSeparator { '.' };

    // The format of the user's locale, as the process sees it now.
    static TFormatSettings Create();
    // The locale-independent format, for texts the program writes itself.
    static TFormatSettings Invariant();
};

// The process-wide format, taken from the user's locale when the program starts.
extern TFormatSettings FormatSettings;

// Converts the whole text to a number: blanks around it are allowed, nothing else is. A text that is
// not a finite number written with the format's decimal separator raises EConvertError.
double StrToFloat(const String& text, const TFormatSettings& format = FormatSettings);
