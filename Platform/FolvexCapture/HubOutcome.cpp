#include "Platform/FolvexCapture/HubOutcome.h"

namespace folvex::hub {

std::optional<Ending> endingNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, Ending> kNames[] = {
      {"finished", Ending::Finished}, {"errors", Ending::FinishedWithErrors},
      {"hung", Ending::Hung},         {"vanishes", Ending::Vanishes},
      {"stays", Ending::Stays},       {"finished-status", Ending::FinishedWithStatus},
  };
  for (const auto& [text, ending] : kNames) {
    if (text == name) return ending;
  }
  return std::nullopt;
}

}  // namespace folvex::hub
