// The event bus: named events with one data value, heard by listeners that
// the sender does not know (the battle tells the desktop cursor to change
// its look this way).
#pragma once

#include <any>
#include <functional>
#include <string>

namespace Observer {

using Listener = std::function<void(const std::any& data)>;

// Appends the listener to the name's list and answers its id (never 0).
// Adding the same callable twice gives two ids and two calls.
int addEventListener(const std::string& name, Listener listener);
// Answers false when no listener with that id is registered under the name.
bool removeEventListener(const std::string& name, int listenerId);
// Calls the name's listeners in the order they were added. A listener
// removed while the event is being sent is not called afterwards; one
// added meanwhile waits for the next event.
void dispatchEvent(const std::string& name, const std::any& data = {});

// Listeners registered under the name (for tests and diagnostics).
size_t listenerCount(const std::string& name);
bool hasEvent(const std::string& name);
void reset();

}  // namespace Observer
