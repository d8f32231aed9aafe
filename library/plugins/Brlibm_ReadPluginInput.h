#pragma once
// Reading the input of the gene-to-phenotype plug-in models at the end of a G-E system read.

namespace brlib {

// Reads the lookup-table file once for every active crop-growth lookup plug-in (type 101).
void BRLIB_READPLUGININPUT();

}  // namespace brlib
