// What the fuzz targets share: the emulated PC with a picture store, started
// once, and each input written to a file on its drive T:.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The picture store's memory in the fuzz machine, in bytes.
constexpr int32_t FuzzStoreCapacity = 70000;

// Starts the machine on the first call; later calls do nothing.
void StartFuzzMachine();

// Writes the input as T:\INPUT and returns that DOS path.
std::string WriteFuzzInput(const uint8_t* data, size_t size);

// Stops the run (a crash for libFuzzer) with the message when the condition fails.
void FuzzCheck(bool condition, const char* message);
