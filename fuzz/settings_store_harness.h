// The harness of the settings store (the registry kept in "registry.ini" in the settings folder):
// the input is the store file; every key is walked from the four roots and opened, each key's
// default value queried into buffers of its exact size and one byte short; then a value is set,
// read back and deleted on a key of the store, on a new key and on a root, and every key and default
// value found at first must be as it was. Seeds are store files the store itself wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 always; a broken property aborts. `settings` is the settings folder the program uses (with a
// trailing separator).
int RunSettingsStoreInput(const std::string& settings, const uint8_t* data, size_t size);
// Named store files written through the store's own calls, in a settings folder `settings`.
// The harness's entry: the input as the store in the settings folder, after the set-up.
int RunSettingsStoreFuzzInput(const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> SettingsStoreSeeds(const std::string& settings);
