// Text helpers shared by every subsystem. Text inside ORMI is UTF-16; the job
// file and the log are Windows-1252 at the edges, file names are UTF-8 on disk.
// These are the only conversions in the program: use them rather than writing
// another.
#pragma once

#include <string>
#include <string_view>

namespace ormi {

// Windows-1252 bytes to UTF-16. The five undefined codes map to the C1 controls
// of the same value, so every byte survives a round trip.
std::u16string Utf16FromCp1252(std::string_view bytes);
// UTF-16 to Windows-1252; characters the code page lacks become '?'.
std::string Cp1252FromUtf16(std::u16string_view text);

std::u16string Utf16FromUtf8(std::string_view utf8);
// The same, appended to `out`.
void AppendUtf16FromUtf8(std::u16string& out, std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view text);

// Removes blanks (U+0020 only) at both ends.
std::u16string Trim(std::u16string_view text);
// Upper-cases letters of the Latin, Greek and Cyrillic alphabets; everything
// else is left as it is. Names in the job file and in documents use the same
// mapping, so a lookup never depends on where a name was written.
std::u16string ToUpper(std::u16string_view text);
char16_t ToUpper(char16_t c);

// The first index at or after `from` of `unit`, or of `what`, in `text`, as
// std::u16string_view::find gives it (npos when there is none), eight code
// units at a time where the processor allows: paragraphs are searched for
// their references on every walk.
std::size_t FindUnit(std::u16string_view text, char16_t unit, std::size_t from = 0);
std::size_t FindText(std::u16string_view text, std::u16string_view what, std::size_t from = 0);

}  // namespace ormi
