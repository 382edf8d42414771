#pragma once
// Which class an APM row makes, and the one place where the model classes plug in their
// constructors. The 4410, the 4420, the 4420e, the 4420p, the 4420k and the elevator are built in.
#include <functional>
#include <memory>
#include <string>

namespace orvessa {

class IOApm;
class IONetwork;

enum class ApmClass { Apm4410, Apm4420, Apm4420e, Apm4420p, Apm4420k, Elevator };

// By "Type": "4420e", "4420", "4420p", "4420k" (the elevator when the apm4420k row's "Floors"
// is a number from 1 to 64); any other type makes a 4410.
ApmClass ApmClassFor(const std::string &type, const std::string &floors);

using ApmMaker = std::function<std::unique_ptr<IOApm>(IONetwork &network, const std::string &name)>;
// Registers the maker of a class (an empty one restores the built-in one).
void RegisterApmClass(ApmClass apmClass, ApmMaker maker);
std::unique_ptr<IOApm> MakeApm(ApmClass apmClass, IONetwork &network, const std::string &name);

// The APM's address is one the network can route: 1-99, or 1-98 for two doors (00 addresses
// every panel of the network).
bool ApmAddressInRange(long address, int doors);

} // namespace orvessa
