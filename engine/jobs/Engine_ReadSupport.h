#pragma once
// The reading terms shared by the readers of the engine input file: every read of the input
// unit is checked through ENGINE_CHECKREAD, and a read the run-time refuses (end of file, a
// value of the wrong kind) is a failed read, not the end of the program.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "Brlibm_NextInput.h"
#include "Engine_JobData.h"
#include "Engine_Jobs.h"
#include "ReadChecks.h"
#include "Text.h"
#include "runtime/ListRead.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace engine {

inline rt::Unit& input_unit() { return rt::unit(kInputUnit); }

// The comment skip point: blank and "!" lines are passed over.
inline void skip_comments() { brlib::BRLIB_NEXTINPUT(kInputUnit); }

// Runs one read: 0 when it succeeded, 1 when the run-time refused it.
template <class Read>
int read_status(Read&& read) {
  try {
    std::forward<Read>(read)();
    return 0;
  } catch (const rt::Fatal&) {
    return 1;
  }
}

// One read and its check; true when the job goes on.
template <class Read>
bool checked(JobStatus& status, int error_code, int item, Read&& read, int progress_code = -1) {
  ENGINE_CHECKREAD(read_status(std::forward<Read>(read)), progress_code, error_code, status, item);
  return status != JobStatus::Failed;
}

// One free-format read of the items into their places; true when the job goes on.
template <class... Items>
bool read_free(JobStatus& status, int error_code, int item, Items&&... items) {
  return checked(status, error_code, item, [&] { rt::read_list(input_unit(), items...); });
}

// A text read of one record, cut or blank-padded to width; true when the job goes on.
inline bool read_text(JobStatus& status, int error_code, int item, std::string& field, int width,
                      int progress_code = -1) {
  return checked(status, error_code, item, [&] { field = rt::read_name(input_unit(), width); }, progress_code);
}

// A name record, present only when its names flag is set (exactly 1).
inline bool read_name_if(int names_flag, JobStatus& status, int error_code, int item, std::string& field,
                         int width) {
  return names_flag != 1 || read_text(status, error_code, item, field, width);
}

// The number record that opens an element: one integer, read and not kept.
inline bool read_number_record(JobStatus& status, int error_code, int item) {
  int number = 0;
  return read_free(status, error_code, item, number);
}

// A check that is not a read: fails the job with the code and item; always false.
inline bool fail_job(JobStatus& status, int error_code, int item) {
  ENGINE_CHECKREAD(1, -1, error_code, status, item);
  return false;
}

// Records of the input file after the current one: every element a count asks for takes at
// least one of them, so a larger count cannot be met and sizes no table.
inline std::int64_t records_left() { return brlib::records_left(input_unit()); }

// Fails the job unless lo <= value <= hi; true when the job goes on.
inline bool within(std::int64_t value, std::int64_t lo, std::int64_t hi, JobStatus& status, int error_code,
                   int item = 0) {
  return (value >= lo && value <= hi) || fail_job(status, error_code, item);
}

// An output file prefix, read whole: with its extension (4 characters) it names a file that a
// settings file can name in its 30 characters, on a line that is no comment, without control
// characters (a NUL would end the name before its extension). A longer prefix is never cut, or
// two jobs could write the same files. True when the job goes on.
inline bool read_prefix(JobStatus& status, int read_code, int bad_code, int item, std::string& prefix,
                        int progress_code = -1) {
  std::string record;
  if (!checked(status, read_code, item, [&] { record = input_unit().next_record(); }, progress_code)) return false;
  const std::string_view name = brlib::trim_right(record);
  constexpr int kExtensionLength = 4;
  if (!within(std::int64_t(name.size()), 1, kPrefixLength - kExtensionLength, status, bad_code, item)) return false;
  const auto control = [](unsigned char c) { return c < 0x20 || c == 0x7f; };
  if (brlib::is_comment_line(name) || std::any_of(name.begin(), name.end(), control))
    return fail_job(status, bad_code, item);
  prefix = brlib::fit(name, kPrefixLength);
  return true;
}

// Steps back one record, so that the next read starts again at the record just read.
inline void step_back() { input_unit().step_back(); }

}  // namespace engine
