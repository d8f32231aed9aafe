#pragma once
// Every test program runs under a check that no index went outside its table during a test: such
// an index is a fault of the program even where the code around it catches it and reports a
// failed job or a refused file, which is what a test of bad input would otherwise accept. A test
// that raises index faults on purpose says how many.

namespace testsupport {

// The index faults the current test raises on purpose (reset before each test).
void expect_index_faults(long count);

}  // namespace testsupport
