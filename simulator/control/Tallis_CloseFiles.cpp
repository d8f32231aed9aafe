#include "Tallis_CloseFiles.h"

#include <cstdint>
#include <vector>

#include "FileTables.h"
#include "StrategySet.h"
#include "TallisFiles.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace tallis {

namespace {
// Deletes a result file when its indicator is exactly 0 and the file exists.
void delete_when_off(std::int32_t indicator, ResultFile file) {
  if (indicator != 0) return;
  const std::string name = result_file_name(file);
  if (!rt::file_exists(name)) return;
  const int unit = result_unit(file);
  rt::open(unit, name, rt::Status::Unknown);
  rt::close(unit, rt::Disposition::Delete);
}
}  // namespace

void TALLIS_CLOSEFILES() {
  const brlib::FileTables& t = brlib::file_tables();
  std::vector<int> units{kParentsFileUnit};
  for (int p = 1; p <= t.NumInputKinds; ++p) units.push_back(t.InputUnits(p));
  for (int e = 0; e <= t.NumOutputFiles; ++e) units.push_back(t.OutputUnits(e));
  // A file whose last lines cannot be written is reported once the switched-off files are gone.
  rt::FirstFailure failure;
  failure.run([&] { rt::close_each(units); });

  const CommonSettings& s = common_settings();
  delete_when_off(s.GESystemOutput, ResultFile::Debug);
  delete_when_off(s.VarianceOutput, ResultFile::Variances);
  delete_when_off(s.VarianceOutput, ResultFile::MatingDesign1);
  delete_when_off(s.VarianceOutput, ResultFile::MatingDesign2);
  delete_when_off(s.VarianceOutput, ResultFile::MatingDesign3);
  delete_when_off(s.SelectionHistoryOutput, ResultFile::History);
  delete_when_off(s.RogersOutput, ResultFile::Rogers);
  delete_when_off(s.CorrelationOutput, ResultFile::Correlations);
  delete_when_off(s.PopulationOutput, ResultFile::PopulationValues);
  failure.raise();
}

}  // namespace tallis
