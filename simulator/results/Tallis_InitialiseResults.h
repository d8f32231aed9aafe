#pragma once

namespace tallis {

// Start-up of the results: runs the resources plan and its checks (TALLIS_FINDRESOURCES).
void TALLIS_INITIALISERESULTS();

}  // namespace tallis
