// LumoGetChDataInfo: one channel head of a Lumo file.
#include "app/bindings/core/channel_number.h"
#include "app/bindings/lumo/lumo_binding.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {

LumoTableRead DllLumoFileAccess::LumoGetChDataInfo(const std::string& FileName, std::int32_t Index,
                                                   LumoChannelHead& head) {
  // The reset lambda clears head, and kFailed is the result handed over for a failed procedure, so
  // a failure leaves head empty.
  return fileProcedure(
      "LumoGetChDataInfo()", 0, FileName, LumoTableRead::kFailed, [&] { head = {}; },
      [&](services::Trap&, const ScopedReader& file) {
        // The head is built in a local and moved out only after a good read, so kPastEnd and
        // kFailed both leave head as the reset left it.
        LumoChannelHead h;
        std::int32_t secondFlag = 0;
        std::uint32_t colour = 0;
        LibraryText name(LUMO_CHANNEL_NAME_SIZE), tag(LUMO_TAG_SIZE), unit(LUMO_UNIT_SIZE);
        const std::int32_t status = functions_.DllLumogetChDataInfo2(
            file.handle(), Index, &h.inUse, &secondFlag, name.blank(), tag.blank(), unit.blank(), &h.decimals,
            &h.scaleLow, &h.scaleHigh, &colour, &h.logScale, &h.scaleKind, &h.logLow, &h.logHigh);
        // The missing-channel status is kept apart from other failures, so a caller reading Index
        // upward from 0 stops at kPastEnd instead of reporting an error.
        if (status == LUMO_STATUS_NO_CHANNEL) return LumoTableRead::kPastEnd;
        if (status != LUMO_STATUS_OK) return LumoTableRead::kFailed;
        h.colour = static_cast<std::int32_t>(colour);
        h.name = filtered(name);
        h.tag = filtered(tag);
        h.unit = filtered(unit);
        // The channel number is taken from the already filtered name, so the filtering has to come
        // first.
        h.number = channelNumberOf(h.name);
        head = std::move(h);
        return LumoTableRead::kRead;
      });
}

}  // namespace qm::bindings
