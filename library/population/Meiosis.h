#pragma once
// Gametes drawn from the process random stream, one state per gene in gene order: the phase
// flips at every gene whose uniform lies below its recombination frequency (gene 1 too), and
// the allele at gene g comes from homologue 1 + phase. The comparison runs on the integer
// states (num::uniform_threshold), so it is the float comparison exactly.

#include <cstddef>
#include <cstdint>

namespace brlib {

struct GESystem;

namespace meiosis {

// The thresholds of the G-E system's genes, gene 1 first; made again only after the system
// changed (ge_system_changed). Valid until the next call.
const std::uint32_t* thresholds(const GESystem& ge);

// One gamete of n genes into out; `source` holds homologue 1 followed by homologue 2 (n apart).
// Draws n states on the stream path in force (num::stream_path()).
void gamete(const std::uint32_t* threshold, const std::int8_t* source, std::size_t n, std::int8_t* out);

}  // namespace meiosis
}  // namespace brlib
