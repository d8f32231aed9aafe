#pragma once
// Module data of the crop-growth lookup plug-in: the table's fixed sizes, the class boundaries of
// the four input traits, the trait numbers from the lookup-table file, and the lookup tables of
// the three environment types and the TPE. One set per process; every read rebuilds it and
// nothing releases it.

#include <cstdint>

#include "Bounded.h"

namespace brlib {

// PluginType of the crop-growth lookup plug-in.
inline constexpr std::int32_t kCropGrowthLookupType = 101;
// Unit of the lookup-table file.
inline constexpr int kLookupUnit = 100;

struct CGLookupData {
  std::int32_t NumLookupETs = 0;     // 3
  std::int32_t NumInputTraits = 0;   // 4
  std::int32_t NumOutputTraits = 0;  // 1
  std::int32_t NumLookupRows = 0;    // 4235 = 11 x 7 x 5 x 11
  Array1<std::int32_t> InputClasses;     // (1:NumInputTraits): 11, 7, 5, 11
  Array1<std::int32_t> InputTraits;      // (1:NumInputTraits), from the file
  Array1<std::int32_t> OutputTraits;     // (1:NumOutputTraits), from the file
  Array1<Array1<float>> ClassBounds;     // (1:NumInputTraits), each (1:InputClasses(k)-1), ascending
  // (output trait, slot, row): slots 1..NumLookupETs the file's environment types, the last the
  // TPE; row r = (((c1-1) x 7 + (c2-1)) x 5 + (c3-1)) x 11 + c4.
  Array3<float> LookupTable;
};

// The process's lookup data.
CGLookupData& cglookup_data();

// Row of the table for the input classes (c1, c2, c3, c4) of the data's InputClasses.
int cglookup_row(const CGLookupData& data, int c1, int c2, int c3, int c4);

}  // namespace brlib
