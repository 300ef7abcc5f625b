#include "platform/SysUtils.h"

namespace platform {

std::int32_t StrToInt(std::string_view) { return 0; }
double StrToFloat(std::string_view, std::string_view) { return 0; }
std::optional<std::int64_t> RoundTimesTen(double, Ties) { return 0; }
std::string FormatOneDecimal(double, std::string_view) { return {}; }

}  // namespace platform
