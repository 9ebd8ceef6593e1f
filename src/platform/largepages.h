// Large pages for a process that fills the memory it takes and runs short (the headless
// battle), where every page's first touch is costly: a virtual machine that maps each page
// of its guest on the page's first use spends tens of microseconds a page, and a store of
// megabytes written throughout is reached in a five-hundredth of the touches.
#pragma once

namespace platform {

// Whether the stores of ZeroPages of a large page's size or more, and the ranges PopulatePages
// gives memory, ask the system for large pages (off at first; for the whole process). A
// sparse store then takes its memory a large page at a time: not for a process whose
// resident memory counts.
void SetLargePages(bool on);
bool LargePages();
// The same for the C heap, once and for the rest of the process: it grows in steps of tens of
// megabytes held in large pages, keeps what it took, and serves blocks of up to that size
// itself rather than from mappings of their own (with the GNU C library; elsewhere nothing).
void UseLargePageHeap();

}  // namespace platform
