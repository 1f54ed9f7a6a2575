#pragma once

namespace Plovant {

// Registers the records carried in the response signals with the meta-type system, under their
// qualified names and the short names the signals are declared with.
void registerRecordTypes();

} // namespace Plovant
