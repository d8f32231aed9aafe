#pragma once
// Reading a G-E system file (*.ges) into the process's GESystem: header, environment types,
// traits, genes, the chromosomes derived from the genes, epistatic networks, plug-in models and
// the best and worst genotypes. The reader then builds the TPE entity values and lets the
// plug-in models read their own input files.

#include <optional>
#include <string>

namespace brlib {

// Unit on which the G-E system file is open during a read.
inline constexpr int kGESystemUnit = 21;

// Reads the G-E system file `name` (trailing blanks removed, no extension added), or the first
// G-E system file name of the file tables when no name is given. The caller releases any
// earlier system first (BRLIB_CLOSEDOWN code 9).
void BRLIB_READGESYSTEM(const std::optional<std::string>& name = std::nullopt);

// The file `path` read section by section into the process's GESystem and closed again, without
// the TPE entity values and the plug-ins' own input that BRLIB_READGESYSTEM adds: for callers that
// set the plug-ins' active flags first, or that only check the file.
void read_ge_system_file(const std::string& path);

// The sections, in file order; each reads from the open unit.
void BRLIB_READGESYSTEM1(int unit);  // header records, then the tables
void BRLIB_READGESYSTEM2(int unit);  // environment types
void BRLIB_READGESYSTEM3(int unit);  // traits 0..NumTraits
void BRLIB_READGESYSTEM4(int unit);  // genes; sets NumChromosomes
void BRLIB_READGESYSTEM5();          // derives the chromosomes from the genes
void BRLIB_READGESYSTEM6(int unit);  // epistatic networks with their multipliers
void BRLIB_READGESYSTEM7(int unit);  // plug-in models
void BRLIB_READGESYSTEM8(int unit);  // best and worst genotypes and values

}  // namespace brlib
