// Lets queued events, posted commands and a first idle pass run, for 20 ms of the event loop.
#pragma once

#include <QEventLoop>
#include <QTimer>

namespace zarn::testing {

inline void Settle() {
  QEventLoop loop;
  QTimer::singleShot(20, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace zarn::testing
