/*
 * Applies the entries of a selection specification to the rows of a value table, one entry at a
 * time. For each entry, the mode text is matched to a SelectionModeKind and the entry's value
 * column is checked against the table. Then choose decides which surviving candidates to keep:
 * threshold modes compare values directly, and the other modes pick a count through
 * BRLIB_SELECTION. Kept candidates stay in row order, and each entry sees only the rows that
 * earlier entries kept. A dropped row has its flag set to 0 and is never looked at again.
 */
#include "Tallis_SelectionProcedure.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Brlibm_Selection.h"
#include "Text.h"
#include "runtime/Stop.h"

namespace tallis {

namespace {

struct ModeRow {
  std::string_view text;
  SelectionModeKind kind;
};

// Both the table text and the input are fitted to kSelectionModeLength before comparing, so "T"
// matches a padded "T" but never "TN".
constexpr ModeRow kModes[] = {
    {"T", SelectionModeKind::Top},           {"TN", SelectionModeKind::TopNumber},
    {"B", SelectionModeKind::Bottom},        {"BN", SelectionModeKind::BottomNumber},
    {"M", SelectionModeKind::Middle},        {"R", SelectionModeKind::Random},
    {"RN", SelectionModeKind::RandomNumber}, {"TV", SelectionModeKind::TopThreshold},
    {"BV", SelectionModeKind::BottomThreshold},
};

// The mode argument of BRLIB_SELECTION for the ranked and random modes.
brlib::SelectionMode library_mode(SelectionModeKind kind) {
  switch (kind) {
    case SelectionModeKind::Top:
    // Top and TopNumber differ only in how number_to_select reads the value, not in which end is
    // kept.
    case SelectionModeKind::TopNumber: return brlib::SelectionMode::Highest;
    case SelectionModeKind::Bottom:
    case SelectionModeKind::BottomNumber: return brlib::SelectionMode::Lowest;
    case SelectionModeKind::Middle: return brlib::SelectionMode::Middle;
    // Both random kinds map here; threshold kinds never reach this function because choose returns
    // before calling it.
    default: return brlib::SelectionMode::Random;
  }
}

bool is_threshold(SelectionModeKind kind) {
  return kind == SelectionModeKind::TopThreshold || kind == SelectionModeKind::BottomThreshold;
}

bool is_proportion(SelectionModeKind kind) {
  return kind == SelectionModeKind::Top || kind == SelectionModeKind::Bottom ||
         kind == SelectionModeKind::Middle || kind == SelectionModeKind::Random;
}

// The column of the entry, which the table must hold.
int entry_column(const SelectionEntry& entry, int first_value_column, const ValueTable& values) {
  const int column = value_column(entry.TraitID);
  // The lowest acceptable column is the higher of the caller's first value column and the table's
  // own lower bound in dimension 2.
  const int lowest = std::max(first_value_column, values.lower(2));
  if (column < lowest || column > values.upper(2))
    rt::stop("--Selection on trait " + std::to_string(entry.TraitID) + ": no such value column");
  return column;
}

// Positions 1..m (ascending) of the candidates that the entry keeps, when it keeps fewer than
// all m; `column` holds the m candidates' values in candidate order.
void choose(SelectionModeKind kind, float value, const std::vector<float>& column, std::vector<int>& chosen) {
  const int m = int(column.size());
  chosen.clear();
  if (is_threshold(kind)) {
    const bool top = kind == SelectionModeKind::TopThreshold;
    for (int p = 1; p <= m; ++p) {
      const float v = column[std::size_t(p - 1)];
      // Ties with the threshold are kept, and a threshold may keep none or all of the candidates.
      if (top ? v >= value : v <= value) chosen.push_back(p);
    }
    return;
  }
  const int nsel = number_to_select(kind, value, m);
  // Keeping everything skips the library call, so a random mode draws nothing from the run stream
  // in that case.
  if (nsel >= m) {
    for (int p = 1; p <= m; ++p) chosen.push_back(p);
    return;
  }
  if (nsel == 0) return;  // the library is asked for samples of 1 or more only
  chosen.resize(std::size_t(nsel));
  brlib::BRLIB_SELECTION(column, m, chosen, nsel, int(library_mode(kind)));
  // Sorting makes chosen ascend, which the merge in selection_procedure relies on to walk chosen
  // alongside candidates.
  std::sort(chosen.begin(), chosen.end());
}

}  // namespace

SelectionModeKind selection_mode_kind(std::string_view mode) {
  const std::string field = brlib::fit(mode, kSelectionModeLength);
  for (const ModeRow& row : kModes)
    if (field == brlib::fit(row.text, kSelectionModeLength)) return row.kind;
  rt::stop("--Selection mode \"" + std::string(brlib::trim_right(mode)) + "\" unknown");
}

int number_to_select(SelectionModeKind kind, float value, int m) {
  // Top with value 0.25 and m = 10 wants 2.5, which rounds to 3; TopNumber with value 12 and m =
  // 10 is capped at 10.
  const double wanted = is_proportion(kind) ? double(m) * double(value) : double(value);
  const double rounded = std::round(wanted);
  // A NaN fails the comparison as well, so it selects nothing.
  if (!(rounded > 0.0)) return 0;  // negative, zero or not a number
  return rounded >= double(m) ? m : int(rounded);
}

void selection_procedure(int n, int first_value_column, const ValueTable& values,
                         std::span<std::int32_t> flags, const SelectionSpecification& specification) {
  // With no rows or no entries, the flags are left untouched.
  if (n <= 0 || specification.NumTraitIDs <= 0) return;
  if (flags.size() < std::size_t(n) || values.extent(1) < std::size_t(n))
    rt::stop("--Selection of " + std::to_string(n) + " rows: value table or flags too short");

  // The candidates as row numbers of the table, in row order.
  std::vector<int> candidates(static_cast<std::size_t>(n));
  for (int r = 1; r <= n; ++r) candidates[std::size_t(r - 1)] = r;
  std::vector<float> column;
  std::vector<int> chosen;

  for (int k = 1; k <= specification.NumTraitIDs; ++k) {
    const SelectionEntry& entry = specification.SelectedTraits(k);
    const int c = entry_column(entry, first_value_column, values);
    const SelectionModeKind kind = selection_mode_kind(entry.SelectionMode);
    const int m = int(candidates.size());
    column.resize(std::size_t(m));
    for (int p = 0; p < m; ++p) column[std::size_t(p)] = values(candidates[std::size_t(p)], c);
    choose(kind, entry.SelectionValue, column, chosen);
    // When every candidate is chosen, nothing drops and the candidate list stays as it is.
    if (int(chosen.size()) == m) continue;

    // Drop the candidates not chosen and keep the chosen ones in row order.
    std::size_t next = 0, kept = 0;
    for (int p = 1; p <= m; ++p) {
      const int row = candidates[std::size_t(p - 1)];
      // For candidate rows (2, 5, 7) and chosen positions (1, 3), rows 2 and 7 are kept and row
      // 5's flag becomes 0.
      if (next < chosen.size() && chosen[next] == p) {
        candidates[kept++] = row;
        ++next;
      } else {
        flags[std::size_t(row - 1)] = 0;
      }
    }
    // Shrinking the list means the next entry ranks only the survivors, so its proportion applies
    // to the current count, not to n.
    candidates.resize(kept);
  }
}

}  // namespace tallis
