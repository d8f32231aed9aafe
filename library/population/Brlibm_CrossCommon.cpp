/*
 * Fills both columns of the progeny's Parents by a mating design, then crosses them with
 * BRLIB_CROSS mode 1, which draws the gametes. The random designs draw whole columns with RNUND
 * through one work array sized to the progeny. The selfing design with n writes its parent numbers
 * in a fixed pattern and draws no parents.
 */
#include "Brlibm_CrossCommon.h"

#include <string>

#include "Bounded.h"
#include "Brlibm_Cross.h"
#include "Population.h"
#include "numerics/Random.h"
#include "LibraryError.h"
#include "runtime/Stop.h"

namespace brlib {

namespace {

constexpr const char* kRoutine = "Brlib_CrossCommon";


// One RNUND call of M integers on 1..N into column `column` of the progeny's Parents.
void draw_parent_column(Population& progeny, int column, int num_parents, Array1<int>& work) {
  // work is made 1..PopSize, so it holds exactly the PopSize draws that the copy below reads. The
  // next column's draw reuses it only after this copy.
  num::RNUND(progeny.PopSize, num_parents, work.data());
  for (int i = 1; i <= progeny.PopSize; ++i) progeny.Parents(i, column) = work(i);
}

}  // namespace

void BRLIB_CROSSCOMMON(const Population& parents, Population& progeny, int design, std::optional<int> n) {
  const MatingDesign kind = static_cast<MatingDesign>(design);
  if (kind != MatingDesign::RandomMating && kind != MatingDesign::Selfing &&
      kind != MatingDesign::RandomMatingNoSelfing)
    return;

  const int num_parents = parents.PopSize;
  const int num_progeny = progeny.PopSize;
  // Every design writes rows up to PopSize, so Parents must hold at least that many rows.
  if (!progeny.Parents.made() || int(progeny.Parents.extent(1)) < num_progeny)
    library_error(kRoutine, "progeny not created");
  // Parents are drawn on 1..num_parents and num_parents is the modulus of the no-selfing step, so
  // zero parents is refused.
  if (num_parents < 1) library_error(kRoutine, "parent population is empty");

  Array1<int> work;
  work.make(1, num_progeny);

  switch (kind) {
    case MatingDesign::RandomMating:
      draw_parent_column(progeny, 1, num_parents, work);
      draw_parent_column(progeny, 2, num_parents, work);
      break;
    case MatingDesign::Selfing:
      if (n) {
        // n progeny of every parent in parent order; later rows keep the parents they held.
        if (*n >= 1 && long(num_parents) * *n > long(num_progeny))
          library_error(kRoutine, "selfing design needs " + std::to_string(long(num_parents) * *n) +
                 " progeny but the progeny has " + std::to_string(num_progeny));
        // Parent j fills rows (j-1)*n+1 to j*n. With n = 3, parent 2 takes rows 4 to 6. An n of 0
        // or less writes no row, and the cross still runs on the rows already there.
        for (int j = 1; j <= num_parents; ++j)
          for (int m = 1; m <= *n; ++m) {
            const int k = (j - 1) * *n + m;
            progeny.Parents(k, 1) = j;
            progeny.Parents(k, 2) = j;
          }
      } else {
        // Column 2 copies column 1, so every progeny selfs its single drawn parent.
        draw_parent_column(progeny, 1, num_parents, work);
        for (int i = 1; i <= num_progeny; ++i) progeny.Parents(i, 2) = progeny.Parents(i, 1);
      }
      break;
    case MatingDesign::RandomMatingNoSelfing:
      // With 5 parents, a pair (5, 5) becomes (1, 5) and a pair (2, 2) becomes (3, 2). With one
      // parent, 1 % 1 + 1 = 1, so the pair stays selfed.
      draw_parent_column(progeny, 1, num_parents, work);
      draw_parent_column(progeny, 2, num_parents, work);
      // A selfed pair takes the next individual in cyclic order as its first parent; no redraw.
      for (int i = 1; i <= num_progeny; ++i)
        if (progeny.Parents(i, 1) == progeny.Parents(i, 2))
          progeny.Parents(i, 1) = progeny.Parents(i, 1) % num_parents + 1;
      break;
  }

  // Every design crosses parents with itself. The cross's own checks reject any parent number
  // outside the parents' PopSize.
  BRLIB_CROSS(parents, progeny, int(CrossMode::TwoParent));
}

}  // namespace brlib
