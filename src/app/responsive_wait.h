#pragma once
// Waiting while the window keeps processing its events.
namespace vexlon::app {
void WaitResponsive(int milliseconds);
}
