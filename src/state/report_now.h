#pragma once
#include <QCoroTask>

#include <functional>

namespace velmora {

// Reports the playing title's position at once; the player publishes it while
// a film or an episode plays, the shell calls it on leaving and closing.
using ReportNow = std::function<QCoro::Task<>()>;

} // namespace velmora
