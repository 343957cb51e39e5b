#pragma once

#include "rtl/Types.h"

#include <initializer_list>

// The program's own texts in the user's language, chosen as gettext chooses: Japanese where
// LANGUAGE lists it first among the languages we have (where the locale for messages is not C),
// else where the locale for messages (LC_ALL, else LC_MESSAGES, else LANG) is a Japanese one, and
// only where the locale's character set is UTF-8; English, the texts' own language, everywhere
// else. Texts are written in English at the call, with the context they belong to,
// and translated from the translations built into the program.
String Tr(const char* context, const char* english);

// Whether the program's texts are in Japanese.
bool UserReadsJapanese();

// The text with %1, %2, ... replaced by the values in turn.
String Args(const String& text, std::initializer_list<String> values);
