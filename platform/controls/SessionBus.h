// SPDX-License-Identifier: MIT
#pragma once
// On xcb, Qt's accessibility bridge connects to the desktop's session bus while the first window
// is made, and waits for it; where no session bus is announced (no DBUS_SESSION_BUS_ADDRESS),
// that connection starts dbus-launch and lasts as long as Qt's start. Made beforehand, on a thread
// of its own, it is the same shared connection, ready when the bridge asks for it.
#include <future>
#include <string>
#include <vector>

// True when Qt is to run on xcb: the platform named in these arguments (-platform, --platform),
// else in QT_QPA_PLATFORM.
bool RunsOnXcb(const std::vector<std::string>& qtArguments);

// Connects to the session bus on a thread of its own; the connection outlives the result, which
// only waits for the thread.
std::future<void> ConnectSessionBusAhead();
