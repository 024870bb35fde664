#include "app/startup/conversion_lock.h"

#include <atomic>
#include <memory>

#include "app/services/reports/error_report.h"

namespace qm::startup {
namespace {

// Released on every way out of the conversion, a throw included.
class Held {
 public:
  explicit Held(std::atomic<bool>& busy) : busy_(busy) {}
  ~Held() { busy_.store(false); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  std::atomic<bool>& busy_;
};

}  // namespace

engine::ConvertMain oneConversionAtATime(services::ProgramContext& context, engine::ConvertMain convert) {
  // A flag rather than a mutex: the same thread asking again must be refused, not deadlocked.
  auto busy = std::make_shared<std::atomic<bool>>(false);
  return [&context, busy, convert = std::move(convert)](const std::string& sourcePath, const std::string& subPath,
                                                        const std::string& targetName, bool interactive) {
    if (busy->exchange(true)) {
      services::sub_errorlog(context, "fkt_convertmain of Modul mod_convert_main", sourcePath,
                             {services::kProgramError, services::kProgramErrorSource,
                              "another conversion is running; not converted: " + sourcePath, 0});
      return engine::ConvertOutcome::Failed;
    }
    const Held held(*busy);
    return convert(sourcePath, subPath, targetName, interactive);
  };
}

}  // namespace qm::startup
