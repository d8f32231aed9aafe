#pragma once
// The G-E system file (*.ges): the whole genotype-environment system of a job as the library's
// reader takes it back, in seven sections (header, environment types, traits, genes, epistatic
// networks, plug-in models, target genotypes). Each section writer appends its lines to the
// file's text; none of them changes the G-E system.

#include <string>

#include "OutputText.h"

namespace engine {

// The version text of every file the engine writes, without its trailing blanks.
inline constexpr const char* kVersionText = "Version 2.2.04  - 27th June 2003";

// "*** Version 2.2.04  - 27th June 2003 ***".
std::string version_line();

void ENGINE_WRITEHEADER(OutputText& out);
void ENGINE_WRITEENVIRONMENTS(OutputText& out);
void ENGINE_WRITETRAITS(OutputText& out);
void ENGINE_WRITEGENES(OutputText& out);
// Nothing at all when the system has no networks (plug-ins).
void ENGINE_WRITENETWORKS(OutputText& out);
void ENGINE_WRITEPLUGINS(OutputText& out);
void ENGINE_WRITETARGETGENOTYPES(OutputText& out);

// The seven sections in order.
void write_ges_sections(OutputText& out);
// The text of the whole file.
std::string ges_file_text();

// Writes the G-E system file `path`; a file that cannot be made, written or read back ends the
// job with a message naming the file.
void write_ges_file(const std::string& path);

}  // namespace engine
