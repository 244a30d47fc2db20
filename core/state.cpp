// The process-wide state that the windows share, with its values at start.
#include "core/state.h"

namespace vaskor {

bool InputAccepted = false;
std::int32_t ApiResult = 0;

}  // namespace vaskor
