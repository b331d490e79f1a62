// open_closed_standard_descriptors: /dev/null on each of the descriptors 0,
// 1 and 2 (standard input, output and error) that the process was started
// without.
//
// A closed standard descriptor is taken by the next file opened, so console
// text or a fatal message would land in a result file, and a console reply
// would be read from an input file.  Called first thing in main, before
// anything opens a file.  False when /dev/null cannot be opened (a message
// then goes to standard error, if that is open).
#pragma once

namespace rt {

bool open_closed_standard_descriptors() noexcept;

}  // namespace rt
