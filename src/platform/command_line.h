// The command line of the running program as the run takes it: one text, the
// argument text after the program's own name.
#pragma once

#include <string>

namespace ormi {

// Everything after the program's own name, as one string. Where the system
// keeps the command line whole (Windows) it is taken from there, neither split
// at blanks nor with its quotes removed; where it hands the program its
// arguments already split (`argc`, `argv`), they are joined by one blank.
std::u16string ProgramArguments(int argc, char** argv);

}  // namespace ormi
